/*
 * Drives the editor window, the start window, the menus and the dialogs as a user would, then
 * checks the scenario, the undo stack and what is on screen. Editor tests open their window
 * through a shared fixture and change the scenario by widget input or by passing a function to
 * binding().apply, then look for the result in the document behind the window. Panes are switched
 * through navigation(), and the effect is read from the stacked widget, the toolbar actions and
 * the sidebar. Many tests run the event loop between a change and a check, because layout,
 * painting and some navigation happen in a later turn. Tests that compare literal texts often fix
 * the language with an L10n::Scope.
 */
#include "board/views/MomentCard.h"
#include "board/views/ScenarioBoard.h"
#include "editor/DocumentController.h"
#include "editor/ScenarioRules.h"
#include "editor/SidebarMoments.h"
#include "model/L10n.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioEdits.h"
#include "model/views/ScenarioFolderChooser.h"
#include "panels/views/ChronologyView.h"
#include "panels/views/LearningAnalysis.h"
#include "richtext/views/ExpandableText.h"
#include "richtext/views/MarkdownEditorSheet.h"
#include "richtext/views/MarkdownTextView.h"
#include "shell/BoardHeader.h"
#include "shell/Dialogs.h"
#include "shell/EditorPanes.h"
#include "shell/EditorSidebar.h"
#include "shell/EditorWindow.h"
#include "shell/ReadOnlyBanner.h"
#include "shell/ScenarioFolderSection.h"
#include "shell/ScenarioMenus.h"
#include "shell/SidebarMomentDelegate.h"
#include "shell/StartWindow.h"
#include "shell/WindowRegistry.h"
#include "site/search/views/SiteSearchResults.h"
#include "support/shell/ClassScenario.h"
#include "support/shell/EditorWindowFixture.h"
#include "welcome/HelpCenter.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Looks for the header inside the widget of the board pane. The result is null when that pane is
// replaced by one without a header, such as RecordingPane below.
BoardHeader *boardHeader(EditorWindow *window)
{
    return window->pane(StudioPane::Board)->widget()->findChild<BoardHeader *>();
}

// Shortens the fixture's openWindow for the usual case of a scenario held in memory. Tests that
// need a file on disk open the document themselves and call openWindow with it.
class EditorWindowTest : public EditorWindowFixture
{
protected:
    EditorWindow *open(const Scenario &scenario, const QStringList &arguments = {u"lumetra"_s},
                       EditorWindow::Hooks hooks = {})
    {
        return openWindow(scenario, false, arguments, std::move(hooks));
    }
};

TEST_F(EditorWindowTest, BoardOnlyToolbarItemsFollowThePane)
{
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 2));
    window->show();
    QAction *list = window->action(EditorCommand::ListLayout);
    QAction *details = window->action(EditorCommand::Details);
    ASSERT_TRUE(list && details);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(window->action(EditorCommand::ColumnsLayout)->isChecked());
    // The actions are checked right after setPane with no turn of the event loop, so their
    // visibility has to follow the pane synchronously.
    window->state().navigation().setPane(StudioPane::Analysis);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(details->isVisible());
    // The stacked widget is indexed by the value of StudioPane, so the pages must stay in the
    // order of the enum.
    EXPECT_EQ(window->detail()->currentIndex(), int(StudioPane::Analysis));

    // On the assistant pane its own command gives way to ShowScenario, which leads back to the
    // board.
    window->state().navigation().setPane(StudioPane::Assistant);
    EXPECT_TRUE(window->action(EditorCommand::ShowScenario)->isVisible());
    EXPECT_FALSE(window->action(EditorCommand::Assistant)->isVisible());
    window->action(EditorCommand::ShowScenario)->trigger();
    EXPECT_EQ(window->state().navigation().pane(), StudioPane::Board);
}

// The board pane holds the board: the window's layout and details commands reach it, and its
// edits are the window's undo steps.
TEST_F(EditorWindowTest, TheBoardPaneHoldsTheScenarioBoard)
{
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 2));
    window->show();
    QApplication::processEvents();
    auto *board = window->pane(StudioPane::Board)->widget()->findChild<ScenarioBoard *>();
    ASSERT_TRUE(board);
    ASSERT_EQ(board->momentCards().size(), 2);
    EXPECT_EQ(board->layoutName(), u"columns"_s);
    // The layout reaches the board within trigger() itself; no events run before the next check.
    window->action(EditorCommand::ListLayout)->trigger();
    EXPECT_EQ(board->layoutName(), u"list"_s);
    // isVisibleTo asks whether the objectives would show if the board did, so the answer depends
    // only on what is hidden between the two.
    ASSERT_TRUE(board->momentCards().at(0)->objectives()->isVisibleTo(board));
    window->action(EditorCommand::Details)->trigger();
    EXPECT_FALSE(board->momentCards().at(0)->objectives()->isVisibleTo(board));

    QApplication::processEvents();
    QUndoStack *undo = window->state().binding().undoStack();
    // Counted only now, so any steps left by the layout and details commands above do not matter.
    const int before = undo->count();
    // The sample scenario has one activity in each moment: the click makes it two in exactly one
    // undo step, and undoing that step brings back one.
    board->momentCards().at(0)->addActivityButton()->click();
    EXPECT_EQ(undo->count(), before + 1);
    EXPECT_EQ(window->state().binding().scenario().moment(0)->activities().size(), 2);
    undo->undo();
    EXPECT_EQ(window->state().binding().scenario().moment(0)->activities().size(), 1);
}

TEST_F(EditorWindowTest, ReadOnlyDisablesTheEditingItems)
{
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 1));
    window->state().setReadOnly(true);
    using C = EditorCommand;
    // Commands that would change the scenario are disabled; those in the second loop, which look
    // at it or export it, stay enabled.
    for (C command : {C::Models, C::Import, C::Assistant})
        EXPECT_FALSE(window->action(command)->isEnabled()) << int(command);
    for (C command : {C::Home, C::ListLayout, C::Details, C::Export})
        EXPECT_TRUE(window->action(command)->isEnabled()) << int(command);
    EXPECT_FALSE(window->sidebar()->addButton()->isEnabled());
    // isHidden tells whether the field itself was hidden. The window is never shown in this test,
    // so isVisible would be false for any widget and prove nothing.
    EXPECT_TRUE(boardHeader(window)->titleField()->isHidden());

    // The real guard: content is refused, view state goes through.
    const Scenario before = window->state().scenario();
    // Goes past the disabled buttons straight to the binding. A replacement has to be dropped
    // there, or any caller without a button could still change a shared scenario.
    window->state().binding().replace(test::classScenario(u"Autre"_s, 1));
    EXPECT_EQ(window->state().scenario(), before);
    // The layout is how the scenario is viewed, so it may change while the content is locked.
    window->state().chooseLayout(u"grid"_s);
    QApplication::processEvents();
    EXPECT_EQ(window->state().layout(), u"grid"_s);
}

TEST_F(EditorWindowTest, TheReadOnlyBannerSitsAboveEveryPane)
{
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 1));
    window->show();
    QApplication::processEvents();
    ReadOnlyBanner *banner = window->readOnlyBanner();
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->isVisible());
    // Measured in window coordinates before the banner appears, so the later shift can be compared
    // with the exact height of the banner.
    const int contentTop = window->detail()->mapTo(window, QPoint(0, 0)).y();

    window->state().setReadOnly(true);
    QApplication::processEvents();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->width(), window->detail()->width());
    // The content is pushed down below the banner, on every pane.
    EXPECT_EQ(window->detail()->mapTo(window, QPoint(0, 0)).y(), contentTop + banner->height());
    window->state().navigation().setPane(StudioPane::Chronology);
    QApplication::processEvents();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->accessibleName(),
              u"Consultation seule. Ce scénario vous est partagé en lecture : vous pouvez le "
              u"parcourir et l’exporter, mais pas le modifier."_s);
    // There are no child widgets, such as a label, for a screen reader to find, so the accessible
    // name has to carry the whole text.
    EXPECT_TRUE(banner->findChildren<QWidget *>().isEmpty());

    // Tinted with the accent colour, the divider along the bottom edge.
    const QImage picture = banner->grab().toImage();
    // The grabbed image is in device pixels while widget sizes are logical. At a ratio of 2, a
    // banner 40 high is sampled at row 40 for its middle and row 78 for its last line.
    const qreal ratio = picture.devicePixelRatio();
    const QColor middle = picture.pixelColor(QPoint(4, banner->height() / 2) * ratio);
    const QColor bottom = picture.pixelColor(QPoint(4, banner->height() - 1) * ratio);
    EXPECT_NE(middle, bottom);
    EXPECT_GT(middle.blue(), middle.red());
    // Leaves room for at least one line of text with the padding above and below it.
    EXPECT_GE(banner->height(),
              2 * ReadOnlyBanner::verticalPadding + banner->fontMetrics().height());

    // Narrow windows wrap the text onto more lines instead of cutting it.
    EXPECT_GT(banner->heightForWidth(300), banner->heightForWidth(2000));

    window->state().setReadOnly(false);
    // The banner goes at once when the lock is lifted, without waiting for events.
    EXPECT_FALSE(banner->isVisible());
}

// The panes behind the one shown do no work on edits, and show the scenario as it is once shown.
TEST_F(EditorWindowTest, HiddenPanesCatchUpOnceWhenShown)
{
    // Starts on the board, so the other panes exist but have not been shown yet.
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 2));
    window->show();
    QApplication::processEvents();
    ScenarioBinding &binding = window->state().binding();
    EditorNavigation &navigation = window->state().navigation();
    auto *board = window->pane(StudioPane::Board)->widget()->findChild<ScenarioBoard *>();
    auto *chronology =
        window->pane(StudioPane::Chronology)->widget()->findChild<ChronologyView *>();
    auto *analysis = window->pane(StudioPane::Analysis)->widget()->findChild<LearningAnalysis *>();
    ASSERT_TRUE(board && chronology && analysis);
    // Never shown, never built.
    EXPECT_TRUE(chronology->findChildren<TimelineTrack *>().isEmpty());
    const QString firstActivity = binding.scenario().moment(0)->activities().at(0).id();
    // Edits by the activity's id through the binding, not through a widget, so no pane takes part
    // in the change itself.
    auto setDuration = [&](double minutes) {
        binding.apply([&](const Scenario &s) {
            return ScenarioEdits::setDuration(s, firstActivity, minutes);
        });
    };

    setDuration(30);
    navigation.setPane(StudioPane::Chronology);
    const QList<TimelineTrack *> tracks = chronology->findChildren<TimelineTrack *>();
    ASSERT_FALSE(tracks.isEmpty());
    // A QPointer becomes null when its object is deleted, so it tells whether the chronology was
    // rebuilt without counting anything inside the view.
    const QPointer<TimelineTrack> track = tracks.first();
    navigation.setPane(StudioPane::Analysis);
    // The first activity now lasts 30 minutes and the second still 45, which makes 75.
    EXPECT_TRUE(analysis->totalText().contains(u"75"_s)) << analysis->totalText().toStdString();

    // Edits behind the analysis leave the chronology and the board as they are...
    setDuration(20);
    binding.apply(
        [](const Scenario &s) { return ScenarioEdits::addMoment(s, Moment::blank(u"Trois"_s)); });
    // 20 + 45 = 65: the analysis is the pane on show, so it follows each edit at once, and the
    // blank moment adds no minutes.
    EXPECT_TRUE(analysis->totalText().contains(u"65"_s));
    // The old track is still alive after two edits: the hidden chronology has not rebuilt.
    EXPECT_TRUE(track);
    EXPECT_EQ(board->momentCards().size(), 2);
    // ...until each is shown again, from the scenario as it is then.
    navigation.setPane(StudioPane::Chronology);
    // Showing the pane rebuilt it, which deleted the track seen before.
    EXPECT_FALSE(track);
    navigation.setPane(StudioPane::Board);
    ASSERT_EQ(board->momentCards().size(), 3);
    // The cards exist as soon as the pane is shown, but a new one becomes visible only once events
    // have run.
    QApplication::processEvents();
    EXPECT_TRUE(board->momentCards().at(2)->isVisible());
}

TEST_F(EditorWindowTest, TheDetailsSwitchWritesTheScenarioKey)
{
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 1));
    window->show();
    QAction *details = window->action(EditorCommand::Details);
    EXPECT_TRUE(details->isChecked());
    EXPECT_EQ(details->icon().name(), u"eye"_s);
    details->trigger();
    // The key is the opposite of the switch: checked means the details are shown, so switching it
    // off stores true under intentionsCollapsed.
    EXPECT_EQ(window->state().scenario().fields.value(u"intentionsCollapsed"_s), JSONValue(true));
    EXPECT_FALSE(details->isChecked());
    // Regression: the switch kept its open eye with the details hidden.
    EXPECT_EQ(details->icon().name(), u"eye.slash"_s);
    details->trigger();
    EXPECT_EQ(details->icon().name(), u"eye"_s);
}

TEST_F(EditorWindowTest, SidebarListsPanesAndMoments)
{
    // Starts without moments, the state in which the sidebar shows its placeholder label instead
    // of rows.
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 0));
    window->show();
    EditorSidebar *sidebar = window->sidebar();
    QListWidget *list = sidebar->list();
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    EXPECT_TRUE(texts.contains(L10n::tr(u"Chronologie"_s)));
    EXPECT_TRUE(sidebar->emptyLabel()->isVisible());
    EXPECT_EQ(sidebar->emptyLabel()->text(), L10n::tr(u"Aucun moment"_s));

    // A real click on the add button, which has to reach the scenario, the model of the rows and
    // the placeholder in one go.
    QTest::mouseClick(sidebar->addButton(), Qt::LeftButton);
    EXPECT_EQ(window->state().scenario().moments().size(), 1);
    EXPECT_FALSE(sidebar->emptyLabel()->isVisible());
    ASSERT_EQ(sidebar->moments()->rowCount(), 1);
    // Each row carries the id of its moment, so a row can be traced back to the scenario whatever
    // its title is.
    EXPECT_EQ(sidebar->moments()->index(0).data(SidebarMoments::IdRole).toString(),
              window->state().scenario().moments().first().id());

    window->sidebar()->searchField()->setText(u"a"_s);
    // The button may be hidden itself or along with the section around it. isHidden alone would
    // miss the second case, as it stays false when only a parent is hidden.
    EXPECT_TRUE(window->sidebar()->addButton()->isHidden() ||
                !window->sidebar()->addButton()->parentWidget()->isVisibleTo(window->sidebar()));
}

// A typed site search takes the place of the sections and moments; clearing it brings them
// back.
TEST_F(EditorWindowTest, TheSiteSearchResultsTakeThePlaceOfTheSections)
{
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 1));
    window->show();
    EditorSidebar *sidebar = window->sidebar();
    // Visibility is asked relative to the sidebar, so it also counts anything hidden between the
    // sidebar and the widget.
    const auto shown = [sidebar](QWidget *widget) { return widget->isVisibleTo(sidebar); };
    ASSERT_TRUE(shown(sidebar->list()) && shown(sidebar->momentList()));
    EXPECT_FALSE(shown(sidebar->searchResults()));

    sidebar->searchField()->setText(u"a"_s);
    EXPECT_TRUE(shown(sidebar->searchResults()));
    EXPECT_FALSE(shown(sidebar->list()));
    EXPECT_FALSE(shown(sidebar->momentList()));
    EXPECT_FALSE(shown(sidebar->addButton()));

    // Clearing the field is enough to bring everything back; nothing else has to be reset.
    sidebar->searchField()->clear();
    EXPECT_FALSE(shown(sidebar->searchResults()));
    EXPECT_TRUE(shown(sidebar->list()) && shown(sidebar->momentList()));
    EXPECT_TRUE(shown(sidebar->addButton()));
}

TEST_F(EditorWindowTest, TheHeaderEditsTheTitleAndShowsTheFigures)
{
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 2));
    BoardHeader *header = boardHeader(window);
    EXPECT_EQ(header->titleField()->text(), u"Plan"_s);
    EXPECT_EQ(header->momentsLabel()->text(), u"2 moments"_s);
    EXPECT_EQ(header->activitiesLabel()->text(), u"2 activités"_s);
    // Two activities of 45 minutes each. The expected text goes through L10n::fmt as well, so this
    // line holds in either language.
    EXPECT_EQ(header->minutesLabel()->text(), L10n::fmt(u"%@ min"_s, u"90"_s));
    header->titleField()->setFocus();
    // end(false) puts the cursor behind the last character without selecting, so the typed text is
    // added to "Plan" and does not replace it.
    header->titleField()->end(false);
    QTest::keyClicks(header->titleField(), u" B"_s);
    EXPECT_EQ(window->state().scenario().name(), u"Plan B"_s);
    QApplication::processEvents();
    // A single undo takes back both typed characters, the space and the B.
    window->state().binding().undoStack()->undo();
    EXPECT_EQ(header->titleField()->text(), u"Plan"_s);
    // A title changed from elsewhere reads from its start.
    header->titleField()->clearFocus();
    window->state().binding().undoStack()->redo();
    EXPECT_EQ(header->titleField()->text(), u"Plan B"_s);
    // At position 0 a title longer than the field shows its beginning; the cursor left at the end
    // would scroll it out of view.
    EXPECT_EQ(header->titleField()->cursorPosition(), 0);
}

// The factory given to add() runs only when a window is first asked for, and the second open
// returns the widget built by the first.
TEST(WindowRegistryTest, OpeningTwiceShowsOneWindow)
{
    WindowRegistry registry;
    int built = 0;
    registry.add(u"help"_s, [&] {
        ++built;
        return new QWidget();
    });
    QWidget *first = registry.open(u"help"_s);
    QWidget *second = registry.open(u"help"_s);
    EXPECT_EQ(first, second);
    EXPECT_EQ(built, 1);
    registry.close(u"help"_s);
    QApplication::processEvents();
    // Closing deletes the window later, and only once that deletion has run does the registry have
    // to answer null for the id.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(registry.window(u"help"_s), nullptr);
    // An id that was never added gives null instead of a new window, so callers have to check the
    // result.
    EXPECT_EQ(registry.open(u"unknown"_s), nullptr);
}

TEST(WindowRegistryTest, CtrlWClosesARegistryWindow)
{
    WindowRegistry registry;
    registry.add(u"settings"_s, [] { return new QWidget(); });
    QWidget *window = registry.open(u"settings"_s);
    // Shortcuts are matched only in the active window, so the key press below would be lost before
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The pointer shows that the widget was deleted and not merely hidden.
    QPointer<QWidget> watched = window;
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(registry.window(u"settings"_s), nullptr);
}

// Two kinds of command share these menus: some open windows of the application and work at any
// time, others act on the focused editor and need one.
TEST(ScenarioMenusTest, ScenarioItemsNeedAFocusedEditor)
{
    QStringList opened;
    // Declared before the menus, which are built on it, so it is destroyed after them.
    FocusedEditorActions focused;
    ScenarioMenus menus(focused, [&](const QString &id) { opened.append(id); });
    EXPECT_TRUE(menus.action(ScenarioCommand::Id::New)->isEnabled());
    EXPECT_TRUE(menus.action(ScenarioCommand::Id::Account)->isEnabled());
    EXPECT_FALSE(menus.action(ScenarioCommand::Id::AddMoment)->isEnabled());
    EXPECT_FALSE(menus.action(ScenarioCommand::Id::GridLayout)->isEnabled());

    // A bare QObject is enough here, since the focused editor serves only as a key: the same
    // pointer has to be passed to withdraw() to give the focus up.
    QObject editor;
    QStringList layouts;
    EditorActions actions;
    actions.setLayout = [&](const QString &name) { layouts.append(name); };
    focused.setFocused(&editor, actions);
    EXPECT_TRUE(menus.action(ScenarioCommand::Id::GridLayout)->isEnabled());
    // GridLayout goes to the callback of the focused editor, Home to the one that opens windows.
    // The two lists prove that neither reaches the other.
    menus.action(ScenarioCommand::Id::GridLayout)->trigger();
    menus.action(ScenarioCommand::Id::Home)->trigger();
    EXPECT_EQ(layouts, QStringList{u"grid"_s});
    EXPECT_EQ(opened, QStringList{u"welcome"_s});
    focused.withdraw(&editor);
    EXPECT_FALSE(menus.action(ScenarioCommand::Id::Export)->isEnabled());
}

TEST(StartWindowTest, FixedSizeAndRows)
{
    test::TestServices appServices;
    DocumentController controller;
    StartWindow window(controller, appServices.services, {});
    EXPECT_EQ(window.size(), QSize(980, 628));
    // Equal minimum and maximum sizes are what keep a Qt window from being resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    QStringList rows;
    // The rows come in the order of the widget tree, so the comparison also fixes their order. A
    // further QPushButton anywhere in the window would fail it; tool buttons are not matched.
    for (QPushButton *button : window.findChildren<QPushButton *>())
        rows.append(button->accessibleName());
    EXPECT_EQ(rows, (QStringList{
                        L10n::tr(u"Créer un scénario"_s), L10n::tr(u"Importer un modèle"_s),
                        L10n::tr(u"Ouvrir un scénario partagé"_s), L10n::tr(u"Créer avec l’IA"_s),
                        L10n::tr(u"Mon compte et mes scénarios"_s)}));
}

TEST(ScenarioFolderSectionTest, ShowsTheStoredFolder)
{
    // The setting outlives a single test, so it is removed before and after: a leftover path would
    // change the first checks here or in a later run.
    QSettings().remove(u"scenarioFolderPath"_s);
    ScenarioFolderSection section;
    EXPECT_EQ(section.chooseButton()->text(), L10n::tr(u"Choisir…"_s));
    EXPECT_TRUE(section.showButton()->isHidden());

    // A stored folder that no longer exists still shows, without the file manager button.
    QSettings().setValue(u"scenarioFolderPath"_s, QString(QDir::homePath() + u"/Gone"_s));
    // The value was written behind the section's back, so it is told to read it again.
    section.refresh();
    EXPECT_EQ(section.chooseButton()->text(), L10n::tr(u"Modifier…"_s));
    EXPECT_TRUE(section.showButton()->isHidden());
    // The home folder is shortened to "~" for display; the stored path stays whole.
    EXPECT_EQ(ScenarioFolderSection::displayPath(QDir::homePath() + u"/Gone"_s), u"~/Gone"_s);
    QSettings().remove(u"scenarioFolderPath"_s);
}

} // namespace

namespace {

// LUMETRA_SCREENSHOT_DIR=/tmp keeps pictures of the two main windows for a look by eye.
TEST_F(EditorWindowTest, WindowsDrawOffscreen)
{
    // Without the variable nothing is written to disk, and the test only checks that both windows
    // can be painted.
    const QByteArray folder = qgetenv("LUMETRA_SCREENSHOT_DIR");
    StartWindow start(controller, appServices.services, {});
    start.show();
    EditorWindow *editor = open(test::classScenario(u"Séquence sur la photosynthèse"_s, 3));
    editor->show();
    QApplication::processEvents();
    const QPixmap startPicture = start.grab();
    const QPixmap editorPicture = editor->grab();
    // A pixmap measures in device pixels: at a ratio of 2 the window of 980 by 628 gives a picture
    // of 1960 by 1256.
    EXPECT_EQ(startPicture.size(), QSize(980, 628) * startPicture.devicePixelRatio());
    EXPECT_FALSE(editorPicture.isNull());
    if (!folder.isEmpty()) {
        startPicture.save(QString::fromLocal8Bit(folder) + u"/start-window.png"_s);
        editorPicture.save(QString::fromLocal8Bit(folder) + u"/editor-window.png"_s);
    }
}

} // namespace

namespace {

// The French texts are the keys here too, including those with placeholders: %lld takes a number
// and also picks the plural form, %@ takes a text.
TEST(AppViewsEnglishTest, TheWindowsTextsHaveTheirEnglish)
{
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(L10n::tr(u"Ajouter un moment"_s), u"Add Moment"_s);
    EXPECT_EQ(L10n::tr(u"Remplacer le scénario ouvert ?"_s), u"Replace the open scenario?"_s);
    EXPECT_EQ(L10n::fmt(u"%lld activités"_s, 3), u"3 activities"_s);
    // The quotation marks belong to the translated sentence, not to the file name, so they change
    // with the language.
    EXPECT_EQ(L10n::fmt(u"Un fichier nommé « %@ » existe déjà."_s, u"A.json"_s),
              u"A file named “A.json” already exists."_s);
    EXPECT_EQ(ReadOnlyBanner::text(), u"View only. This scenario is shared with you read-only: "
                                      u"you can browse and export it, but not change it."_s);
}

} // namespace

namespace {

TEST_F(EditorWindowTest, ALongMomentTitleIsElidedAndTheMinutesStayInView)
{
    Scenario scenario = test::classScenario(u"Plan"_s, 2);
    QList<Moment> moments = scenario.moments();
    // 29 characters repeated 8 times, 232 in all, much more than a sidebar row can hold. The list
    // of moments is a copy, so it has to be set back on the scenario before the window opens.
    moments[0].fields.insert(u"title"_s, QString(u"Une très longue introduction "_s.repeated(8)));
    scenario.setMoments(moments);
    EditorWindow *window = open(scenario);
    window->show();
    QListView *view = window->sidebar()->momentList();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex index = view->model()->index(row, 0);
        // Built the way the view does it for painting, with its font and the rectangle of the row,
        // so layout() gives the places that are really drawn.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(index);
        const auto parts = SidebarMomentDelegate::layout(option, index);
        EXPECT_TRUE(view->viewport()->rect().contains(parts.minutes));
        EXPECT_GT(parts.minutes.width(), 0);
        // The title ends where the minutes begin at the latest, and the elided text, measured in
        // the same font, fits into that space.
        EXPECT_LE(parts.title.right(), parts.minutes.left());
        EXPECT_LE(QFontMetrics(option.font).horizontalAdvance(parts.shownTitle),
                  parts.title.width());
    }
    const QModelIndex first = view->model()->index(0, 0);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(first);
    // The ellipsis proves that the long title was really cut, without which the checks above would
    // say little about elision.
    EXPECT_TRUE(SidebarMomentDelegate::layout(option, first).shownTitle.endsWith(u'…'));
    EXPECT_EQ(view->model()->index(1, 0).data().toString(), u"Moment 2"_s);
}

// A moment's new title repaints its row of the sidebar, not the list: the rows are of one height,
// so none moves. The whole list was laid out and painted again for each key in a moment's title.
TEST_F(EditorWindowTest, AMomentsNewTitleRepaintsOnlyItsRowOfTheSidebar)
{
    // Event filter that adds up the regions painted in one viewport. It returns false, so the view
    // still gets its paint events and draws as usual.
    struct Paints : QObject
    {
        QObject *viewport = nullptr;
        QRegion painted;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == viewport && event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    };
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 4));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Lets the first paints of the new window pass before the filter is installed; they cover the
    // whole list and would fail the last check.
    QTest::qWait(50);
    QListView *view = window->sidebar()->momentList();
    Paints paints;
    paints.viewport = view->viewport();
    // An item view draws on its viewport, so a filter on the view itself would see none of these
    // paints.
    view->viewport()->installEventFilter(&paints);
    ScenarioBinding &binding = window->state().binding();
    const QString id = binding.scenario().moments().at(1).id();
    binding.apply([&](const Scenario &s) {
        return ScenarioEdits::setMomentField(s, id, u"title"_s, u"Nouveau titre"_s);
    });
    QTest::qWait(50);
    const QModelIndex row = view->model()->index(1, 0);
    EXPECT_EQ(row.data().toString(), u"Nouveau titre"_s);
    // Without this, a list that was not repainted at all would pass the next check.
    EXPECT_FALSE(paints.painted.isEmpty());
    // What is painted minus the rectangle of the row must leave nothing, so no other row was drawn
    // again.
    EXPECT_TRUE(paints.painted.subtracted(view->visualRect(row)).isEmpty());
}

// A board stand-in that counts what the window asks of it.
class RecordingPane : public EditorPane
{
public:
    QWidget *widget() override { return &m_widget; }
    // Keeps the ids in the order of the calls, so both the number of requests and their targets
    // can be checked, and reports each as done.
    bool reveal(const QString &momentId) override
    {
        revealed.append(momentId);
        return true;
    }
    QStringList revealed;

private:
    QWidget m_widget;
};

TEST_F(EditorWindowTest, ThePaneShownIsAskedToRevealTheFocusedMoment)
{
    RecordingPane *board = nullptr;
    EditorWindow::Hooks hooks;
    // Replaces the board alone; the other panes are made as usual, so switching between them is
    // real.
    hooks.makePane = [&](StudioPane pane, const PaneContext &context) {
        if (pane != StudioPane::Board)
            return EditorPanes::make(pane, context);
        auto made = std::make_unique<RecordingPane>();
        // The window gets ownership through the returned pointer. This raw copy is only for
        // looking at the pane and is valid as long as the window keeps it.
        board = made.get();
        // Converted explicitly, because a lambda without a stated return type needs the same type
        // in both return statements.
        return std::unique_ptr<EditorPane>(std::move(made));
    };
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 1), {u"lumetra"_s}, hooks);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(window->pane(StudioPane::Board), board);
    EXPECT_EQ(window->detail()->currentWidget(), board->widget());

    QTest::mouseClick(window->sidebar()->addButton(), Qt::LeftButton);
    const QString added = window->state().scenario().moments().last().id();
    // With the board already on show, adding a moment asks for it at once, inside the click.
    EXPECT_EQ(board->revealed, QStringList{added});

    // From another pane the board comes first, then the moment once it had time to build.
    window->state().navigation().setPane(StudioPane::Analysis);
    const QString first = window->state().scenario().moments().first().id();
    window->state().navigation().reveal(first);
    EXPECT_EQ(window->detail()->currentWidget(), board->widget());
    // Still one: the pane has changed, but the request to the board waits for a later turn.
    EXPECT_EQ(board->revealed.size(), 1);
    // Polls for at most two seconds and returns as soon as the second request arrives, so the
    // length of the delay is not fixed here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return board->revealed.size() == 2; }, 2000));
    EXPECT_EQ(board->revealed.last(), first);

    // With the keyboard alone: Return on a moment of the sidebar shows it.
    QListView *moments = window->sidebar()->momentList();
    moments->setFocus();
    // Row 1 is the moment added above; row 0 is the one the scenario started with.
    moments->setCurrentIndex(moments->model()->index(1, 0));
    QTest::keyClick(moments, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return board->revealed.size() == 3; }, 2000));
    EXPECT_EQ(board->revealed.last(), added);
}

} // namespace

namespace {

// Regression: the explanation, set as the folder field's label, squeezed the field to an icon.
TEST(ScenarioFolderChooserTest, TheChosenFolderStaysVisibleBesideTheExplanation)
{
    // The combo box is found by the object name that Qt's own file dialog gives it. A native
    // dialog of the platform has no such child, so the chooser has to use the Qt one.
    const auto dialog = ScenarioFolderChooser::makeDialog();
    dialog->resize(640, 420);
    dialog->show();
    QApplication::processEvents();
    auto *lookIn = dialog->findChild<QComboBox *>(u"lookInCombo"_s);
    ASSERT_TRUE(lookIn);
    // 200 of the 640 pixels is enough to read a folder name, where the squeezed field showed only
    // an icon.
    EXPECT_GE(lookIn->width(), 200);
    auto *explanation = dialog->findChild<QLabel *>(u"folderExplanation"_s);
    ASSERT_TRUE(explanation);
    EXPECT_TRUE(explanation->isVisible());
    EXPECT_EQ(explanation->text(),
              u"Choisissez le dossier où vos scénarios seront enregistrés automatiquement."_s);
}

} // namespace

namespace {

// Presses the key in the question once it shows, and answers whether the action was chosen.
bool answerWithKey(bool destructive, int key)
{
    // confirm() blocks in its own event loop. A timer of 0 ms set beforehand fires inside that
    // loop, when the question is the active modal widget.
    QTimer::singleShot(0, [key] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            QTest::keyClick(box, Qt::Key(key));
        }
    });
    return Dialogs::confirm(nullptr, u"Supprimer ce moment et ses activités ?"_s, QString(),
                            u"Supprimer"_s, destructive);
}

// Regression: Return in the delete confirmation deleted the moment.
TEST(DialogsTest, ReturnNeverTakesTheDestructiveChoice)
{
    EXPECT_FALSE(answerWithKey(true, Qt::Key_Return));
    EXPECT_FALSE(answerWithKey(true, Qt::Key_Escape));
    // An ordinary question is accepted with Return. Escape refuses in both kinds, so giving up
    // never acts.
    EXPECT_TRUE(answerWithKey(false, Qt::Key_Return));
    EXPECT_FALSE(answerWithKey(false, Qt::Key_Escape));
}

} // namespace

namespace {

// Regression: counts read "1 moments".
TEST_F(EditorWindowTest, CountsFollowThePluralRulesOfTheLanguage)
{
    // One language and number of moments with the three texts expected from them, kept as UTF-16
    // literals so the table needs no QString before the loop.
    struct Case
    {
        const char16_t *language;
        int moments;
        const char16_t *momentText, *activityText, *title;
    };
    // Zero is where the languages differ: French uses the singular, "0 moment", and English the
    // plural, "0 moments". The minutes are 45 for each moment. The [*] is Qt's place for the
    // unsaved mark, and windowTitle() returns it as it was set.
    const Case cases[] = {
        {u"fr", 0, u"0 moment", u"0 activité", u"Sans titre[*] — 0 min · 0 activité"},
        {u"fr", 1, u"1 moment", u"1 activité", u"Sans titre[*] — 45 min · 1 activité"},
        {u"fr", 2, u"2 moments", u"2 activités", u"Sans titre[*] — 90 min · 2 activités"},
        {u"en", 0, u"0 moments", u"0 activities", u"Untitled[*] — 0 min · 0 activities"},
        {u"en", 1, u"1 moment", u"1 activity", u"Untitled[*] — 45 min · 1 activity"},
        {u"en", 2, u"2 moments", u"2 activities", u"Untitled[*] — 90 min · 2 activities"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.language).toStdString() + std::to_string(c.moments));
        // Set before the window opens, because its labels and title are composed in the language
        // in force at that time.
        L10n::Scope language(QString::fromUtf16(c.language));
        // Untitled and unnamed: the title bar says "Sans titre".
        EditorWindow *window = open(test::classScenario(QString(), c.moments));
        EXPECT_EQ(boardHeader(window)->momentsLabel()->text(), QString::fromUtf16(c.momentText));
        EXPECT_EQ(boardHeader(window)->activitiesLabel()->text(),
                  QString::fromUtf16(c.activityText));
        EXPECT_EQ(window->windowTitle(), QString::fromUtf16(c.title));
    }
}

} // namespace

namespace {

// Regression: the title bar's minutes and count stayed as they were at opening until the
// scenario's name changed.
TEST_F(EditorWindowTest, TitleFiguresFollowTheActivities)
{
    L10n::Scope fr(u"fr"_s);
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 1));
    ScenarioBinding &binding = window->state().binding();
    // A copy, so its ids can be used after the edits have replaced the scenario in the binding.
    const Moment moment = *binding.scenario().moment(0);
    const QString activity = moment.activities().at(0).id();
    EXPECT_TRUE(window->windowTitle().endsWith(u"— 45 min · 1 activité"_s));
    binding.apply([&](const Scenario &s) {
        return ScenarioEdits::setActivityField(s, activity, u"duration"_s, 20);
    });
    EXPECT_TRUE(window->windowTitle().endsWith(u"— 20 min · 1 activité"_s));
    binding.apply([&](const Scenario &s) {
        return ScenarioEdits::addActivity(s, MomentAddress(moment.id()), Activity::blank());
    });
    // Only the plural is checked, which leaves the duration of a blank activity open.
    EXPECT_TRUE(window->windowTitle().endsWith(u"activités"_s))
        << window->windowTitle().toStdString();
    // One undo for the added activity and one for the duration. The title has to follow steps back
    // as well as edits.
    binding.undoStack()->undo();
    binding.undoStack()->undo();
    EXPECT_TRUE(window->windowTitle().endsWith(u"— 45 min · 1 activité"_s));
}

// Regression: after "Enregistrer sous…" the title bar still named the old file.
TEST_F(EditorWindowTest, SaveAsMovesTheTitleToTheNewFile)
{
    L10n::Scope fr(u"fr"_s);
    QTemporaryDir dir;
    // Neither the scenario nor the document has a name at this point, which is the case in which
    // the title bar falls back to "Sans titre".
    EditorWindow *window = open(test::classScenario(QString(), 1));
    EXPECT_TRUE(window->windowTitle().startsWith(u"Sans titre[*]"_s));
    // Regression: an untitled window kept "Sans titre" once its title was typed.
    window->state().binding().apply([](const Scenario &s) {
        return ScenarioEdits::setMeta(s, u"name"_s, JSONValue(u"Photosynthèse"_s));
    });
    EXPECT_TRUE(window->windowTitle().startsWith(u"Photosynthèse[*]"_s))
        << window->windowTitle().toStdString();
    // Regression: files were named with their ".json".
    const QString first = dir.filePath(u"Premier.json"_s);
    window->document()->saveAs(first);
    EXPECT_EQ(window->state().file().currentFile(), first);
    // Once there is a file, its name takes precedence over the scenario's own title, which is
    // still "Photosynthèse".
    EXPECT_TRUE(window->windowTitle().startsWith(u"Premier[*]"_s))
        << window->windowTitle().toStdString();
    // Two dots in the name: only the last suffix is dropped, which leaves "Second.v2".
    const QString second = dir.filePath(u"Second.v2.json"_s);
    window->document()->saveAs(second);
    EXPECT_EQ(window->state().file().currentFile(), second);
    EXPECT_TRUE(window->windowTitle().startsWith(u"Second.v2[*]"_s));
}

// Regression: a design downloaded from the site opened in a window named by its record's id.
TEST_F(EditorWindowTest, AWorkingFileIsNamedByTheScenariosTitle)
{
    L10n::Scope fr(u"fr"_s);
    QTemporaryDir dir;
    // The same identity is written into both files, so what differs between the cases is the file
    // name alone.
    const SyncDocumentIdentity identity{QUuid::createUuid(), u"compte"_s};
    struct Case
    {
        QString file;
        QString title;
    };
    // In the first case the file is named exactly by the text of its id, which says nothing to a
    // reader, so the window takes the title of the scenario inside.
    const Case cases[] = {
        {SyncDocumentIdentity::uuidText(identity.id), u"Photosynthèse"_s},
        // A file of the teacher's own that happens to be synced keeps its name.
        {u"Mon plan"_s, u"Mon plan"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString path = dir.filePath(c.file + u".json"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            ScenarioDocument::data(test::classScenario(u"Photosynthèse"_s, 1), identity, false));
        // Closing flushes the buffered bytes; the controller opens the same path next and could
        // otherwise read an incomplete file.
        file.close();
        OpenDocument *document = controller.open(path);
        ASSERT_TRUE(document);
        EditorWindow *window = openWindow(document, {u"lumetra"_s}, {});
        // The dash after the mark makes sure the name ends there; a prefix alone would also accept
        // a longer one.
        EXPECT_TRUE(window->windowTitle().startsWith(c.title + u"[*] —"_s))
            << window->windowTitle().toStdString();
    }
}

} // namespace

namespace {

// Returns the first child whose accessible name is exactly the given one, or null if the list has
// no interface or no such row. The names depend on the language, so callers set it first.
QAccessibleInterface *rowNamed(QAbstractItemView *list, const QString &name)
{
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; view && i < view->childCount(); ++i) {
        QAccessibleInterface *row = view->child(i);
        if (row && row->text(QAccessible::Name) == name)
            return row;
    }
    return nullptr;
}

// Regressions: the rows' accessible action selected a pane row without switching the pane, and
// moment rows had no name.
TEST_F(EditorWindowTest, SidebarRowsActForAssistiveTechnologiesAsForTheMouse)
{
    L10n::Scope fr(u"fr"_s);
    Scenario scenario = test::classScenario(u"Plan"_s, 3);
    QList<Moment> moments = scenario.moments();
    // The third moment gets an empty title, to check that its row still has a name to read out.
    moments[2].fields.insert(u"title"_s, QString());
    scenario.setMoments(moments);
    EditorWindow *window = open(scenario);
    window->show();
    QApplication::processEvents();
    QListWidget *list = window->sidebar()->list();

    QAccessibleInterface *analysis = rowNamed(list, u"Analyse"_s);
    ASSERT_TRUE(analysis && analysis->actionInterface());
    EXPECT_EQ(analysis->role(), QAccessible::ListItem);
    const QStringList actions = analysis->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    // Takes whatever action the row offers first, as an assistive technology would. Selecting the
    // row is not enough: the pane itself has to change.
    analysis->actionInterface()->doAction(actions.first());
    EXPECT_EQ(window->state().navigation().pane(), StudioPane::Analysis);
    EXPECT_TRUE(analysis->state().selected);
    QAccessibleInterface *header = rowNamed(list, u"Moments"_s);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->role(), QAccessible::StaticText);
    // A section header may have no action interface or an empty one; either way there is nothing
    // to press.
    EXPECT_TRUE(!header->actionInterface() || header->actionInterface()->actionNames().isEmpty());

    QListView *momentList = window->sidebar()->momentList();
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(momentList);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->childCount(), 3);
    EXPECT_EQ(view->child(2)->text(QAccessible::Name), u"Sans titre"_s);
    EXPECT_EQ(view->indexOfChild(view->child(1)), 1);
    const QRect second = view->child(1)->rect();
    // rect() and childAt() both use screen coordinates, so the centre of a row has to lead back to
    // that same row.
    EXPECT_EQ(view->childAt(second.center().x(), second.center().y()), view->child(1));

    const QString secondId = window->state().scenario().moments().at(1).id();
    QAccessibleInterface *moment = rowNamed(momentList, u"Moment 2"_s);
    ASSERT_TRUE(moment && moment->actionInterface());
    EXPECT_EQ(moment->role(), QAccessible::Button);
    ASSERT_FALSE(moment->actionInterface()->actionNames().isEmpty());
    moment->actionInterface()->doAction(moment->actionInterface()->actionNames().first());
    // The focus on the moment arrives in a later turn, hence the wait. The pane was left on the
    // analysis above, so ending on the board shows that the action also switched panes.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->state().navigation().focusMoment() == std::optional(secondId); }));
    EXPECT_EQ(window->state().navigation().pane(), StudioPane::Board);

    // The rows follow the list: a renamed moment is read by its new title.
    window->state().binding().apply([&](const Scenario &current) {
        return ScenarioEdits::setMomentField(current, secondId, u"title"_s, u"Synthèse"_s);
    });
    // Read from the interface fetched before the renaming: the name is looked up when asked for
    // and not kept from the first query.
    EXPECT_EQ(moment->text(QAccessible::Name), u"Synthèse"_s);
}

} // namespace

namespace {

// Regression: right-clicking a moment row cleared the highlighted pane.
TEST_F(EditorWindowTest, RightClickingAMomentKeepsThePaneSelected)
{
    L10n::Scope fr(u"fr"_s);
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 2));
    window->show();
    QApplication::processEvents();
    QListWidget *list = window->sidebar()->list();
    window->state().navigation().setPane(StudioPane::Analysis);
    // Reads the selection anew at each call, so the states before and after the click can be
    // compared.
    const auto selectedTexts = [&] {
        QStringList texts;
        for (QListWidgetItem *item : list->selectedItems())
            texts.append(item->text());
        return texts;
    };
    ASSERT_EQ(selectedTexts(), QStringList{u"Analyse"_s});

    QListView *moments = window->sidebar()->momentList();
    const QModelIndex moment = moments->model()->index(0, 0);
    ASSERT_EQ(moment.data().toString(), u"Moment 1"_s);
    int menus = 0;
    // A context menu can hold the code in its own event loop until it is closed. The timer keeps
    // firing inside that loop every 10 ms, counts the popup and closes it, so the test can go on.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            ++menus;
            popup->close();
        }
    });
    closer.start(10);
    const QPoint at = moments->visualRect(moment).center();
    QTest::mousePress(moments->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(moments->viewport(), Qt::RightButton, {}, at);
    // The press and release alone do not guarantee a context menu event, so one is sent by hand at
    // the same point.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, moments->viewport()->mapToGlobal(at));
    QApplication::sendEvent(moments->viewport(), &menuEvent);
    QApplication::processEvents();
    // At least one, because the press may bring up a menu too and raise the count.
    EXPECT_GE(menus, 1);
    EXPECT_EQ(window->state().navigation().pane(), StudioPane::Analysis);
    EXPECT_EQ(selectedTexts(), QStringList{u"Analyse"_s});
    // The current item and the selection are separate states in Qt's item views, and losing either
    // would show.
    EXPECT_EQ(list->currentItem() ? list->currentItem()->text() : QString(), u"Analyse"_s);
}

} // namespace

namespace {

// Regressions: typing a title left one undo step per character, and Ctrl+Z in the field undid
// the field's own text instead of the document's last step.
TEST_F(EditorWindowTest, ATypedTitleIsOneStepAndCtrlZIsTheDocuments)
{
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 1));
    window->show();
    QApplication::processEvents();
    QLineEdit *title = boardHeader(window)->titleField();
    QUndoStack *stack = window->state().binding().undoStack();
    title->setFocus();
    title->end(false);
    // Each key gets its own turn of the event loop, as with a person typing. Four keys must still
    // merge into one step, so the merging cannot rest on their arriving together.
    for (const QChar c : u" B12"_s) {
        QTest::keyClick(title, c.toLatin1());
        QApplication::processEvents();
    }
    EXPECT_EQ(window->state().scenario().name(), u"Plan B12"_s);
    EXPECT_EQ(stack->count(), 1);

    // One key press takes back all four characters in both the scenario and the field. The redo
    // step on the document's stack shows that the field's private undo was not used.
    QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->state().scenario().name(), u"Plan"_s);
    EXPECT_EQ(title->text(), u"Plan"_s);
    EXPECT_TRUE(stack->canRedo());
    QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->state().scenario().name(), u"Plan B12"_s);
    EXPECT_EQ(title->text(), u"Plan B12"_s);
}

// Regression: text set through the accessibility interface reached the field, not the scenario.
TEST_F(EditorWindowTest, TextSetThroughAccessibilityReachesTheScenario)
{
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 1));
    window->show();
    QLineEdit *title = boardHeader(window)->titleField();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(title);
    ASSERT_TRUE(iface);
    // The text is set without any key event, yet it has to count as an edit of the scenario with
    // an undo step of its own.
    iface->setText(QAccessible::Value, u"Séquence dite"_s);
    EXPECT_EQ(window->state().scenario().name(), u"Séquence dite"_s);
    window->state().binding().undoStack()->undo();
    EXPECT_EQ(window->state().scenario().name(), u"Plan"_s);
}

} // namespace

namespace {

// A Markdown field on any pane opens the expanded editor over its window; its help button
// opens the help on the formatting topic and leaves the editor open.
TEST_F(EditorWindowTest, MarkdownFieldsOpenTheEditorWhoseHelpOpensTheFormattingTopic)
{
    QStringList opened;
    EditorWindow::Hooks hooks;
    // Notes the ids instead of opening windows, so the help button can be tested without a help
    // window.
    hooks.openWindow = [&](const QString &id) { opened.append(id); };
    EditorWindow *window = open(test::classScenario(u"Plan"_s, 1), {u"lumetra"_s}, hooks);
    // Owned by the widget of the current pane, which deletes it along with the window. The editor
    // has to find that window from wherever the field sits.
    auto *field = new ExpandableText(u"Consigne"_s, {}, {}, window->detail()->currentWidget());
    field->setText(u"Lire **attentivement**"_s);
    window->show();
    QApplication::processEvents();
    // Expanding is what opens the sheet; it is then found as a child of the window, not of the
    // field.
    field->setExpanded(true);
    QApplication::processEvents();
    auto *sheet = window->findChild<MarkdownEditorSheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->textView()->toPlainText(), u"Lire **attentivement**"_s);
    sheet->helpButton()->click();
    EXPECT_EQ(opened, QStringList{u"help"_s});
    // The topic is left in the shared help service before the window is asked for, which is how
    // the help knows where to open.
    EXPECT_EQ(appServices.help.topic(), HelpTopic::formatting);
    EXPECT_EQ(appServices.help.anchor(), u"mise-en-forme"_s);
    EXPECT_TRUE(sheet->isVisible());
    // Closing the sheet has to reset the field, or it would still count as expanded with no sheet
    // open.
    sheet->doneButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(field->expanded());
}

} // namespace
