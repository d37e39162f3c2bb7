// The windows over files that others write, that may not be written, and over the untitled work
// that a crash left behind.
#include "editor/RecoveryFile.h"
#include "model/ScenarioEdits.h"
#include "shell/EditorWindow.h"
#include "shell/LumetraApp.h"
#include "shell/ReadOnlyBanner.h"
#include "shell/RecoveryOffer.h"
#include "support/QtPrinting.h"
#include "support/TestServices.h"
#include "support/editor/EditorDocuments.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

// Clicks that button of the next question that shows; true once it did.
class Answer
{
public:
    // The modal question runs an event loop of its own, in which this timer keeps firing, so the
    // object has to exist before the code that raises the question. The timer's lambda holds
    // `this`, and the timer is a member, so polling ends with the object.
    explicit Answer(QString button)
        : m_button(std::move(button))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton *button : box->buttons()) {
                // The label has to equal the button's text exactly. A box without such a button
                // stays open and is looked at again at the next tick, 10 ms later.
                if (button->text() == m_button) {
                    // Polling stops before the click, because what the click sets off may run
                    // events and would otherwise let a second tick click again.
                    m_poll.stop();
                    m_clicked = true;
                    button->click();
                }
            }
        });
        m_poll.start(10);
    }
    bool clicked() const { return m_clicked; }

private:
    QString m_button;
    QTimer m_poll;
    bool m_clicked = false;
};

class DocumentFilesTest : public ::testing::Test
{
protected:
    // The recovery folder lies outside `m_dir` and outlives a test, so it is emptied before and
    // after each one: a file left over would add to the titles offered and to the counts below.
    DocumentFilesTest() { QDir(RecoveryFile::folder()).removeRecursively(); }
    ~DocumentFilesTest() override
    {
        // Windows go first, then the documents they show, then the events both leave queued. A
        // window already deleted reads as null through its QPointer and is passed over.
        for (const QPointer<EditorWindow> &window : m_windows) {
            if (window)
                window->closeForController();
        }
        for (OpenDocument *document : controller.documents())
            controller.close(document);
        QApplication::processEvents();
        QDir(RecoveryFile::folder()).removeRecursively();
    }

    QString file(const QString &name, const Scenario &scenario)
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, JSONValue(scenario.fields).toJson());
        return path;
    }

    EditorWindow *openWindow(OpenDocument *document)
    {
        auto *window =
            new EditorWindow(document, applicationContext(controller), m_services.services, {});
        // The list only watches the window and does not own it; the destructor closes whatever is
        // still there.
        m_windows.append(window);
        window->show();
        QApplication::processEvents();
        return window;
    }

    // A recovery file as a killed process leaves it: no lock held.
    static void leaveRecovery(const QString &name, const Scenario &scenario)
    {
        // The fixture's constructor removed the folder, so it is made again here; mkpath also
        // succeeds when the folder already exists.
        QDir().mkpath(RecoveryFile::folder());
        writeFile(RecoveryFile::folder() + u'/' + name, JSONValue(scenario.fields).toJson());
    }
    // Counts only the .json files. A folder that does not exist gives an empty list too, so the
    // checks for no files hold whether or not it was removed.
    static QStringList recoveryFiles()
    {
        return QDir(RecoveryFile::folder()).entryList({u"*.json"_s}, QDir::Files);
    }

    QTemporaryDir m_dir;

    test::TestServices m_services;
    DocumentController controller;
    QList<QPointer<EditorWindow>> m_windows;
};

TEST_F(DocumentFilesTest, AReadOnlyFileShowsTheBannerWithItsReasonUntilSavedAs)
{
    const QString path = file(u"Plan.json"_s, named(u"Plan"_s, 1));
    // Write permission is taken away before the file is opened, so the document is read-only from
    // its first moment in the window.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EditorWindow *window = openWindow(controller.open(path));
    ReadOnlyBanner *banner = window->readOnlyBanner();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->reason(), ReadOnlyReason::File);
    EXPECT_EQ(banner->accessibleName(), ReadOnlyBanner::text(ReadOnlyReason::File));
    // If both reasons had the same text, the accessible name above would match whichever reason
    // the banner showed.
    EXPECT_NE(ReadOnlyBanner::text(ReadOnlyReason::File),
              ReadOnlyBanner::text(ReadOnlyReason::Shared));
    EXPECT_FALSE(window->isWindowModified());

    // Saving under a new name moves the same open document to a writable file; the same window and
    // banner have to follow without being reopened.
    window->document()->saveAs(m_dir.filePath(u"Copie.json"_s));
    QApplication::processEvents();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(window->state().readOnly());
}

TEST_F(DocumentFilesTest, AChangeThatDoesNotMergeIsAskedAboutInTheWindow)
{
    const QString path = file(u"Plan.json"_s, named(u"Plan"_s, 1));
    OpenDocument *document = controller.open(path);
    // The long delay keeps autosave from writing "Physique" to the file first, which would leave
    // no unsaved edit to clash with the outside change.
    document->setAutosaveDelay(60'000);
    EditorWindow *window = openWindow(document);
    // Both sides change the one name that started as "Plan": the window to "Physique", the file to
    // "Chimie". With three different values in one field, no merge can keep both changes.
    window->state().binding().apply([](const Scenario &current) {
        return ScenarioEdits::setMeta(current, u"name"_s, u"Physique"_s);
    });
    // Set up before the outside write, since the question can show as soon as the window's events
    // run.
    Answer answer(u"Reprendre la version du fichier"_s);
    writeFile(path, JSONValue(named(u"Chimie"_s, 1).fields).toJson());
    ASSERT_TRUE(waitUntil([&] { return answer.clicked(); }));
    QApplication::processEvents();
    EXPECT_FALSE(window->state().hasDiskConflict());
    EXPECT_EQ(window->state().scenario().name(), u"Chimie"_s);
}

TEST_F(DocumentFilesTest, TheLaunchOffersBackWhatAKilledProcessLeft)
{
    leaveRecovery(u"left.json"_s, named(u"Brouillon perdu"_s, 2));
    {
        LumetraApp app(LaunchOptions::parse({u"lumetra"_s}));
        // Has to be polling before start(), which asks its question while it runs. The click is
        // therefore checked right after start() returns, with no wait.
        Answer answer(u"Rouvrir"_s);
        app.start({});
        EXPECT_TRUE(answer.clicked());
        ASSERT_EQ(app.controller().documents().size(), 1);
        OpenDocument *document = app.controller().documents().first();
        EXPECT_TRUE(document->isUntitled());
        EXPECT_EQ(document->currentScenario().name(), u"Brouillon perdu"_s);
        EXPECT_TRUE(app.editorFor(document));
        // The recovered document takes the place of the welcome window, which would otherwise
        // greet a launch without files.
        EXPECT_EQ(app.windows().window(u"welcome"_s), nullptr);
        // Still kept until the document is saved or discarded.
        EXPECT_EQ(recoveryFiles(), QStringList{u"left.json"_s});
        // Closing the document unsaved discards it, and its recovery file goes with it.
        app.controller().close(document);
        EXPECT_TRUE(recoveryFiles().isEmpty());
        QApplication::processEvents();
    }
    // processEvents() leaves deferred deletions alone, so those still queued once the app is gone
    // are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DocumentFilesTest, TheOfferReopensDeletesOrWaitsForTheNextLaunch)
{
    // Two files are laid out for each case. Reopening gives two documents and keeps both files, as
    // neither document is saved yet; deleting leaves nothing; waiting opens nothing and keeps both
    // files.
    const struct
    {
        Dialogs::RecoveryChoice choice;
        qsizetype documents;
        qsizetype filesLeft;
    } cases[] = {
        {Dialogs::RecoveryChoice::Reopen, 2, 2},
        {Dialogs::RecoveryChoice::Delete, 0, 0},
        {Dialogs::RecoveryChoice::Later, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.choice));
        QDir(RecoveryFile::folder()).removeRecursively();
        // Names of their own: a file that this process once held is never offered to it again.
        const QString prefix = QString::number(int(c.choice));
        leaveRecovery(prefix + u"a.json"_s, named(u"Premier"_s));
        // A scenario with an empty name is offered as "Sans titre", which is the second title
        // expected below.
        leaveRecovery(prefix + u"b.json"_s, named(QString()));
        // A controller for each case, so that documents reopened in one case do not count in the
        // next.
        DocumentController here;
        QStringList asked;
        RecoveryOffer::offer(here, [&](const QStringList &titles) {
            asked = titles;
            return c.choice;
        });
        // The order in which the files are offered is not part of the check, so the titles are
        // sorted before they are compared.
        asked.sort();
        EXPECT_EQ(asked, (QStringList{u"Premier"_s, u"Sans titre"_s}));
        EXPECT_EQ(here.documents().size(), c.documents);
        for (OpenDocument *document : here.documents())
            EXPECT_TRUE(document->isEdited());
        // Counted while `here` still has its documents open, since closing an unsaved one removes
        // its file.
        EXPECT_EQ(recoveryFiles().size(), c.filesLeft);
    }
    // Nothing left: no question at all.
    QDir(RecoveryFile::folder()).removeRecursively();
    bool asked = false;
    RecoveryOffer::offer(controller, [&](const QStringList &) {
        asked = true;
        return Dialogs::RecoveryChoice::Later;
    });
    EXPECT_FALSE(asked);
}

} // namespace
