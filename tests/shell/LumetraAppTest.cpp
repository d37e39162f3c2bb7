/*
 * Runs the whole application object in process and checks which windows it opens, how documents
 * and the start window give way to each other, and how menus, undo, appearance, formula images and
 * help reach the right window. Most tests share a fixture holding the application and a temporary
 * folder, while those needing other launch arguments build their own. Documents are opened through
 * the controller and mapped to their editor by editorFor; the other windows are found by a string
 * id. Deletion is deferred, so tests and teardown flush the posted delete events before relying on
 * a window being gone.
 */
#include "shell/LumetraApp.h"

#include "ai/accounts/views/AISettingsView.h"
#include "model/L10n.h"
#include "model/ScenarioFolder.h"
#include "richtext/FormulaImages.h"
#include "richtext/views/NativeMarkdownPreview.h"
#include "richtext/views/WindowFormulas.h"
#include "shell/EditorSidebar.h"
#include "shell/EditorWindow.h"
#include "shell/ScenarioFolderSection.h"
#include "shell/StartWindow.h"
#include "site/library/views/SiteAccountView.h"
#include "style/StudioStyle.h"
#include "support/editor/EditorDocuments.h"
#include "welcome/HelpTopic.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

class LumetraAppTest : public ::testing::Test
{
protected:
    // Closes what a test left open while the application is still alive. processEvents does not
    // carry out deleteLater when no event loop is running, so the deferred deletes are sent
    // explicitly; otherwise widgets could outlive the test.
    ~LumetraAppTest() override
    {
        for (OpenDocument *document : app.controller().documents())
            app.controller().close(document);
        app.windows().close(u"welcome"_s);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes a blank scenario as JSON into the temporary folder and returns its full path. The
    // file is closed when the local QFile goes out of scope, so its content is on disk before the
    // application reads it.
    QString scenarioFile(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(JSONValue(Scenario::blank().fields).toJson());
        return path;
    }

    // Members are destroyed in reverse order, so the application goes before the folder holding
    // its files is removed.
    QTemporaryDir m_dir;
    // Parsed from the program name alone, so no option is set. Tests choose themselves whether to
    // call start and with which files.
    LumetraApp app{LaunchOptions::parse({u"lumetra"_s})};
};

TEST_F(LumetraAppTest, FilesOnTheCommandLineOpenInEditorWindowsOnly)
{
    const QString path = scenarioFile(u"Plan.json"_s);
    app.start({path});
    // This has to be fatal, because first() on an empty list is undefined.
    ASSERT_EQ(app.controller().documents().size(), 1);
    EditorWindow *editor = app.editorFor(app.controller().documents().first());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(app.windows().window(u"welcome"_s), nullptr);
    EXPECT_GE(editor->menuBar()->actions().size(), 4);

    // Opening the same file again brings the same window.
    app.start({path});
    // A count still at one shows that the path was matched to the open document and not loaded a
    // second time.
    EXPECT_EQ(app.controller().documents().size(), 1);
}

TEST_F(LumetraAppTest, WithoutFilesOnlyTheStartWindowOpens)
{
    app.start({});
    QWidget *welcome = app.windows().window(u"welcome"_s);
    ASSERT_TRUE(welcome);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_TRUE(app.controller().documents().isEmpty());
}

TEST_F(LumetraAppTest, ANewScenarioReplacesTheStartWindowWithoutQuitting)
{
    const QString folder = m_dir.filePath(u"Scénarios"_s);
    QDir().mkpath(folder);
    // The folder is remembered before start so that the application begins with a save folder set.
    // The choice lives in the application settings, which outlast this test, so the key is removed
    // at the end.
    ScenarioFolder::remember(folder);
    app.start({});
    auto *welcome = qobject_cast<StartWindow *>(app.windows().window(u"welcome"_s));
    ASSERT_TRUE(welcome);
    bool quit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });
    welcome->actions().open(Scenario::blank(), false);
    QApplication::processEvents();
    // The start window is deleted here, so the welcome pointer must not be used after this step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.windows().window(u"welcome"_s), nullptr);
    ASSERT_EQ(app.controller().documents().size(), 1);
    EXPECT_TRUE(app.editorFor(app.controller().documents().first())->isVisible());
    EXPECT_FALSE(quit);
    QSettings().remove(u"scenarioFolderPath"_s);
}

} // namespace

namespace {

// The second constructor argument is false here and true for the other untitled documents in these
// tests. Such a document gets a fully transparent window at first; once events run, both are
// deleted and the start window is open instead.
TEST_F(LumetraAppTest, ADocumentNobodyAskedForGivesWayToTheStartWindow)
{
    OpenDocument *blank =
        app.controller().openUntitled(ScenarioDocument(Scenario::blank(), false, false));
    // QPointer turns null when its object is deleted, which lets the test observe the deletion; a
    // raw pointer would be left dangling.
    QPointer<OpenDocument> watch(blank);
    QPointer<EditorWindow> editor = app.editorFor(blank);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowOpacity(), 0.0);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app.windows().window(u"welcome"_s));
    EXPECT_FALSE(watch);
    EXPECT_FALSE(editor);
}

TEST_F(LumetraAppTest, ClosingAJSONWindowSavesItsLastEdit)
{
    const QString path = scenarioFile(u"Plan.json"_s);
    app.start({path});
    OpenDocument *document = app.controller().documents().first();
    EditorWindow *editor = app.editorFor(document);
    Scenario edited = editor->state().scenario();
    // The key is put straight into the raw fields, so finding it in the file shows that the save
    // writes the fields as they stand, including entries outside the scenario's usual accessors.
    edited.fields.insert(u"extra"_s, u"gardé"_s);
    editor->state().binding().replace(edited);
    // Nothing waits between the edit and the close, so the pending change has to be written by the
    // closing itself. The file is read back straight afterwards.
    EXPECT_TRUE(editor->close());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(JSONValue::parse(file.readAll()).toObject().value(u"extra"_s), JSONValue(u"gardé"_s));
    EXPECT_TRUE(app.controller().documents().isEmpty());
}

} // namespace

namespace {

// "--dark" darkens the start and document windows and what they open; the help, licence,
// account and settings windows keep the system's appearance, dark only when the system is.
TEST(LumetraAppDarkTest, DarkIsForcedOnTheStartAndDocumentWindowsOnly)
{
    // The four rows are the full combination of the flag and the system appearance, so neither can
    // hide the effect of the other.
    const struct
    {
        bool forced;
        bool systemDark;
    } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    const auto isDark = [](const QWidget *widget) {
        return StudioStyle::appearanceOf(widget->palette()) == Appearance::Dark;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.forced ? "--dark" : "no argument") +
                     (c.systemDark ? ", dark system" : ", light system"));
        // The palette belongs to the QApplication and is set before the application object is
        // built, so that object starts under the system appearance being tested. It is put back to
        // light after the loop for the tests that follow.
        StudioStyle::applyPalette(*qApp, c.systemDark);
        QStringList arguments{u"lumetra"_s};
        if (c.forced)
            arguments.append(u"--dark"_s);
        LumetraApp app(LaunchOptions::parse(arguments));
        // The appearance expected of the start and document windows, and of what the latter opens.
        // With the flag on a light system it is true while the settings window must stay light;
        // with no flag on a dark system both are dark.
        const bool own = c.forced || c.systemDark;
        OpenDocument *document =
            app.controller().openUntitled(ScenarioDocument(Scenario::blank(), true, false));
        EditorWindow *editor = app.editorFor(document);
        ASSERT_TRUE(editor);
        // A fixed size keeps the pixel sampled further down at a known place in the window.
        editor->resize(1320, 840);
        editor->show();
        QWidget *welcome = app.windows().open(u"welcome"_s);
        ASSERT_TRUE(welcome);
        EXPECT_EQ(isDark(welcome), own);
        EXPECT_EQ(isDark(editor), own);
        for (const QString &id : {u"help"_s, u"license"_s, u"site-account"_s, u"settings"_s}) {
            QWidget *window = app.windows().open(id);
            ASSERT_TRUE(window) << id.toStdString();
            EXPECT_EQ(isDark(window), c.systemDark) << id.toStdString();
            app.windows().close(id);
        }
        {
            // What the document window opens, and what its views draw with the tokens.
            QMenu menu(editor);
            menu.addAction(u"Dupliquer"_s);
            // popup returns at once, where exec would block the test until the menu closed.
            menu.popup(editor->mapToGlobal(QPoint(40, 40)));
            QDialog sheet(editor);
            sheet.show();
            QApplication::processEvents();
            EXPECT_EQ(isDark(&menu), own);
            EXPECT_EQ(isDark(&sheet), own);
            const QImage drawn = editor->grab().toImage();
            // Samples a point 30 pixels from the right edge and 120 down. QColor::rgb() is always
            // opaque, so the alpha byte of the pixel is set to 0xFF as well and the comparison
            // depends on the colour alone.
            EXPECT_EQ(drawn.pixel(drawn.width() - 30, 120) | 0xFF000000,
                      StudioStyle::canvas(own ? Appearance::Dark : Appearance::Light).rgb());
        }
        // There is no fixture here, so each round closes its own windows and flushes the deferred
        // deletes before its application object is destroyed.
        app.controller().close(document);
        app.windows().close(u"welcome"_s);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    StudioStyle::applyPalette(*qApp, false);
}

} // namespace

namespace {

// Every document window shows its formulas from the application's one set of images: a formula
// the first window typeset is drawn in the second without being typeset again.
TEST_F(LumetraAppTest, DocumentWindowsShareTheApplicationsFormulaImages)
{
    // Replaces the real typesetter with one that counts requests and answers each with a plain
    // magenta image, so the test needs no formula rendering and can tell a shared image from a new
    // request.
    struct Counting : FormulaTypesetter
    {
        void typeset(const FormulaImageKey &key, Done done) override
        {
            ++asked;
            // The pixel size is scaled by the ratio and the ratio is then set on the image, which
            // keeps its logical size at 24 by 12. At a ratio of 2 that is 48 by 24 pixels.
            QImage image(QSize(24, 12) * key.devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(key.devicePixelRatio);
            image.fill(Qt::magenta);
            // The answer is posted to the event loop, so done runs after typeset has returned. The
            // image is captured by value because the local one is gone by then.
            QTimer::singleShot(0, [done, image] { done({image, 2}); });
        }
        int asked = 0;
    };
    FormulaImages &formulas = app.services().formulas;
    auto owned = std::make_unique<Counting>();
    // Ownership moves to the shared images on the next line, so a plain pointer is kept to read
    // the counter. It is valid as long as this typesetter stays installed.
    Counting *counting = owned.get();
    formulas.setTypesetter(std::move(owned));
    const Scenario scenario(JSONValue::parse(QByteArrayView(R"({"sessions":[{"id":"M1",
        "activities":[{"id":"A1","title":"Lire","description":"Énergie $E = mc^2$"}]}]})"))
                                .toObject());
    // Whether a preview of the window draws the formula as an image.
    const auto typesetIn = [](EditorWindow *window) {
        // QTextDocument stands an inline image in its plain text as the object replacement
        // character, so finding one means the formula is drawn as an image. Before that the
        // preview has no such character.
        for (const NativeMarkdownPreview *preview : window->findChildren<NativeMarkdownPreview *>())
            if (preview->document().toPlainText().contains(QChar::ObjectReplacementCharacter))
                return true;
        return false;
    };

    EditorWindow *one =
        app.editorFor(app.controller().openUntitled(ScenarioDocument(scenario, true, false)));
    ASSERT_TRUE(one);
    EXPECT_EQ(WindowFormulas::find(one), &formulas);
    // The image arrives through a timer, so the preview has to be polled, for up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return typesetIn(one); }, 5000));
    // The count reached by the first window is the baseline. It is allowed to exceed one, since
    // what matters is that the second window adds nothing to it.
    const int typeset = counting->asked;
    EXPECT_GE(typeset, 1);

    EditorWindow *two =
        app.editorFor(app.controller().openUntitled(ScenarioDocument(scenario, true, false)));
    ASSERT_TRUE(two);
    EXPECT_EQ(WindowFormulas::find(two), &formulas);
    ASSERT_TRUE(QTest::qWaitFor([&] { return typesetIn(two); }, 5000));
    EXPECT_EQ(counting->asked, typeset) << "typeset again for the second window";
    EXPECT_EQ(formulas.typesetCount(), typeset);
    // The template library's previews, under the start window, are shown from them too.
    EXPECT_EQ(WindowFormulas::find(app.windows().open(u"welcome"_s)), &formulas);
}

// The menu actions are shared by the application and follow the active window. Each document
// starts without moments, so the counts tell which one received the command: 1 and 0 after the
// first trigger, then 1 in the second document too.
TEST_F(LumetraAppTest, MenusActOnTheActiveDocumentWindow)
{
    OpenDocument *first =
        app.controller().openUntitled(ScenarioDocument(Scenario::blank(), true, false));
    OpenDocument *second =
        app.controller().openUntitled(ScenarioDocument(Scenario::blank(), true, false));
    EditorWindow *one = app.editorFor(first);
    EditorWindow *two = app.editorFor(second);
    one->activateWindow();
    // Some platforms refuse activation, and without it there is no active editor to test, so the
    // test is skipped instead of failing.
    if (!QTest::qWaitForWindowActive(one))
        GTEST_SKIP() << "this platform does not activate windows";
    EXPECT_EQ(app.services().focusedEditor.owner(), one);
    app.menus().action(ScenarioCommand::Id::AddMoment)->trigger();
    EXPECT_EQ(first->currentScenario().moments().size(), 1);
    EXPECT_EQ(second->currentScenario().moments().size(), 0);

    two->activateWindow();
    // Activation has already worked once by now, so a failure here is a real one and not a reason
    // to skip.
    ASSERT_TRUE(QTest::qWaitForWindowActive(two));
    app.menus().action(ScenarioCommand::Id::AddMoment)->trigger();
    EXPECT_EQ(second->currentScenario().moments().size(), 1);

    QWidget *account = app.windows().open(u"site-account"_s);
    ASSERT_TRUE(QTest::qWaitForWindowActive(account));
    // The account window has no scenario to act on, so the command must be disabled while it is in
    // front.
    EXPECT_FALSE(app.menus().action(ScenarioCommand::Id::AddMoment)->isEnabled());
    app.windows().close(u"site-account"_s);
}

} // namespace

namespace {

// Finds a menu by its exact text and returns null if there is none, so callers pass the translated
// title and check the result. Entries of the bar without a menu are passed over.
QMenu *menuTitled(QMenuBar *bar, const QString &title)
{
    for (QAction *action : bar->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

TEST_F(LumetraAppTest, TheEditMenuUndoesAndRedoesTheWindowsEdits)
{
    OpenDocument *document =
        app.controller().openUntitled(ScenarioDocument(Scenario::blank(), true, false));
    EditorWindow *editor = app.editorFor(document);
    ASSERT_TRUE(editor);
    QMenu *edit = menuTitled(editor->menuBar(), L10n::tr(u"Édition"_s));
    ASSERT_TRUE(edit);
    // The two actions are taken by position below, undo first and redo second, so the exact count
    // guards those indexes.
    ASSERT_EQ(edit->actions().size(), 2);
    QAction *undo = edit->actions().at(0);
    QAction *redo = edit->actions().at(1);
    EXPECT_EQ(undo->shortcut(), QKeySequence(u"Ctrl+Z"_s));
    EXPECT_EQ(redo->shortcut(), QKeySequence(u"Ctrl+Shift+Z"_s));
    EXPECT_FALSE(undo->isEnabled());

    // Compares ids and not counts, so a redo that made a new moment instead of restoring the
    // undone one would be noticed.
    auto momentIDs = [&] {
        QStringList ids;
        for (const Moment &moment : document->currentScenario().moments())
            ids.append(moment.id());
        return ids;
    };
    QTest::mouseClick(editor->sidebar()->addButton(), Qt::LeftButton);
    const QStringList added = momentIDs();
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_TRUE(momentIDs().isEmpty());
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(momentIDs(), added);

    // The same through the keys, which reach the actions of the window in front only.
    editor->activateWindow();
    if (!QTest::qWaitForWindowActive(editor))
        GTEST_SKIP() << "this platform does not activate windows";
    // The keys go to the native window, so they take the path of shortcuts. The handle exists by
    // now because the window has been shown and active.
    QTest::keyClick(editor->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(momentIDs().isEmpty());
    QTest::keyClick(editor->windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(momentIDs(), added);
}

} // namespace

namespace {

// Regression: the start and settings windows opened in a corner of the screen.
TEST_F(LumetraAppTest, TheStartAndSettingsWindowsOpenCentred)
{
    // The available area leaves out space reserved by the desktop, such as a task bar, so the
    // centre can differ from that of the full screen.
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (const QString &id : {u"welcome"_s, u"settings"_s}) {
        QWidget *window = app.windows().open(id);
        ASSERT_TRUE(window);
        QApplication::processEvents();
        // Allows for rounding when sizes are odd. The length is the sum of both offsets, so one
        // pixel off in each direction gives 2 and passes, while 2 and 1 give 3 and fail.
        EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2)
            << id.toStdString();
    }
    app.windows().close(u"settings"_s);
}

} // namespace

namespace {

// Regression: a menu opened with the mouse counted as a window of its own and withdrew the
// editor's actions, so every scenario item showed disabled.
TEST_F(LumetraAppTest, AMenuOpenedWithTheMouseActsOnItsEditorWindow)
{
    OpenDocument *document =
        app.controller().openUntitled(ScenarioDocument(Scenario::blank(), true, false));
    EditorWindow *editor = app.editorFor(document);
    editor->activateWindow();
    if (!QTest::qWaitForWindowActive(editor))
        GTEST_SKIP() << "this platform does not activate windows";
    QMenuBar *bar = editor->menuBar();
    QMenu *scenario = menuTitled(bar, L10n::tr(u"Scénario"_s));
    ASSERT_TRUE(scenario);
    // This is the application's own action, and the menu contains the same object, which is why
    // its geometry can be asked of the menu below.
    QAction *add = app.menus().action(ScenarioCommand::Id::AddMoment);

    // Clicks the middle of the menu's title, in the coordinates of the bar, as a user would;
    // calling popup would not go through the bar's own mouse handling.
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(scenario->menuAction()).center());
    ASSERT_TRUE(test::waitUntil([&] { return scenario->isVisible(); }));
    // Lets any change of active window caused by the menu be handled before the action's state is
    // read.
    QApplication::processEvents();
    EXPECT_TRUE(add->isEnabled());
    QTest::mouseClick(scenario, Qt::LeftButton, {}, scenario->actionGeometry(add).center());
    EXPECT_TRUE(test::waitUntil([&] { return document->currentScenario().moments().size() == 1; }));
    EXPECT_FALSE(scenario->isVisible());

    // The same menu through the keyboard.
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(scenario->menuAction()).center());
    ASSERT_TRUE(test::waitUntil([&] { return scenario->isVisible(); }));
    // Return triggers the highlighted entry, so the action is made current first. The count then
    // goes from 1 to 2, which shows it ran once more.
    scenario->setActiveAction(add);
    QTest::keyClick(scenario, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return document->currentScenario().moments().size() == 2; }));
}

} // namespace

namespace {

// Builds its own application because the flag must be present when the launch options are parsed.
// It therefore also closes its windows and flushes the deferred deletes itself at the end.
TEST(LumetraAppModelsTest, TheModelsFlagOpensTheAssistantSettingsAfterTheSaveFolder)
{
    LumetraApp app(LaunchOptions::parse({u"lumetra"_s, u"--models"_s}));
    app.start({});
    QWidget *settings = app.windows().window(u"settings"_s);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    auto *assistant = settings->findChild<AISettingsView *>();
    auto *folder = settings->findChild<ScenarioFolderSection *>();
    ASSERT_TRUE(assistant && folder);
    EXPECT_TRUE(assistant->isAncestorOf(folder)) << "the save folder is the screen's first section";
    // Both tops are mapped into the same ancestor so that their heights can be compared. mapTo
    // requires that ancestor relation, which the check above establishes for the folder section.
    EXPECT_LT(folder->mapTo(assistant, QPoint()).y(),
              assistant->servicePicker()->mapTo(assistant, QPoint()).y());
    app.windows().close(u"settings"_s);
    app.windows().close(u"welcome"_s);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

// The application makes each service once: the store over the data folder's file, and one help
// centre that the editor's Help menu, the start window and the licence window all show topics on.
TEST_F(LumetraAppTest, EveryWindowIsHandedTheApplicationsServices)
{
    EXPECT_EQ(app.services().organization.filePath(), OrganizationStore::defaultFilePath());
    HelpCenter &help = app.services().help;
    // Triggers the first action with exactly this text and tells whether there was one, so a
    // missing entry fails at the ASSERT and not later as a wrong topic.
    const auto trigger = [](QMenu *menu, const QString &text) {
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                return true;
            }
        }
        return false;
    };

    OpenDocument *document =
        app.controller().openUntitled(ScenarioDocument(Scenario::blank(), true, false));
    QMenu *editorHelp = app.editorFor(document)->menuBar()->findChild<QMenu *>(u"helpMenu"_s);
    ASSERT_TRUE(editorHelp);
    ASSERT_TRUE(trigger(editorHelp, HelpTopics::title(HelpTopic::board)));
    // The three steps ask for different topics, board, assistant and legal, so each check shows
    // that its own click reached the shared help centre and is not passing on the topic left by
    // the step before.
    EXPECT_EQ(help.topic(), HelpTopic::board);
    EXPECT_TRUE(app.windows().window(u"help"_s));

    auto *start = qobject_cast<StartWindow *>(app.windows().open(u"welcome"_s));
    ASSERT_TRUE(start);
    auto *startHelp = start->findChild<QToolButton *>(u"startHelp"_s);
    ASSERT_TRUE(startHelp && startHelp->menu());
    ASSERT_TRUE(trigger(startHelp->menu(), HelpTopics::title(HelpTopic::assistant)));
    EXPECT_EQ(help.topic(), HelpTopic::assistant);

    QWidget *licence = app.windows().open(u"license"_s);
    ASSERT_TRUE(licence);
    // No separate check is made that the button exists: without it the topic would still be the
    // assistant's and the expectation below would fail.
    for (QPushButton *button : licence->findChildren<QPushButton *>()) {
        if (button->text() == L10n::tr(u"Mentions légales"_s))
            button->click();
    }
    EXPECT_EQ(help.topic(), HelpTopic::legal);
    app.windows().close(u"license"_s);
    app.windows().close(u"help"_s);
}

} // namespace

namespace {

TEST_F(LumetraAppTest, TheAccountWindowShowsTheLibraryOfTheApplicationsAccount)
{
    SiteAccountModel &account = app.siteAccount();
    auto *window = qobject_cast<SiteAccountView *>(app.windows().open(u"site-account"_s));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), L10n::tr(u"Mon compte et mes scénarios"_s));
    // Compares addresses, so the library must use the application's very account object and not an
    // equal copy; signing in through one is then seen by the other.
    EXPECT_EQ(&window->library()->library().account(), &account);
    app.windows().close(u"site-account"_s);
}

} // namespace
