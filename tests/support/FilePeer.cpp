// Another copy of the application's document code, run as its own process by the tests:
//   lumetra_file_peer title FILE TITLE   opens FILE as a window does, gives the scenario that
//                                        title through the window's binding, saves and exits;
//   lumetra_file_peer rename FILE TITLE  the same, then lets the window rename the file after
//                                        the title (edits and rename in one go), prints the
//                                        new path and exits;
//   lumetra_file_peer meta FILE KEY TEXT writes TEXT in the scenario's KEY field as typing does,
//                                        saves and exits;
//   lumetra_file_peer untitled TITLE     makes an untitled document with that title, prints the
//                                        recovery file once written, then waits to be killed.
#include "editor/RecoveryFile.h"
#include "model/ScenarioEdits.h"
#include "support/editor/EditorDocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

void name(EditorState &state, const QString &title)
{
    state.binding().apply(
        [&](const Scenario &current) { return ScenarioEdits::setMeta(current, u"name"_s, title); });
}

int renameAfter(DocumentController &controller, const QString &file, const QString &title)
{
    EditorContext context = applicationContext(controller);
    context.renameDelayMs = 0;
    EditorState state(controller.open(file), context);
    int code = 0;
    QObject::connect(&state.file(), &EditorFile::failed, [&](const QString &message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        code = 1;
        QCoreApplication::quit();
    });
    QObject::connect(state.document(), &OpenDocument::filePathChanged, [&] {
        std::printf("%s\n", qPrintable(state.document()->filePath()));
        QCoreApplication::quit();
    });
    // Typed just now: the autosave has not run, so the rename saves, then moves.
    name(state, title);
    QCoreApplication::exec();
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Lumetra"_s);
    QCoreApplication::setApplicationName(u"Lumetra"_s);
    const QStringList args = app.arguments();
    DocumentController controller;
    try {
        if (args.size() == 4 && args[1] == u"title") {
            EditorState state(controller.open(args[2]), applicationContext(controller));
            name(state, args[3]);
            state.document()->flush();
            return 0;
        }
        if (args.size() == 4 && args[1] == u"rename")
            return renameAfter(controller, args[2], args[3]);
        if (args.size() == 5 && args[1] == u"meta") {
            EditorState state(controller.open(args[2]), applicationContext(controller));
            state.binding().applyTyping(args[3], [&](const Scenario &current) {
                return ScenarioEdits::setMeta(current, args[3], args[4]);
            });
            state.document()->flush();
            return 0;
        }
        if (args.size() == 3 && args[1] == u"untitled") {
            OpenDocument *document =
                controller.openUntitled(ScenarioDocument(Scenario::blank(), true, false));
            EditorState state(document, applicationContext(controller));
            name(state, args[2]);
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                const QStringList written =
                    QDir(RecoveryFile::folder()).entryList({u"*.json"_s}, QDir::Files);
                if (written.isEmpty())
                    return;
                std::printf("%s\n", qPrintable(RecoveryFile::folder() + u'/' + written.first()));
                std::fflush(stdout);
                poll.stop();
            });
            poll.start(10);
            return app.exec();
        }
    } catch (const UserError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    std::fprintf(stderr, "usage: lumetra_file_peer title|rename FILE TITLE | meta FILE KEY TEXT | "
                         "untitled TITLE\n");
    return 2;
}
