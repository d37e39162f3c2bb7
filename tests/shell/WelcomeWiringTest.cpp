/*
 * Runs the application object inside the test process, from its start window through the template
 * gallery to an editor window, and checks what each step leaves behind. Each fixture test gets its
 * own app, and the teardown closes its documents and windows and clears the remembered folder
 * before the next one. Where the gallery opens as a modal dialog, a timer is armed beforehand,
 * because its callback presses the import button while the dialog holds the event loop. Other
 * tests build a start window directly and look at its pixels or its menu.
 */
#include "editor/EditorNavigation.h"
#include "model/L10n.h"
#include "model/ScenarioFolder.h"
#include "shell/Dialogs.h"
#include "shell/EditorWindow.h"
#include "shell/LumetraApp.h"
#include "shell/StartWindow.h"
#include "style/StudioStyle.h"
#include "welcome/TemplateCatalog.h"
#include "welcome/views/HelpWindow.h"
#include "welcome/views/LicenseWindow.h"
#include "welcome/views/TemplateLibrary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

class WelcomeWiringTest : public ::testing::Test
{
protected:
    // Runs before the members are destroyed, so `app` can still close its own documents and
    // windows here.
    ~WelcomeWiringTest() override
    {
        for (OpenDocument *document : app.controller().documents())
            app.controller().close(document);
        for (const QString &id : {u"welcome"_s, u"help"_s, u"license"_s})
            app.windows().close(id);
        // Default settings persist beyond the fixture, so a folder left under this key would reach
        // later tests.
        QSettings().remove(u"scenarioFolderPath"_s);
        QApplication::processEvents();
        // A plain processEvents() leaves deleteLater() requests pending, so they are sent by hand
        // while `app` still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir m_dir;
    // Declared after `m_dir` and so destroyed before it: the directory is still there while the
    // app goes down.
    LumetraApp app{LaunchOptions::parse({u"lumetra"_s})};
};

TEST_F(WelcomeWiringTest, ATemplateFromTheGalleryOpensAsANewScenarioFile)
{
    // The accent puts a non-ASCII character in the path that the new file must start with.
    const QString folder = m_dir.filePath(u"Scénarios"_s);
    QDir().mkpath(folder);
    ScenarioFolder::remember(folder);
    app.start({});
    auto *welcome = qobject_cast<StartWindow *>(app.windows().window(u"welcome"_s));
    ASSERT_TRUE(welcome);

    const TemplateEntry &chosen = TemplateCatalog::builtIn()[2];
    bool clicked = false;
    // The callback is only queued here and runs once showModels() enters an event loop. An ASSERT
    // in it leaves the lambda alone, so `clicked` carries the result out to the test.
    QTimer::singleShot(0, [&] {
        auto *library = qobject_cast<TemplateLibrary *>(QApplication::activeModalWidget());
        ASSERT_TRUE(library);
        library->preview(chosen.id);
        QApplication::processEvents();
        // Several buttons may bear this name; only a visible one belongs to the preview just
        // shown.
        for (QPushButton *button : library->findChildren<QPushButton *>(u"importPreview"_s)) {
            if (button->isVisible()) {
                button->click();
                clicked = true;
            }
        }
    });
    welcome->showModels();
    ASSERT_TRUE(clicked);
    // Gives the start window time to close and be deleted before it is looked up and expected to
    // be null.
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(app.controller().documents().size(), 1);
    EditorWindow *editor = app.editorFor(app.controller().documents().first());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->state().scenario().name(), chosen.title());
    EXPECT_EQ(editor->state().scenario().moments(), chosen.scenario.moments());
    EXPECT_TRUE(editor->state().file().currentFile().startsWith(folder));
    EXPECT_EQ(app.windows().window(u"welcome"_s), nullptr);

    // The editor's Help menu carries the help, the licence and the disabled update check.
    QMenu *help = editor->menuBar()->findChild<QMenu *>(u"helpMenu"_s);
    ASSERT_TRUE(help);
    QAction *check = nullptr;
    for (QAction *action : help->actions())
        check = action->objectName() == u"checkForUpdates"_s ? action : check;
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isEnabled());
}

TEST_F(WelcomeWiringTest, AnEditorWindowTakesATemplateAsOneUndoableChange)
{
    const QString path = m_dir.filePath(u"Vide.json"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(JSONValue(Scenario::blank().fields).toJson());
    // Closed before the app starts, so that the buffered bytes are in the file when it is read.
    file.close();
    app.start({path});
    ASSERT_EQ(app.controller().documents().size(), 1);
    EditorWindow *editor = app.editorFor(app.controller().documents().first());
    ASSERT_TRUE(editor);
    const Scenario before = editor->state().scenario();

    const TemplateEntry &chosen = TemplateCatalog::builtIn().last();
    bool clicked = false;
    QTimer poll;
    // A repeating timer, since the sheet may appear some time after it is requested; ticks before
    // that, or after the click, do nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *library = qobject_cast<TemplateLibrary *>(QApplication::activeModalWidget());
        if (!library || clicked)
            return;
        // The filter has to bring up the last built-in template, as its title is what the test
        // waits for below.
        library->setFilter({u"statistics"_s, {}, {}, {}});
        QApplication::processEvents();
        for (QPushButton *button : library->findChildren<QPushButton *>(u"importPreview"_s)) {
            // One click only: a second import could add a second undo step, and the single undo
            // below would not get back to `before`.
            if (button->isVisible() && !clicked) {
                button->click();
                clicked = true;
            }
        }
    });
    poll.start(20);
    editor->state().navigation().requestSheet(EditorNavigation::Sheet::Models);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked; }, 5000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return editor->state().scenario().name() == chosen.title(); }, 5000));
    EXPECT_EQ(editor->state().scenario().moments(), chosen.scenario.moments());
    editor->state().binding().undoStack()->undo();
    EXPECT_EQ(editor->state().scenario(), before);
}

TEST_F(WelcomeWiringTest, HelpAndLicenceOpenTheirOwnWindowsOnce)
{
    QWidget *help = app.windows().open(u"help"_s);
    EXPECT_TRUE(qobject_cast<HelpWindow *>(help));
    EXPECT_EQ(app.windows().open(u"help"_s), help);
    QWidget *licence = app.windows().open(u"license"_s);
    EXPECT_TRUE(qobject_cast<LicenseWindow *>(licence));
    EXPECT_EQ(app.windows().open(u"license"_s), licence);
}

// LUMETRA_SCREENSHOT_DIR=/tmp keeps a picture of the dark start window for a look by eye.
TEST_F(WelcomeWiringTest, TheDarkStartWindowDrawsItsIllustration)
{
    StudioStyle::applyPalette(*qApp, true);
    // The palette belongs to the whole application, so the guard restores the light one even when
    // an ASSERT returns early.
    const auto light = qScopeGuard([] { StudioStyle::applyPalette(*qApp, false); });
    StartWindow start(app.controller(), app.services(), {});
    start.show();
    QApplication::processEvents();
    const QImage picture = start.grab().toImage();
    QWidget *illustration = start.findChild<QWidget *>(u"welcomeIllustration"_s);
    ASSERT_TRUE(illustration);
    // Halfway across the illustration and 40 below its top, in window coordinates. The image
    // counts device pixels, so at a ratio of 2 the point (100, 40) is read at (200, 80).
    const QPoint inside = illustration->mapTo(&start, QPoint(illustration->width() / 2, 40));
    EXPECT_LT(qGray(picture.pixel(inside * picture.devicePixelRatio())), 90);
    const QByteArray folder = qgetenv("LUMETRA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        picture.save(QString::fromLocal8Bit(folder) + u"/start-window-dark.png"_s);
}

TEST_F(WelcomeWiringTest, TheStartWindowsHelpButtonOpensHelpAndLicence)
{
    QStringList opened;
    StartWindow start(app.controller(), app.services(),
                      [&](const QString &id) { opened.append(id); });
    auto *button = start.findChild<QToolButton *>(u"startHelp"_s);
    ASSERT_TRUE(button && button->menu());
    QAction *check = nullptr;
    for (QAction *action : button->menu()->actions()) {
        // The help entry is recognised by the platform's help shortcut and triggered; the update
        // check is only looked up, so `opened` must hold the one id.
        if (action->objectName() == u"checkForUpdates"_s)
            check = action;
        else if (action->shortcut() == QKeySequence(QKeySequence::HelpContents))
            action->trigger();
    }
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(opened, QStringList{u"help"_s});
}

TEST(WelcomeViewEnglishTest, TheStartRowsSayWhatTheyDoInEnglish)
{
    const L10n::Scope en(u"en"_s);
    // The French text is the lookup key, so its typographic apostrophes have to match exactly.
    EXPECT_EQ(L10n::tr(u"Adapter un scénario prêt à l’emploi"_s), u"Adapt a ready-made scenario"_s);
    EXPECT_EQ(L10n::tr(u"Décrire votre projet à l’assistant"_s),
              u"Describe your plan to the assistant"_s);
}

} // namespace
