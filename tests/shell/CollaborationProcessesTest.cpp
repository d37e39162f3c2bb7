// Two application processes on one shared design, each signed in with its own account against
// the web service's double: this test's window, and a peer program's window steered through
// its standard input. What one teacher does reaches the other only through the site.
#include "model/JSONValue.h"
#include "richtext/views/MarkdownEditorSheet.h"
#include "richtext/views/MarkdownTextView.h"
#include "support/shell/EditorWindowFixture.h"
#include "support/shell/WindowPresence.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int patience = 20000;

QByteArray printed(const JSONObject &object) { return JSONValue(object).toJson(); }

// The peer program as a teacher of the double working on `design`, in a home of its own.
class Peer
{
public:
    Peer(SiteDouble &site, qint64 user, const QString &name, qint64 design,
         const Scenario &scenario)
    {
        QFile file(m_home.filePath(u"scenario.json"_s));
        if (file.open(QIODevice::WriteOnly))
            file.write(JSONValue(scenario.fields).toJson());
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_home.path());
        for (const QString &sub : {u"config"_s, u"data"_s, u"cache"_s}) {
            QDir().mkpath(m_home.filePath(sub));
            environment.insert(u"XDG_"_s + sub.toUpper() + u"_HOME"_s, m_home.filePath(sub));
        }
        const auto [access, refresh] = site.issueTokens(user);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(COLLABORATION_PEER),
                        {site.issuer().toString(), site.authorityPath(), QString::number(user),
                         name, access, refresh,
                         QString::number(LiveAccount::siteTime(site).toMSecsSinceEpoch()),
                         QString::number(design), file.fileName()});
        EXPECT_TRUE(m_process.waitForStarted(10000));
    }

    ~Peer()
    {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    JSONObject ask(const QString &order)
    {
        m_process.write(order.toUtf8() + '\n');
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running &&
               m_process.waitForReadyRead(patience)) {
        }
        try {
            return JSONValue::parse(m_process.readLine()).toObject();
        } catch (const UserError &) {
            return {};
        }
    }

    bool obeys(const QString &order) { return ask(order).value(u"ok"_s) == JSONValue(true); }

    // Asks the peer what its window shows until it is `expected`, this process's events running
    // meanwhile; `last` keeps the latest answer.
    bool shows(const JSONObject &expected)
    {
        return QTest::qWaitFor(
            [&] {
                last = ask(u"state"_s);
                return last == expected;
            },
            patience);
    }

    JSONObject last;

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

JSONObject shown(const JSONObject &outlines, const JSONObject &fields)
{
    return {{u"running"_s, true}, {u"outlines"_s, outlines}, {u"fields"_s, fields}};
}

class CollaborationProcessesTest : public EditorWindowFixture
{
protected:
    void SetUp() override
    {
        site.reset();
        ana = site.addUser(u"ana"_s, u"ana@example.test"_s);
        bea = site.addUser(u"bea"_s, u"bea@example.test"_s);
        anaAccount = std::make_unique<LiveAccount>(site, network, ana, u"ana"_s);
    }

    // The window goes before the account it works with.
    void TearDown() override
    {
        peer.reset();
        if (window)
            window->closeForController();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A design of ana's that bea edits too, ana's window on it and bea's peer process.
    void share(const Scenario &scenario)
    {
        design = site.createDesign(ana, u"Atelier"_s, scenario.fields,
                                   {{QString::number(bea), u"editor"_s}});
        ScenarioDocument document(scenario, true, false);
        document.syncIdentity = anaAccount->hold(scenario, design);
        window = openWindow(document, {}, accountHooks(*anaAccount));
        quickPresence(*window);
        window->show();
        peer = std::make_unique<Peer>(site, bea, u"bea"_s, design, scenario);
        ASSERT_TRUE(peer->shows(shown({}, {}))) << printed(peer->last).constData();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->collaboration()->running(); }));
    }

    bool windowShows(const JSONObject &expected)
    {
        return QTest::qWaitFor([&] { return presenceShown(*window) == expected; }, patience);
    }

    SiteDouble &site = SiteDouble::shared();
    std::unique_ptr<QNetworkAccessManager> access{makeNetworkAccess(nullptr)};
    CancelToken cancel;
    NetworkSession network{access.get(), &cancel, 1.0};
    qint64 ana = 0;
    qint64 bea = 0;
    std::unique_ptr<LiveAccount> anaAccount;
    qint64 design = 0;
    QPointer<EditorWindow> window;
    std::unique_ptr<Peer> peer;
};

TEST_F(CollaborationProcessesTest, EachProcessSeesWhereTheOtherWrites)
{
    share(workshop());
    textField(window, u"activity:a1:instructions"_s)->setExpanded(true);
    ASSERT_TRUE(peer->obeys(u"expand moment:m2:objectives"_s));

    EXPECT_TRUE(windowShows(shown({{u"m2"_s, u"En cours de modification par bea"_s}},
                                  {{u"moment:m2:objectives"_s, u"bea écrit…"_s}})))
        << printed(presenceShown(*window)).constData();
    EXPECT_TRUE(peer->shows(shown({{u"a1"_s, u"En cours de modification par ana"_s}},
                                  {{u"activity:a1:instructions"_s, u"ana écrit…"_s}})))
        << printed(peer->last).constData();
    EXPECT_EQ(window->collaborationButton()->shownAvatars(), 1);

    // Leaving the field clears it on the other side. (A window that closes clearing the
    // other's marks at once is shown in one process: under heavy load the double's TLS server
    // can leave the peer's last presence request unanswered.)
    window->findChild<MarkdownEditorSheet *>()->close();
    EXPECT_TRUE(peer->shows(shown({}, {}))) << printed(peer->last).constData();
}

// Bea writes before the words ana has selected in the same field; once her change reached the
// site and ana's window merged it in, ana's selection still covers the same words.
TEST_F(CollaborationProcessesTest, AnEditFromTheOtherProcessKeepsTheSelectionOnTheSameWords)
{
    Scenario base = workshop();
    QList<Moment> moments = base.moments();
    QList<Activity> activities = moments[0].activities();
    activities[0].fields.insert(u"instructions"_s, u"Lire le texte."_s);
    moments[0].setActivities(activities);
    base.setMoments(moments);
    share(base);

    textField(window, u"activity:a1:instructions"_s)->setExpanded(true);
    auto *sheet = window->findChild<MarkdownEditorSheet *>();
    ASSERT_TRUE(sheet);
    MarkdownTextView *view = sheet->textView();
    // The editor puts the caret at the end once shown; the selection comes after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->selection() == TextRange{14, 0}; }));
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(8);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    ASSERT_EQ(view->textCursor().selectedText(), u"texte"_s);
    QUndoStack *undo = window->state().binding().undoStack();
    const int steps = undo->count();

    ASSERT_TRUE(peer->obeys(u"expand activity:a1:instructions"_s));
    const JSONObject typed = peer->ask(u"insert 0 Puis "_s);
    ASSERT_EQ(typed.value(u"text"_s), JSONValue(u"Puis Lire le texte."_s));

    const auto instructions = [&] {
        return window->state().scenario().moments()[0].activities()[0].fields.value(
            u"instructions"_s);
    };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->toPlainText() == u"Puis Lire le texte."_s; }, patience))
        << view->toPlainText().toStdString();
    EXPECT_EQ(view->selection(), (TextRange{13, 5}));
    EXPECT_EQ(view->textCursor().selectedText(), u"texte"_s);
    EXPECT_EQ(instructions(), JSONValue(u"Puis Lire le texte."_s));
    EXPECT_EQ(undo->count(), steps + 1);
    undo->undo();
    EXPECT_EQ(instructions(), JSONValue(u"Lire le texte."_s));
    sheet->close();
}

} // namespace
