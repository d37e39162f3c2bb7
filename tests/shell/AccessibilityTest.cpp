/*
 * Builds the real application with its windows and reads them back through Qt's accessibility
 * interfaces and the keyboard focus. One set of helpers walks the accessible tree below a window
 * and lists interactive elements without a name; another works out the reading order of a board
 * from its geometry, to be compared with the order in which Tab really visits the controls. The
 * tests that build a LumetraApp open a scenario through its controller, let events run before they
 * query it, then close it and flush the deferred deletions while the app object is still alive.
 * Expected texts are French unless a test sets an English L10n::Scope.
 */
#include "board/views/ActivityCard.h"
#include "board/views/MomentCard.h"
#include "board/views/ScenarioBoard.h"
#include "editor/DocumentController.h"
#include "export/views/ExportSheet.h"
#include "model/L10n.h"
#include "richtext/views/ExpandableText.h"
#include "shell/EditorWindow.h"
#include "shell/LumetraApp.h"
#include "style/BrandMark.h"
#include "style/FA.h"
#include "style/GrowingTextEdit.h"
#include "style/IconButton.h"
#include "style/LazyTextField.h"
#include "style/TypeStrip.h"
#include "support/QtPrinting.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Decides by role alone whether an element needs a name. Roles outside the set, such as Graphic or
// StaticText, are passed over by the walk, so a new kind of control has to be added here to be
// checked.
bool interactive(QAccessible::Role role)
{
    // Static, so the set is built once and not for each element of the tree.
    static const QSet<QAccessible::Role> roles{
        QAccessible::Button,         QAccessible::PushButton, QAccessible::CheckBox,
        QAccessible::RadioButton,    QAccessible::ComboBox,   QAccessible::EditableText,
        QAccessible::ListItem,       QAccessible::PageTab,    QAccessible::Slider,
        QAccessible::SpinBox,        QAccessible::Link,       QAccessible::ButtonMenu,
        QAccessible::ButtonDropDown, QAccessible::Grip,       QAccessible::TreeItem,
        QAccessible::Cell,           QAccessible::MenuItem};
    return roles.contains(role);
}

// Identifies an element in a failure message. Items of a view or a menu may have no QObject behind
// them; they print "-" for the class and nothing for the object name, with the role as its enum
// number.
QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    return u"%1 role %2 (%3)"_s
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : u"-"_s)
        .arg(int(iface->role()))
        .arg(object ? object->objectName() : QString());
}

// Every element a screen reader can reach and act on, below `root`, that has no name.
void collectUnnamed(QAccessibleInterface *iface, QStringList &unnamed, int depth = 0)
{
    // The root is depth 0, so levels 0 to 40 are visited; the bound ends the walk even if an
    // interface reports itself among its own descendants. An invalid interface is one whose object
    // is already gone.
    if (!iface || !iface->isValid() || depth > 40)
        return;
    // Returning here skips the children too, so nothing below a hidden element is reported,
    // whatever state the children give.
    if (iface->state().invisible)
        return;
    // Trimmed, so a name made of spaces counts as missing. The walk goes on into the children of a
    // reported element, which lets one run list nested offenders together.
    if (interactive(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty())
        unnamed.append(describe(iface));
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), unnamed, depth + 1);
}

// Returns the unnamed elements as one text, empty when there are none. Comparing it with "" makes
// a failing test print the offenders instead of a bare count.
std::string unnamedIn(QWidget *window)
{
    // Pending show and layout events run first, since the walk relies on the visible state of each
    // element.
    QApplication::processEvents();
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
    return unnamed.join(u"; "_s).toStdString();
}

TEST(AccessibilityTest, EveryInteractiveElementOfEveryWindowHasAName)
{
    LumetraApp app(LaunchOptions::parse({u"lumetra"_s}));
    for (const QString &id :
         {u"welcome"_s, u"settings"_s, u"help"_s, u"license"_s, u"site-account"_s}) {
        // Each window is opened, checked and closed in turn, and the id printed with a failure
        // tells which one it was.
        QWidget *window = app.windows().open(id);
        ASSERT_TRUE(window);
        EXPECT_EQ(unnamedIn(window), "") << id.toStdString();
        app.windows().close(id);
    }
    Scenario scenario = Scenario::blank();
    QList<Moment> moments{Moment::blank(u"M1"_s), Moment::blank(u"M2"_s)};
    scenario.setMoments(moments);
    OpenDocument *document = app.controller().openUntitled(ScenarioDocument(scenario, true, false));
    EditorWindow *editor = app.editorFor(document);
    ASSERT_TRUE(editor);
    EXPECT_EQ(unnamedIn(editor), "") << "editor";
    {
        // The sheet lives on the stack, and the inner scope destroys it before the document and
        // its editor are closed below.
        ExportSheet sheet(scenario, {}, editor);
        sheet.show();
        EXPECT_EQ(unnamedIn(&sheet), "") << "export sheet";
    }
    app.controller().close(document);
    QApplication::processEvents();
    // processEvents leaves deleteLater requests waiting, so they are sent by hand, while the app
    // they may refer to still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

// Regression: the brand mark, the figure icons and the type strip were hidden from assistive
// technologies, and the start and settings windows showed as fillers.
TEST(AccessibilityTest, DrawingsAndWindowsSayWhatTheyAre)
{
    LumetraApp app(LaunchOptions::parse({u"lumetra"_s}));
    for (const QString &id : {u"welcome"_s, u"settings"_s}) {
        QWidget *window = app.windows().open(id);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
        ASSERT_TRUE(iface);
        // A plain QWidget answers with the Filler role, which screen readers tend to skip; these
        // windows have to say Window and carry their title as the name.
        EXPECT_EQ(iface->role(), QAccessible::Window) << id.toStdString();
        EXPECT_EQ(iface->text(QAccessible::Name), window->windowTitle());
    }
    // The mark is found by its type. If the window held none, findChild would give null, the query
    // would give null in turn, and the assertion below would stop the test.
    QAccessibleInterface *mark = QAccessible::queryAccessibleInterface(
        app.windows().window(u"welcome"_s)->findChild<BrandMark *>());
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->role(), QAccessible::Graphic);
    EXPECT_EQ(mark->text(QAccessible::Name), u"Lumetra"_s);
    EXPECT_FALSE(mark->state().invisible);
    // The start window's help items are reachable without opening its menu, and act.
    auto *help = app.windows().window(u"welcome"_s)->findChild<QToolButton *>(u"startHelp"_s);
    ASSERT_TRUE(help);
    QAccessibleInterface *helpButton = QAccessible::queryAccessibleInterface(help);
    EXPECT_EQ(helpButton->role(), QAccessible::ButtonMenu);
    QStringList items;
    QAccessibleInterface *guide = nullptr;
    for (int i = 0; i < helpButton->childCount(); ++i) {
        QAccessibleInterface *item = helpButton->child(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        // child() and indexOfChild() have to agree, because assistive technologies use the index
        // to tell the position of an item in its menu.
        EXPECT_EQ(helpButton->indexOfChild(item), i);
        items.append(item->text(QAccessible::Name));
        // The loop does not stop at the match: every item is checked, and the collected names
        // become the failure message if the guide is missing.
        if (item->text(QAccessible::Name) == u"Aide de Lumetra"_s)
            guide = item;
    }
    ASSERT_TRUE(guide) << items.join(u", "_s).toStdString();
    // The item is pressed through its accessible action while the menu has never been shown, and
    // the help window must then exist in the registry.
    guide->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(app.windows().window(u"help"_s));
    app.windows().close(u"help"_s);
    app.windows().close(u"welcome"_s);
    app.windows().close(u"settings"_s);

    Scenario scenario = Scenario::blank();
    Moment moment = Moment::blank(u"M1"_s);
    Activity read = Activity::blank();
    read.fields.insert(u"type"_s, u"read"_s);
    read.fields.insert(u"duration"_s, 20);
    Activity practice = Activity::blank();
    practice.fields.insert(u"type"_s, u"practice"_s);
    practice.fields.insert(u"duration"_s, 25);
    // A second reading activity placed after the practice one, so that the type occurs twice with
    // another in between. The strip has to merge them: 20 + 15 = 35 minutes of reading, listed
    // first, then 25 of practice.
    Activity more = read;
    more.fields.insert(u"duration"_s, 15);
    moment.setActivities({read, practice, more});
    scenario.setMoments({moment});
    OpenDocument *document = app.controller().openUntitled(ScenarioDocument(scenario, true, false));
    EditorWindow *editor = app.editorFor(document);
    ASSERT_TRUE(editor);
    QApplication::processEvents();

    QStringList figures;
    // The icons share one object name, and findChildren returns them in the order of the widget
    // tree. The list compared below therefore fixes their order as well as their names.
    for (FA *icon : editor->findChildren<FA *>(u"figureIcon"_s)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(icon);
        EXPECT_EQ(iface->role(), QAccessible::Graphic);
        EXPECT_FALSE(iface->state().invisible);
        figures.append(iface->text(QAccessible::Name));
    }
    EXPECT_EQ(figures, (QStringList{u"Durée"_s, u"Moments"_s, u"Activités"_s}));

    auto *strip = editor->findChild<TypeStrip *>();
    ASSERT_TRUE(strip);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(strip);
    EXPECT_EQ(iface->role(), QAccessible::Graphic);
    EXPECT_FALSE(iface->state().invisible);
    EXPECT_EQ(iface->text(QAccessible::Name), u"Types d’apprentissage"_s);
    // Types in their first order, each with its minutes summed.
    EXPECT_EQ(iface->text(QAccessible::Description),
              u"Lire / Regarder / Écouter : 35 min, Pratiquer : 25 min"_s);
    // Without activities the summary is a sentence of its own, not an empty text that would leave
    // the strip undescribed.
    EXPECT_EQ(TypeStrip::accessibleSummary({}), u"Aucune activité"_s);

    app.controller().close(document);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

// L10n::tr takes the French text itself as the key, so a source text that changes by one character
// loses its translation and fails here.
TEST(AccessibilityTest, TheNewNamesHaveTheirEnglish)
{
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(L10n::tr(u"Titre du scénario"_s), u"Scenario title"_s);
    EXPECT_EQ(L10n::tr(u"Séparation de la barre latérale"_s), u"Sidebar divider"_s);
    // The summary keeps the order it is given, practice before read, and a fractional 7.5 keeps
    // its decimal.
    EXPECT_EQ(TypeStrip::accessibleSummary({{u"practice"_s, 25}, {u"read"_s, 7.5}}),
              u"Practise: 25 min, Read / Watch / Listen: 7.5 min"_s);
}

} // namespace

namespace {

// The card a board control belongs to, and its number there: moments and activities counted
// from 1, the add-moment tile after every moment.
struct Place
{
    // Index in momentCards(), or the number of cards for a control outside all of them, which
    // sorts it last.
    int moment = 0;
    // The widget whose coordinates the control is measured in. Two places with the same moment
    // share the same box, so their positions can be compared.
    QWidget *box = nullptr;
};

// Finds the moment card that contains the control. With three cards, a control in the second gives
// {1, that card}, and the add-moment tile gives {3, canvas}. isAncestorOf is false for the widget
// itself, so a card passed as the control counts as outside.
Place placeOf(ScenarioBoard *board, QWidget *control)
{
    const QList<MomentCard *> moments = board->momentCards();
    for (int i = 0; i < moments.size(); ++i) {
        if (moments.at(i)->isAncestorOf(control))
            return {i, moments.at(i)};
    }
    return {int(moments.size()), board->canvas()};
}

// Reading order: moment by moment; inside one, controls on one line (a few points apart at
// most) left to right, else top to bottom.
bool readsBefore(ScenarioBoard *board, QWidget *a, QWidget *b)
{
    const Place pa = placeOf(board, a), pb = placeOf(board, b);
    // The card index settles it first, so a control low in one column still reads before one at
    // the top of the next.
    if (pa.moment != pb.moment)
        return pa.moment < pb.moment;
    const QRect ra(a->mapTo(pa.box, QPoint(0, 0)), a->size());
    const QRect rb(b->mapTo(pa.box, QPoint(0, 0)), b->size());
    // QRect::bottom() is top + height - 1. A control at top 10 with height 20 has bottom 29: a
    // neighbour at top 34 is on its line (34 < 35) and the left edge decides, while one at top 35
    // is not (35 < 35 fails) and the top edge decides.
    const bool sideBySide = ra.top() < rb.bottom() + 6 && rb.top() < ra.bottom() + 6;
    return sideBySide ? ra.left() < rb.left() : ra.top() < rb.top();
}

// Tab (or Shift+Tab) from the focused widget until the focus leaves the board, listing the
// board's controls on the way; a title being edited counts as its field.
QList<QWidget *> walk(ScenarioBoard *board, Qt::Key key)
{
    QList<QWidget *> visited;
    // The bound ends the test if the focus never leaves the board.
    for (int i = 0; i < 300; ++i) {
        QWidget *from = QApplication::focusWidget();
        if (!from)
            break;
        QTest::keyClick(from, key);
        // A title reached by Tab hands the focus to its editor in a later turn.
        QTest::qWait(5);
        // Waits up to 20 times 10 ms for the focus to leave the previous widget and not to rest on
        // a LazyTextField, which is only a stop on the way to its editor. If the focus never
        // moves, the walk goes on and records the same control again, which shows up in the
        // comparison.
        for (int wait = 0; wait < 20; ++wait) {
            QWidget *focused = QApplication::focusWidget();
            if (focused && focused != from && !qobject_cast<LazyTextField *>(focused))
                break;
            QTest::qWait(10);
        }
        // The editor inside a title is replaced by the field that holds it, because the expected
        // list is gathered while no title is being edited.
        QWidget *now = QApplication::focusWidget();
        if (now && qobject_cast<LazyTextField *>(now->parentWidget()))
            now = now->parentWidget();
        // Outside the board the walk goes on as long as nothing was visited, which covers controls
        // between the scenario title and the board. After the first visit, leaving the board ends
        // it.
        if (!now || !board->canvas()->isAncestorOf(now)) {
            if (!visited.isEmpty())
                break;
            continue;
        }
        visited.append(now);
    }
    return visited;
}

// Class and object name of each control, so that a wrong order can be read in the failure output;
// pointers alone would say nothing.
std::string names(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (QWidget *w : widgets)
        out.append(QString::fromLatin1(w->metaObject()->className()) + u':' + w->objectName());
    return out.join(u", "_s).toStdString();
}

// Regression: Tab went from the first moment's title to the sidebar and never reached a moment's
// menu or any control of an activity card.
TEST(AccessibilityTest, TabWalksEveryControlOfTheBoardInReadingOrder)
{
    LumetraApp app(LaunchOptions::parse({u"lumetra"_s}));
    Scenario scenario = Scenario::blank();
    QList<Moment> moments;
    for (int m = 0; m < 3; ++m) {
        Moment moment = Moment::blank(u"M%1"_s.arg(m + 1));
        QList<Activity> activities;
        // 2 - m gives the three moments two, one and no activities, so a moment without any card
        // is walked too.
        for (int a = 0; a < 2 - m; ++a) {
            Activity activity = Activity::blank();
            activity.fields.insert(u"title"_s, u"A%1.%2"_s.arg(m + 1).arg(a + 1));
            // Only the activity of the second moment has a tools list, so cards with and without
            // one are both on the board.
            if (m == 1)
                activity.fields.insert(u"tools"_s, JSONValue::parse(R"(["x"])"));
            activities.append(activity);
        }
        moment.setActivities(activities);
        moments.append(moment);
    }
    scenario.setMoments(moments);
    OpenDocument *document = app.controller().openUntitled(ScenarioDocument(scenario, true, false));
    EditorWindow *editor = app.editorFor(document);
    ASSERT_TRUE(editor);
    // Key events follow the focus widget, and there is one only while a window of the application
    // is active.
    editor->activateWindow();
    // The window lets go of the focus it was shown with a moment after it appears.
    QTest::qWait(EditorWindow::focusReleaseDelayMs * 2);
    auto *board = editor->findChild<ScenarioBoard *>();
    ASSERT_TRUE(board);
    ASSERT_EQ(board->layoutName(), u"columns"_s);

    QList<QWidget *> expected;
    // Gathers what Tab should reach: visible, enabled, and with the TabFocus bit in its policy.
    // StrongFocus contains that bit; ClickFocus does not.
    for (QWidget *w : board->canvas()->findChildren<QWidget *>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            expected.append(w);
    }
    std::sort(expected.begin(), expected.end(),
              [board](QWidget *a, QWidget *b) { return readsBefore(board, a, b); });
    // A floor on the count, because a board that was barely built would give two short lists that
    // match without proving much.
    ASSERT_GT(expected.size(), 40);

    // From the scenario title into the board and through it.
    QWidget *title = nullptr;
    for (QWidget *w : editor->findChildren<QWidget *>()) {
        if (w->accessibleName() == L10n::tr(u"Titre du scénario"_s) && w->isVisible())
            title = w;
    }
    ASSERT_TRUE(title);
    title->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QList<QWidget *> forward = walk(board, Qt::Key_Tab);
    // The names go first for a readable difference. The pointers then settle it, since controls on
    // two cards can have the same class and object name.
    EXPECT_EQ(names(forward), names(expected));
    EXPECT_EQ(forward, expected);

    // And back from the add-moment tile.
    board->addMomentCard()->setFocus(Qt::TabFocusReason);
    // walk() lists only what is reached after the first key press. The tile it starts from is
    // therefore put in front by hand, and the reversed list ends with it, as the expected one
    // does.
    QList<QWidget *> backward = walk(board, Qt::Key_Backtab);
    backward.prepend(board->addMomentCard());
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected);

    // Each field says which activity and moment it is in, the AIAS chip its level.
    auto *card = board->momentCards().at(0)->activityCards().at(1);
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(card->titleField());
    EXPECT_EQ(field->text(QAccessible::Name), L10n::tr(u"Titre de l’activité"_s));
    EXPECT_EQ(field->text(QAccessible::Description), u"Activité 2 du moment 1"_s);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(card->actionsButton())->text(QAccessible::Name),
              u"Actions de l’activité 2 du moment 1"_s);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(card->aiasChip())->text(QAccessible::Name),
              u"AIAS : À définir"_s);
    // Regression: the text fields were named after the field alone, the same on every card.
    const struct
    {
        ExpandableText *field;
        QString name;
    } texts[] = {{card->description(), u"Description de l’activité · Activité 2 du moment 1"_s},
                 {card->instructions(), u"Consignes pour les élèves · Activité 2 du moment 1"_s}};
    for (const auto &[text, name] : texts) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(text->content())->text(QAccessible::Name),
                  name);
        // The content carries its position in its name; the expand button carries it in its
        // description.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(text->expandButton())
                      ->text(QAccessible::Description),
                  u"Activité 2 du moment 1"_s);
    }
    // Activating the field creates its inline editor, a separate widget with an accessible name of
    // its own, which has to include the position that the field gives in its description.
    card->titleField()->activate();
    QApplication::processEvents();
    ASSERT_TRUE(card->titleField()->editor());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(card->titleField()->editor())
                  ->text(QAccessible::Name),
              u"Titre de l’activité 2 du moment 1"_s);

    app.controller().close(document);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
