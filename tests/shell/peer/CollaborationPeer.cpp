// collaboration_peer ISSUER AUTHORITY USER NAME ACCESS REFRESH NOW_MS DESIGN SCENARIO_FILE
// A second application process: the teacher USER of the double, signed in with the issued
// tokens, opens an editor window (offscreen) on the shared DESIGN, whose scenario is in
// SCENARIO_FILE. It reads one order a line on its standard input and answers each with one
// JSON line on its standard output:
//   state                      what the window shows of its co-editors (presenceShown)
//   expand FOCUS               opens the expanded editor of that field
//   insert LOCATION TEXT       types TEXT at LOCATION in the open expanded editor
//   close                      closes the window, the process staying for the site to hear it
//   quit                       ends the process (so does the end of the input)
#include "model/ScenarioDocument.h"
#include "platform/CancelToken.h"
#include "platform/NetworkSession.h"
#include "richtext/views/MarkdownEditorSheet.h"
#include "richtext/views/MarkdownTextView.h"
#include "support/SiteDouble.h"
#include "support/TestAIServices.h"
#include "support/TestServices.h"
#include "support/editor/EditorDocuments.h"
#include "support/shell/WindowPresence.h"

#include <QApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSocketNotifier>
#include <QTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

void answer(const JSONObject &reply)
{
    const QByteArray line = JSONValue(reply).toJson(JSONWriteOptions{false}) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

JSONObject done(bool ok) { return {{u"ok"_s, ok}}; }

JSONObject obey(QPointer<EditorWindow> &window, const QString &line)
{
    const QString order = line.section(u' ', 0, 0);
    const QString rest = line.section(u' ', 1);
    if (!window)
        return done(false);
    if (order == u"state"_s)
        return presenceShown(*window);
    if (order == u"expand"_s) {
        ExpandableText *field = textField(window, rest);
        if (field)
            field->setExpanded(true);
        return done(field && window->findChild<MarkdownEditorSheet *>());
    }
    if (order == u"insert"_s) {
        auto *sheet = window->findChild<MarkdownEditorSheet *>();
        if (!sheet)
            return done(false);
        MarkdownTextView *view = sheet->textView();
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(int(rest.section(u' ', 0, 0).toLongLong()));
        view->setTextCursor(cursor);
        QTest::keyClicks(view, rest.section(u' ', 1));
        sheet->flush();
        return {{u"ok"_s, true}, {u"text"_s, view->toPlainText()}};
    }
    if (order == u"close"_s) {
        window->closeForController();
        return done(true);
    }
    return done(false);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Lumetra"_s);
    QCoreApplication::setApplicationName(u"Lumetra"_s);
    const QStringList args = app.arguments();
    if (args.size() != 10)
        return 2;
    SiteDouble::trust(args[2]);
    QFile file(args[9]);
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const Scenario scenario(JSONValue::parse(file.readAll()).toObject());

    std::unique_ptr<QNetworkAccessManager> access(makeNetworkAccess(nullptr));
    CancelToken cancel;
    const NetworkSession network{access.get(), &cancel, 1.0};
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(args[7].toLongLong(), Qt::UTC);
    LiveAccount account(QUrl(args[1]), network, args[3].toLongLong(), args[4], {args[5], args[6]},
                        [now] { return now; });
    TestAIServices ai;
    TestServices services;
    DocumentController controller;
    ScenarioDocument document(scenario, true, false);
    document.syncIdentity = account.hold(scenario, args[8].toLongLong());
    EditorWindow::Hooks hooks = accountHooks(account);
    hooks.ai = &ai.ai;
    QPointer<EditorWindow> window =
        new EditorWindow(controller.openUntitled(document), applicationContext(controller),
                         services.services, std::move(hooks));
    quickPresence(*window);
    window->show();

    QByteArray input;
    QSocketNotifier orders(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&orders, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            orders.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        input.append(chunk, count);
        for (qsizetype end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
            const QString line = QString::fromUtf8(input.left(end));
            input.remove(0, end + 1);
            if (line == u"quit"_s) {
                QCoreApplication::quit();
                return;
            }
            answer(obey(window, line));
        }
    });
    const int code = QApplication::exec();
    if (window)
        window->closeForController();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
