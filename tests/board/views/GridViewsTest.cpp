/*
 * Drives the board's grid layout through its widgets and checks two things after each action: what
 * the scenario now holds and what the rows show. Most tests start from a board of three moments,
 * act by key, click, drag, menu entry or an edit sent through the binding, call settle() so posted
 * work is done, then compare. Rows and blocks are looked up by moment id, and a pointer kept
 * across an edit shows that the same widget followed its record. The count from steps() tells how
 * many separate edits were recorded. A few tests at the end and in the middle need no board and
 * build a table, buttons or a header alone.
 */
#include "board/BoardChoices.h"
#include "board/views/GridCells.h"
#include "board/views/GridRows.h"
#include "board/views/ScenarioBoard.h"
#include "board/views/ScenarioGrid.h"
#include "editor/EditorNavigation.h"
#include "editor/OpenDocument.h"
#include "editor/ScenarioBinding.h"
#include "editor/ScenarioRules.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "richtext/FormulaImages.h"
#include "style/GrowingTextEdit.h"
#include "style/LazyTextField.h"
#include "style/StudioStyle.h"
#include "support/QtPrinting.h"
#include "support/board/views/BoardFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

// Compares the data as a string, so an entry without data reads as an empty string; searching for
// an empty id would find the first such entry. The menu's own actions are searched, not those of
// submenus. Callers use the result at once, so the entry has to exist.
QAction *actionWithData(QMenu *menu, const QString &data)
{
    for (QAction *action : menu->actions()) {
        if (action->data().toString() == data)
            return action;
    }
    return nullptr;
}

// Matches the whole visible text, ellipsis included, which is why callers pass it through the same
// translation as the menu.
QAction *actionWithText(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Looks rows up again at every call, by moment id and position, so a test can hold an old pointer
// and compare it with the widget now found at a place.
class GridViewsTest : public BoardFixture
{
protected:
    // A text field growing reaches the grid's layout through a few posted layout requests.
    explicit GridViewsTest(const char *json = threeMoments)
        : BoardFixture(json, 6)
    {
    }

    // The layout is chosen before the board is shown, so tests begin on the grid without going
    // through the cards.
    void SetUp() override
    {
        navigation.setBoardLayout(u"grid"_s);
        showBoard(1700, true);
    }

    // Asked of the board each time, because it is null while the cards are shown and a change of
    // layout builds new views.
    ScenarioGrid *grid() const { return board->grid(); }
    // Gives null for an unknown moment and for an index out of range. The index counts the rows
    // built so far, so it equals the activity's position only while no placeholder stands in for
    // an earlier row.
    GridActivityRow *row(const QString &moment, int index) const
    {
        GridMomentBlock *block = grid()->block(moment);
        return block ? block->activityRows().value(index) : nullptr;
    }
    // Reads the stored value and not the displayed text. Both positions must exist, since the
    // activity found is dereferenced.
    JSONValue field(qsizetype moment, qsizetype activity, const QString &key) const
    {
        return scenario().activity(moment, activity)->fields.value(key);
    }

    // Starts editing a text cell and returns its text field.
    GrowingTextEdit *edit(GridTextCell *cell)
    {
        EXPECT_TRUE(cell->field()->activate());
        settle();
        GrowingTextEdit *editor = cell->field()->editor();
        // A fatal assertion cannot be used here, as it returns without a value; hence the null
        // check below and the ASSERT_TRUE in callers that go on to use the editor.
        EXPECT_TRUE(editor);
        if (editor)
            editor->setFocus();
        return editor;
    }

    // Keeps the scenario's order, so comparing the list checks a move as well as an addition or a
    // removal.
    QStringList activityIds(qsizetype moment) const
    {
        QStringList ids;
        for (const Activity &activity : scenario().moment(moment)->activities())
            ids.append(activity.id());
        return ids;
    }
};

} // namespace

TEST_F(GridViewsTest, TheGridReplacesTheCardsAndShowsEveryMoment)
{
    ASSERT_TRUE(grid());
    EXPECT_TRUE(board->gridScroll()->isVisible());
    EXPECT_TRUE(board->momentCards().isEmpty());
    ASSERT_EQ(grid()->blocks().size(), 3);
    EXPECT_EQ(grid()->block(u"M1"_s)->momentRow()->handle()->text(), u"MOMENT 1"_s);
    EXPECT_EQ(grid()->block(u"M1"_s)->momentRow()->titleField()->text(), u"Accueil"_s);
    // The sum of the moment's activities: the first one shows 15 below, and the second adds 10.
    EXPECT_EQ(grid()->block(u"M1"_s)->momentRow()->durationLabel()->text(), u"— 25 min"_s);
    EXPECT_EQ(grid()->block(u"M1"_s)->momentRow()->objectName(), u"grid-moment-M1"_s);
    // A moment without activities: its row, then its add button.
    EXPECT_TRUE(grid()->block(u"M3"_s)->activityRows().isEmpty());
    EXPECT_EQ(grid()->block(u"M3"_s)->addActivityButton()->accessibleName(),
              L10n::fmt(u"Ajouter une activité au moment %lld"_s, 3));
    EXPECT_EQ(row(u"M1"_s, 1)->handle()->text(), u"2"_s);
    EXPECT_EQ(row(u"M1"_s, 0)->titleCell()->text(), u"Lire le texte"_s);
    EXPECT_EQ(row(u"M1"_s, 0)->durationField()->text(), u"15"_s);
    EXPECT_EQ(row(u"M1"_s, 0)->typePicker()->text(),
              Pedagogy::label(u"read"_s, Pedagogy::current().type));

    // Back to the cards and to the grid again: each layout builds its own views.
    navigation.setBoardLayout(u"columns"_s);
    settle();
    EXPECT_FALSE(grid());
    EXPECT_EQ(board->momentCards().size(), 3);
    EXPECT_TRUE(board->motion().frames().empty());
    navigation.setBoardLayout(u"grid"_s);
    settle();
    ASSERT_TRUE(grid());
    EXPECT_EQ(grid()->blocks().size(), 3);
    // The layout belongs to the navigation and not to the scenario, so switching back and forth
    // records no edit.
    EXPECT_EQ(steps(), 0);
}

// Checks that header and rows share the same column edges, and how spare width is shared out, with
// and without the two detail columns.
TEST_F(GridViewsTest, ColumnWidthsAtSeveralWindowWidths)
{
    struct Case
    {
        int window;
        bool hideDetails;
        int gridWidth;
        int title;
        bool scrolls;
    };
    // The grid takes the window's width less 56, but never less than its minimum: 1628 with
    // details, 1248 without. So 1000 gives 944, which is too small, and the grid scrolls at its
    // minimum. Without details the title column takes the spare width: 1556 gives 1500, and 170 +
    // (1500 - 1248) = 422. With details other columns take their share first: at 1700 the title is
    // still 170, at 2000 it has gained 70.
    const Case cases[] = {
        {1000, false, 1628, 170, true},  {1000, true, 1248, 170, true},
        {1304, true, 1248, 170, false},  {1556, true, 1500, 422, false},
        {1756, false, 1700, 170, false}, {2056, false, 2000, 240, false},
    };
    binding.replace(parse(R"({"sessions":[{"id":"M","activities":[
        {"id":"a","title":"un"},{"id":"b","title":"deux"}]}]})"));
    // What the scroll area around the board takes of the window.
    const int around = scroll.width() - board->width();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        binding.apply([&](const Scenario &s) {
            Scenario next = s;
            // The compact form is stored as a field of the scenario, so it is switched by an edit
            // like any other and not by a call on the grid.
            next.fields.insert(u"intentionsCollapsed"_s, c.hideDetails);
            return next;
        });
        scroll.resize(c.window + around, 900);
        settle();
        EXPECT_EQ(board->width(), c.window);
        EXPECT_EQ(board->viewport(), c.window);
        EXPECT_EQ(grid()->width(), c.gridWidth);
        EXPECT_EQ(grid()->columns().hideDetails, c.hideDetails);

        const QStringList titles = grid()->header()->titles();
        EXPECT_EQ(titles.size(), c.hideDetails ? 11 : 13);
        EXPECT_EQ(titles.contains(L10n::tr(u"Description"_s).toUpper()), !c.hideDetails);
        // The same index in both forms, because the two columns dropped in the compact form come
        // after this one.
        EXPECT_EQ(titles.at(6), L10n::tr(u"Sync"_s).toUpper());
        const QList<int> edges = grid()->header()->cellEdges();
        // Edges are the borders between columns, so column 1, the title, lies between edges 1 and
        // 2, and the last edge is the full width of the grid.
        EXPECT_EQ(edges.at(2) - edges.at(1), c.title);
        EXPECT_EQ(edges.last(), c.gridWidth);

        for (GridActivityRow *activity : grid()->block(u"M"_s)->activityRows()) {
            EXPECT_EQ(activity->cellEdges(), edges);
            EXPECT_EQ(activity->width(), c.gridWidth);
            // Visibility is asked relative to the row, so the answer does not depend on whether
            // the row itself is scrolled into view.
            EXPECT_EQ(activity->descriptionCell()->isVisibleTo(activity), !c.hideDetails);
            EXPECT_EQ(activity->instructionsCell()->isVisibleTo(activity), !c.hideDetails);
            // The actions follow the AIAS cell, or the instructions.
            const QWidget *before = c.hideDetails
                                        ? static_cast<QWidget *>(activity->aiasPicker())
                                        : static_cast<QWidget *>(activity->instructionsCell());
            EXPECT_GT(activity->actionButtons().at(0)->x(), before->geometry().right());
            // The second edge from the end is where the last column, the actions, begins; the cell
            // before it must not reach into it.
            EXPECT_LE(before->geometry().right(), edges.at(edges.size() - 2));
        }
        // A scroll bar whose maximum is 0 has nowhere to go, so this tells whether the grid is
        // wider than its viewport.
        EXPECT_EQ(board->gridScroll()->horizontalScrollBar()->maximum() > 0, c.scrolls);
    }
}

// Compares counts of rebuilds before and after a change. The starting counts are read first
// because showing the board already built the rows, and the unchanged pointer shows that a rebuild
// refreshes the same widget.
TEST_F(GridViewsTest, ResizingRebuildsTheActivityRowsOnly)
{
    GridMomentRow *momentRow = grid()->block(u"M1"_s)->momentRow();
    GridActivityRow *activity = row(u"M1"_s, 0);
    const int moments = momentRow->rebuilds();
    const int activities = activity->rebuilds();
    scroll.resize(2100, 900);
    settle();
    EXPECT_EQ(momentRow->rebuilds(), moments);
    // Exactly one more: a resize that went through several layout passes must still rebuild the
    // row once. The moment row does not depend on the column widths and stays as it was.
    EXPECT_EQ(activity->rebuilds(), activities + 1);
    EXPECT_EQ(row(u"M1"_s, 0), activity);

    // Editing one activity's title rebuilds its row, nothing else.
    const int other = row(u"M1"_s, 1)->rebuilds();
    binding.apply([](const Scenario &s) {
        return ScenarioEdits::setActivityField(s, {{0, u"M1"_s}, 0, u"A1"_s}, u"title"_s,
                                               u"Lire"_s);
    });
    settle();
    // Two above the starting count: one for the resize and one for the title.
    EXPECT_EQ(activity->rebuilds(), activities + 2);
    EXPECT_EQ(row(u"M1"_s, 1)->rebuilds(), other);
    EXPECT_EQ(momentRow->rebuilds(), moments);

    // The compact form changes every key.
    binding.apply([](const Scenario &s) {
        Scenario next = s;
        next.fields.insert(u"intentionsCollapsed"_s, true);
        return next;
    });
    settle();
    EXPECT_EQ(momentRow->rebuilds(), moments + 1);
    // This count was read after the resize, so one more is the compact form alone; the moment row
    // had not been rebuilt until now either.
    EXPECT_EQ(row(u"M1"_s, 1)->rebuilds(), other + 1);
}

TEST_F(GridViewsTest, TypingInCellsWritesThroughTheBindingAndKeepsTheCaret)
{
    GridActivityRow *second = row(u"M1"_s, 1);
    GrowingTextEdit *editor = edit(second->titleCell());
    ASSERT_TRUE(editor);
    // The caret goes to the end first, so the typed words extend the existing title.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, u" ouvertes"_s);
    settle();
    EXPECT_EQ(field(0, 1, u"title"_s), JSONValue(u"Questions ouvertes"_s));
    // Nine key presses make a single step, since keys typed in one burst are merged.
    EXPECT_EQ(steps(), 1);

    // Another edit shifts the activities while the cell is edited: the row follows its id.
    binding.endTypingBurst();
    // The burst has been closed, so this edit stands apart from the typing. It puts a new activity
    // first, which moves A2 from index 1 to index 2 while its title is still being edited.
    binding.apply([](const Scenario &s) {
        Scenario next = s;
        next.setMoment(*parse(R"({"sessions":[{"id":"M1","title":"Accueil","activities":[
            {"id":"NEW","title":"Inséré"},
            {"id":"A1","title":"Lire le texte","type":"read","duration":15},
            {"id":"A2","title":"Questions ouvertes","type":"discuss","duration":10}]}]})")
                            .moment(0),
                       0);
        return next;
    });
    settle();
    // Same widget, new position: rows are matched to activities by id. Matching by position would
    // hand this editor to another activity.
    EXPECT_EQ(row(u"M1"_s, 2), second);
    EXPECT_EQ(second->titleCell()->field()->editor(), editor);
    EXPECT_TRUE(editor->hasFocus());
    // The length of "Questions ouvertes", 9 + 1 + 8: the caret is still at the end, where the
    // typing left it.
    EXPECT_EQ(editor->textCursor().position(), 18);
    QTest::keyClicks(editor, u" ?"_s);
    settle();
    // The text lands at the activity's new index 2. A row still writing to index 1 would have
    // changed A1.
    EXPECT_EQ(field(0, 2, u"title"_s), JSONValue(u"Questions ouvertes ?"_s));
    EXPECT_EQ(field(0, 0, u"title"_s), JSONValue(u"Inséré"_s));
    EXPECT_EQ(second->handle()->text(), u"3"_s);

    // Leaving the cell keeps what was typed; the tooltip is the text, or the label when empty.
    second->durationField()->setFocus();
    settle();
    EXPECT_FALSE(second->titleCell()->field()->editing());
    EXPECT_EQ(second->titleCell()->text(), u"Questions ouvertes ?"_s);
    EXPECT_EQ(second->titleCell()->toolTip(), u"Questions ouvertes ?"_s);
    GridTextCell *description = second->descriptionCell();
    EXPECT_EQ(description->field()->placeholder(), L10n::tr(u"Description de l’activité"_s));
    EXPECT_EQ(description->toolTip(), L10n::tr(u"Description de l’activité"_s).toHtmlEscaped());
    QTest::keyClicks(edit(description), u"<b>"_s);
    settle();
    EXPECT_EQ(field(0, 2, u"description"_s), JSONValue(u"<b>"_s));
    // Qt shows a tooltip as rich text when it looks like markup, so typed text has to be escaped
    // to appear as it was typed.
    EXPECT_EQ(description->toolTip(), u"&lt;b&gt;"_s);
    // While edited a text cell grows, up to eight lines, and its row with it; then both shrink.
    const int resting = second->height();
    // Twelve more lines below the first make thirteen, well past the limit of eight, so the growth
    // must stop before the text does.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(description->field()->editor(), Qt::Key_Return);
        QTest::keyClicks(description->field()->editor(), u"ligne"_s);
    }
    const int lineHeight = QFontMetrics(description->field()->font()).lineSpacing();
    // The growth arrives through posted layout requests, so the height is waited for and not read
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->height() >= resting + 6 * lineHeight; }));
    settle();
    // Measured after settling, so that a row still growing past the limit would be caught. The 20
    // pixels leave room for the editor's surroundings.
    EXPECT_LE(second->height(), resting + 8 * lineHeight + 20);
    EXPECT_GE(description->height(), description->field()->editor()->height());
    second->durationField()->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->height() == resting; }));

    // An activity without a title shows the placeholder; typing writes a string.
    GridActivityRow *inserted = row(u"M1"_s, 0);
    binding.apply([](const Scenario &s) {
        Scenario next = s;
        Activity activity = *s.activity(0, 0);
        // Removes the key itself instead of emptying the value, so the cell must cope with a title
        // that is absent.
        activity.fields.remove(u"title"_s);
        next.setActivity(activity, 0, 0);
        return next;
    });
    settle();
    EXPECT_EQ(inserted->titleCell()->text(), QString());
    EXPECT_EQ(inserted->titleCell()->field()->placeholder(), L10n::tr(u"Titre de l’activité"_s));
    QTest::keyClicks(edit(inserted->titleCell()), u"x"_s);
    settle();
    EXPECT_EQ(field(0, 0, u"title"_s), JSONValue(u"x"_s));
}

// A text cell at rest draws its formulas typeset, once their images are ready; the title stays
// plain text.
TEST_F(GridViewsTest, TextCellsAtRestShowFormulasTypeset)
{
    // Answers every request with a plain magenta image, a colour the test can look for in what the
    // cell paints. It also counts the requests and keeps the last one.
    struct Solid : FormulaTypesetter
    {
        void typeset(const FormulaImageKey &key, Done done) override
        {
            ++asked;
            last = key;
            // The size is in device pixels and the ratio is set afterwards, so the image always
            // draws as 24 by 12: at a ratio of 2 it holds 48 by 24 pixels.
            QImage image(QSize(24, 12) * key.devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(key.devicePixelRatio);
            image.fill(QColor(255, 0, 255));
            // The image is handed over on a later turn of the event loop, so the cell first paints
            // without it and must repaint once it is ready. Callback and image are captured by
            // copy because this call has returned by then.
            QTimer::singleShot(0, [done, image] { done({image, 2}); });
        }
        int asked = 0;
        FormulaImageKey last;
    };
    auto owned = std::make_unique<Solid>();
    // Ownership goes to the formulas just below; this pointer remains to read the count and the
    // last request.
    Solid *solid = owned.get();
    // Installed before any formula is written, so the requests those texts cause are answered and
    // counted here.
    formulas.setTypesetter(std::move(owned));

    // Title and description get the same text, so a difference between the two cells comes from
    // the cells and not from the formula.
    for (const QString &key : {u"title"_s, u"description"_s})
        binding.apply([&](const Scenario &s) {
            return ScenarioEdits::setActivityField(s, {{0, u"M1"_s}, 0, u"A1"_s}, key,
                                                   u"Énergie $E = mc^2$ au repos"_s);
        });
    settle();
    // Looks for one pixel of exactly this colour, so neither the place of the formula nor the
    // blending at its edges matters.
    const auto magenta = [](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 255))
                    return true;
        return false;
    };
    GridActivityRow *activity = row(u"M1"_s, 0);
    ASSERT_NE(activity, nullptr);
    LazyTextField *description = activity->descriptionCell()->field();
    // Each attempt paints the cell again with grab(), until the image delivered later shows up or
    // five seconds have passed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return magenta(description->grab().toImage()); }, 5000));
    // The request carries the formula without its dollar signs.
    EXPECT_EQ(solid->last.source, u"E = mc^2"_s);
    EXPECT_EQ(solid->asked, 1) << "the title does not ask for it";
    EXPECT_FALSE(magenta(activity->findChildren<GridTextCell *>().first()->grab().toImage()));
}

// Separates showing from typing: a stored duration out of the ordinary is displayed without being
// corrected, while a typed one is brought into range before it is stored.
TEST_F(GridViewsTest, DurationsAreClampedOnlyWhenTyped)
{
    binding.replace(parse(R"({"sessions":[{"id":"M","activities":[
        {"id":"a","duration":0.5},{"id":"b","duration":"x"},{"id":"c"}]}]})"));
    // Replacing the scenario is itself recorded, so the stack is emptied to let the count below
    // start from zero.
    binding.undoStack()->clear();
    settle();
    // Values from elsewhere are shown as they are and never written back.
    EXPECT_EQ(row(u"M"_s, 0)->durationField()->text(), L10n::locale().toString(0.5));
    EXPECT_EQ(row(u"M"_s, 1)->durationField()->text(), u"0"_s);
    EXPECT_EQ(row(u"M"_s, 2)->durationField()->text(), u"10"_s);
    // 0.5 is counted as it stands, the text value as 0 and the missing one as 10, which makes
    // 10.5.
    EXPECT_EQ(grid()->block(u"M"_s)->momentRow()->durationLabel()->text(),
              u"— "_s + L10n::locale().toString(10.5) + u" min"_s);
    EXPECT_EQ(steps(), 0);
    // The 10 shown for a missing duration is a display default; writing it back would mark the
    // scenario as changed just by looking at it.
    EXPECT_FALSE(scenario().activity(0, 2)->fields.contains(u"duration"_s));

    struct Case
    {
        QString typed;
        double stored;
    };
    // Typed values are held between 1 and 100000. The fraction is written with the locale's own
    // decimal separator, as a user would type it.
    const Case cases[] = {{u"0"_s, 1},
                          {u"-3"_s, 1},
                          {u"250000"_s, 100000},
                          {QLocale().toString(7.5), 7.5},
                          {u"45"_s, 45}};
    QLineEdit *duration = row(u"M"_s, 0)->durationField();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        duration->setFocus();
        // The selected text is replaced by the typing; otherwise the digits would be added to the
        // value before.
        duration->selectAll();
        QTest::keyClicks(duration, c.typed);
        settle();
        EXPECT_EQ(field(0, 0, u"duration"_s), JSONValue(c.stored));
    }
    // Text that is no number writes nothing; leaving shows the stored value.
    duration->selectAll();
    QTest::keyClicks(duration, u"abc"_s);
    // Still the 45 of the last case, as the letters were refused.
    EXPECT_EQ(field(0, 0, u"duration"_s), JSONValue(45.0));
    // Moving the focus to another row ends the editing, and the field then drops the refused text
    // for the stored value.
    row(u"M"_s, 1)->durationField()->setFocus();
    settle();
    EXPECT_EQ(duration->text(), u"45"_s);
}

// Regression: a duration of four digits or more lost its first digit in its field.
TEST_F(GridViewsTest, DurationsShowWholeUpToTheLargestAccepted)
{
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        // The language holds until the end of this pass of the loop and is then put back.
        L10n::Scope scope(language);
        // Records new to the view, so that it formats them in this language.
        binding.replace(longDurations(language));
        settle();
        int narrowest = 0;
        for (int i = 0; i < 4; ++i) {
            QLineEdit *duration = row(u"M"_s, i)->durationField();
            SCOPED_TRACE(language.toStdString() + ' ' + duration->text().toStdString());
            const QMargins margins = duration->textMargins();
            const int room = duration->width() - margins.left() - margins.right() - 4;
            // The text has to fit in the room left inside the field: a QLineEdit with too long a
            // text scrolls it, and a digit goes out of sight.
            EXPECT_LE(QFontMetrics(duration->font()).horizontalAdvance(duration->text()), room);
            EXPECT_GE(duration->width(), 38);
            // The first row's width is the reference; the others may be wider for their longer
            // numbers but never narrower.
            if (i == 0)
                narrowest = duration->width();
            else
                EXPECT_GE(duration->width(), narrowest);
            // Its unit stays inside the duration column.
            const QList<int> edges = grid()->columns().pixelEdges();
            // right() is the last pixel inside the field, so 1 more is its outer edge; then come a
            // gap of 3 and the width of the unit's text. The duration is column 3, which ends at
            // edge 4, and 4 pixels must stay free before it.
            const int unitRight =
                duration->geometry().right() + 1 + 3 +
                QFontMetrics(StudioStyle::font(11)).horizontalAdvance(L10n::tr(u"min"_s));
            EXPECT_LE(unitRight, edges.at(4) - 4);
        }
    }
}

// Covers both directions of a picker: the stored id turned into a label, and the chosen entry
// turned back into an id. Menu entries are triggered directly, without opening the menu.
TEST_F(GridViewsTest, PickersShowLabelsAndWriteIds)
{
    // One activity with three particular values: a type missing from the list, an empty group mode
    // and an AIAS level already set.
    binding.replace(parse(R"({"sessions":[{"id":"M","activities":[
        {"id":"a","type":"dance","groupMode":"","aias":{"status":"specified","level":4}}]}]})"));
    settle();
    GridActivityRow *activity = row(u"M"_s, 0);
    // An id missing from the list shows as itself; an empty one shows nothing.
    EXPECT_EQ(activity->typePicker()->text(), u"dance"_s);
    GridPicker *group = activity->modePicker(u"groupMode"_s);
    EXPECT_EQ(group->text(), QString());
    EXPECT_EQ(group->toolTip(), L10n::fmt(u"%@ : %@"_s, L10n::tr(u"Groupe"_s), QString()));
    EXPECT_EQ(activity->modePicker(u"locationMode"_s)->title(), L10n::tr(u"Lieu"_s));
    EXPECT_EQ(activity->modePicker(u"syncMode"_s)->title(), L10n::tr(u"Rythme"_s));

    // Every learning type shows its own icon in the menu, none marked for an unknown id.
    QMenu *types = activity->typePicker()->menu();
    int items = 0;
    for (QAction *action : types->actions()) {
        // Entries that cannot be checked, such as separators, are no choices and must not be
        // counted.
        if (!action->isCheckable())
            continue;
        ++items;
        const QString id = action->data().toString();
        // An id with no symbol of its own falls back to the circle.
        EXPECT_EQ(action->property("iconName").toString(),
                  StudioStyle::symbols().contains(id) ? id : u"circle"_s);
        EXPECT_FALSE(action->isChecked());
    }
    EXPECT_EQ(items, boardChoices(u"type"_s).size());
    EXPECT_EQ(GridPicker::iconName(u"no-such-icon"_s), u"circle"_s);
    actionWithData(types, u"practice"_s)->trigger();
    settle();
    EXPECT_EQ(field(0, 0, u"type"_s), JSONValue(u"practice"_s));
    // The menu is asked for again, since the one held above was fetched before the edit.
    EXPECT_TRUE(actionWithData(activity->typePicker()->menu(), u"practice"_s)->isChecked());

    actionWithData(group->menu(), u"individual"_s)->trigger();
    settle();
    EXPECT_EQ(field(0, 0, u"groupMode"_s), JSONValue(u"individual"_s));
    EXPECT_EQ(group->text(), Pedagogy::label(u"individual"_s, Pedagogy::current().groupMode));

    // The AIAS pill: a level is coloured, the other selections are not.
    GridAIASPicker *aias = activity->aiasPicker();
    EXPECT_EQ(aias->text(), u"AIAS 4 · "_s + L10n::tr(u"IA intégrale"_s));
    ASSERT_TRUE(aias->fill());
    // Level 4 of the French table, the entry checked by value in the test of the language tables.
    EXPECT_EQ(aias->fill()->rgb(), QColor(0xFF, 0xFE, 0xCB).rgb());
    actionWithText(aias->menu(), L10n::tr(u"Non pertinent"_s))->trigger();
    settle();
    EXPECT_EQ(scenario().activity(0, 0)->aiasSelection(), u"not_applicable"_s);
    EXPECT_EQ(aias->text(), L10n::tr(u"Non pertinent"_s));
    EXPECT_FALSE(aias->fill());
    QMenu *levels = aias->menu();
    const QList<QAction *> entries = levels->actions();
    QStringList values;
    for (QAction *action : entries) {
        if (action->isCheckable())
            values.append(action->data().toString());
    }
    EXPECT_EQ(values, (QStringList{u"undecided"_s, u"not_applicable"_s, u"1"_s, u"2"_s, u"3"_s,
                                   u"4"_s, u"5"_s}));
    EXPECT_EQ(actionWithData(levels, u"2"_s)->text(), u"2 — "_s + L10n::tr(u"Planification"_s));
    actionWithData(levels, u"3"_s)->trigger();
    settle();
    // The menu entry carries the level as text, yet it is stored as an integer.
    EXPECT_EQ(field(0, 0, u"aias"_s).object()->value(u"level"_s), JSONValue(qint64(3)));
    actionWithData(aias->menu(), u"undecided"_s)->trigger();
    settle();
    EXPECT_EQ(aias->text(), L10n::tr(u"À définir"_s));
    EXPECT_EQ(aias->toolTip(),
              L10n::fmt(u"Place de l’IA · AIAS 2.1 : %@"_s, L10n::tr(u"À définir"_s)));
    // Five choices from the menus, plus the replacement of the scenario at the start, which counts
    // as a step because the stack is not emptied here.
    EXPECT_EQ(steps(), 6);
}

// Needs no board: it reads the level tables directly, changes the language inside a block and
// checks that everything is back to French after it.
TEST(GridAIASLevelsTest, EachLanguageKeepsItsOwnTable)
{
    const QList<GridAIASPicker::Level> french = GridAIASPicker::frenchLevels();
    ASSERT_EQ(french.size(), 5);
    EXPECT_EQ(french.at(3), (GridAIASPicker::Level{u"4"_s, u"IA intégrale"_s, 0xFFFECB}));
    EXPECT_EQ(french.at(0).color, 0x64DEFFu);
    EXPECT_EQ(french.at(4).color, 0xFFC1EEu);
    {
        L10n::Scope english(u"en"_s);
        // Compares addresses, so it checks which table is in use and not just that the contents
        // are equal.
        EXPECT_EQ(&GridAIASPicker::levels(), &GridAIASPicker::englishLevels());
        EXPECT_EQ(GridAIASPicker::titleFor(u"4"_s), u"AIAS 4 · Full AI"_s);
        // A selection that is not known gets the title of an undecided one.
        EXPECT_EQ(GridAIASPicker::titleFor(u"bogus"_s), L10n::tr(u"À définir"_s));
        // Shows that the translation really differs from the French text; if it did not, the check
        // above would pass in either language.
        EXPECT_NE(L10n::tr(u"À définir"_s), u"À définir"_s);
    }
    // The copy was taken before the switch to English, so this shows that using the other language
    // left the French table as it was.
    EXPECT_EQ(GridAIASPicker::frenchLevels(), french);
    EXPECT_EQ(GridAIASPicker::titleFor(u"not_applicable"_s), L10n::tr(u"Non pertinent"_s));
}

// Follows activities through adding, moving, duplicating and deleting, with the scenario changing
// under an open confirmation as the hardest part.
TEST_F(GridViewsTest, ActivityRowsAreAddedMovedDuplicatedAndDeleted)
{
    // Move buttons and menu entries follow the row's place in its moment.
    struct Availability
    {
        const char16_t *moment;
        int index;
        bool up;
        bool down;
    };
    // M1 has two activities, so its first can only go down and its second only up. M2 has a single
    // one, which can go nowhere.
    for (const Availability &a :
         {Availability{u"M1", 0, false, true}, Availability{u"M1", 1, true, false},
          Availability{u"M2", 0, false, false}}) {
        GridActivityRow *activity = row(QString::fromUtf16(a.moment), a.index);
        SCOPED_TRACE(activity->titleCell()->text().toStdString());
        // The order of the buttons matters here and in later tests: 0 moves up, 1 moves down and 3
        // asks for deletion.
        EXPECT_EQ(activity->actionButtons().at(0)->isEnabled(), a.up);
        EXPECT_EQ(activity->actionButtons().at(1)->isEnabled(), a.down);
        QMenu *menu = activity->contextMenu();
        EXPECT_EQ(actionWithText(menu, L10n::tr(u"Monter"_s))->isEnabled(), a.up);
        EXPECT_EQ(actionWithText(menu, L10n::tr(u"Descendre"_s))->isEnabled(), a.down);
    }

    // Add to the empty moment, then move down from the first place.
    QTest::mouseClick(grid()->block(u"M3"_s)->addActivityButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(grid()->block(u"M3"_s)->activityRows().size(), 1);
    EXPECT_EQ(field(2, 0, u"duration"_s), JSONValue(10.0));
    GridActivityRow *first = row(u"M1"_s, 0);
    QTest::mouseClick(first->actionButtons().at(1), Qt::LeftButton);
    settle();
    EXPECT_EQ(activityIds(0), (QStringList{u"A2"_s, u"A1"_s}));
    // The widget moved along with its activity and took the new number, instead of the two rows
    // swapping their contents.
    EXPECT_EQ(row(u"M1"_s, 1), first);
    EXPECT_EQ(first->handle()->text(), u"2"_s);
    // A move the row no longer allows changes nothing.
    grid()->block(u"M1"_s);
    actionWithText(first->contextMenu(), L10n::tr(u"Descendre"_s))->trigger();
    settle();
    EXPECT_EQ(activityIds(0), (QStringList{u"A2"_s, u"A1"_s}));

    // Duplicating the last activity appends a copy with a new id and the same fields.
    actionWithText(first->contextMenu(), L10n::tr(u"Dupliquer"_s))->trigger();
    settle();
    ASSERT_EQ(activityIds(0).size(), 3);
    Activity copy = *scenario().activity(0, 2);
    EXPECT_NE(copy.id(), u"A1"_s);
    // The new id is overwritten with the original's, so the comparison below covers all the other
    // fields at once.
    copy.fields.insert(u"id"_s, u"A1"_s);
    EXPECT_EQ(copy, *scenario().activity(0, 1));
    EXPECT_EQ(grid()->block(u"M1"_s)->activityRows().size(), 3);
    // Adding, moving and duplicating: three steps. The move that was refused records nothing.
    EXPECT_EQ(steps(), 3);

    // Both delete requests ask first; cancelling keeps the activity.
    actionWithText(first->contextMenu(), L10n::tr(u"Supprimer…"_s))->trigger();
    // The dialog opens without blocking, so the test carries on and presses its buttons itself.
    ASSERT_TRUE(grid()->deleteDialog());
    EXPECT_EQ(grid()->pendingDelete()->id, u"A1"_s);
    EXPECT_EQ(activityIds(0).size(), 3);
    grid()->deleteDialog()->button(QMessageBox::Cancel)->click();
    settle();
    EXPECT_FALSE(grid()->pendingDelete());
    EXPECT_EQ(activityIds(0).size(), 3);

    // Confirmed after the activity changed place, the deletion still takes that activity.
    QTest::mouseClick(first->actionButtons().at(3), Qt::LeftButton);
    ASSERT_TRUE(grid()->deleteDialog());
    // While the dialog is open A1 goes from index 1 to index 0. The deletion must find it by id;
    // by index it would take A2.
    binding.apply([](const Scenario &s) {
        return ScenarioEdits::shiftActivity(s, {{0, u"M1"_s}, 1, u"A1"_s}, -1);
    });
    settle();
    grid()->deleteDialog()->findChild<QPushButton *>(u"confirmDelete"_s)->click();
    settle();
    EXPECT_FALSE(activityIds(0).contains(u"A1"_s));
    EXPECT_EQ(activityIds(0).size(), 2);

    // Confirmed after its moment went away, it changes nothing.
    grid()->askDeleteActivity(row(u"M2"_s, 0)->ref());
    // The moment disappears while the question about its activity is still open, so the
    // confirmation finds nothing left to delete.
    binding.apply([](const Scenario &s) { return ScenarioEdits::deleteMoment(s, u"M2"_s); });
    settle();
    // The whole scenario is kept for comparison, so a change anywhere would be noticed, as would
    // an empty step.
    const Scenario before = scenario();
    const int stepsBefore = steps();
    grid()->deleteDialog()->findChild<QPushButton *>(u"confirmDelete"_s)->click();
    settle();
    EXPECT_EQ(scenario(), before);
    EXPECT_EQ(steps(), stepsBefore);
}

// Moment rows edit their own title, but pass duplication, moves and deletion on to the board; the
// blocks then have to keep their widgets as the moments change place.
TEST_F(GridViewsTest, MomentRowsEditTheirTitleAndAskTheBoard)
{
    GridMomentRow *second = grid()->block(u"M2"_s)->momentRow();
    second->titleField()->setFocus();
    second->titleField()->selectAll();
    QTest::keyClicks(second->titleField(), u"Essai"_s);
    settle();
    EXPECT_EQ(scenario().moment(1)->fields.value(u"title"_s), JSONValue(u"Essai"_s));
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(grid()->block(u"M2"_s)->momentRow(), second);
    // The caret stands after the five letters: the refresh caused by each key did not reset it.
    EXPECT_EQ(second->titleField()->cursorPosition(), 5);
    // The title keeps its width whatever its length.
    QTest::keyClicks(second->titleField(), QString(200, u'x'));
    settle();
    EXPECT_EQ(second->titleField()->width(), GridMomentRow::titleWidth);
    second->titleField()->selectAll();
    QTest::keyClicks(second->titleField(), u"Essai"_s);
    settle();

    struct Availability
    {
        const char16_t *moment;
        bool up;
        bool down;
    };
    // Of three moments the first cannot go up and the last cannot go down; the middle one can do
    // both.
    for (const Availability &a : {Availability{u"M1", false, true}, Availability{u"M2", true, true},
                                  Availability{u"M3", true, false}}) {
        QMenu *menu = grid()->block(QString::fromUtf16(a.moment))->momentRow()->contextMenu();
        EXPECT_EQ(actionWithText(menu, L10n::tr(u"Monter"_s))->isEnabled(), a.up);
        EXPECT_EQ(actionWithText(menu, L10n::tr(u"Descendre"_s))->isEnabled(), a.down);
    }

    // Duplicate and move go to the board; the blocks follow their moments.
    QTest::mouseClick(second->duplicateButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(scenario().moments().size(), 4);
    EXPECT_EQ(grid()->blocks().size(), 4);
    // The copy comes after its original, so the original's row stays at index 1.
    EXPECT_EQ(grid()->blocks().at(1)->momentRow(), second);
    actionWithText(second->contextMenu(), L10n::tr(u"Monter"_s))->trigger();
    settle();
    // Moved up from index 1, M2 is now the first moment, and its heading is renumbered to match.
    EXPECT_EQ(scenario().moment(0)->id(), u"M2"_s);
    EXPECT_EQ(grid()->blocks().at(0)->momentRow(), second);
    EXPECT_EQ(second->handle()->text(), u"MOMENT 1"_s);

    // Deleting asks the board's confirmation.
    actionWithText(second->contextMenu(), L10n::tr(u"Supprimer le moment…"_s))->trigger();
    // The board asks before a moment is deleted, whereas the grid itself asks before an activity
    // is.
    ASSERT_TRUE(board->deleteDialog());
    EXPECT_EQ(*board->deleteID(), u"M2"_s);
    board->deleteDialog()->findChild<QPushButton *>(u"confirmDelete"_s)->click();
    settle();
    EXPECT_FALSE(grid()->block(u"M2"_s));
    EXPECT_EQ(grid()->blocks().size(), 3);

    QTest::mouseClick(grid()->addMomentButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(grid()->blocks().size(), 4);
    // All the typing in the title counts once, since no other edit came between; then one step
    // each for duplicating, moving, deleting and adding.
    EXPECT_EQ(steps(), 5);
}

// Regression: every row's title and buttons had the same names, saying nothing of their row.
TEST_F(GridViewsTest, EachRowsControlsNameTheirActivity)
{
    // Reads what assistive tools would get. A widget without an interface gives an empty text,
    // which then fails the comparison.
    const auto text = [](QWidget *widget, QAccessible::Text which) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        return iface ? iface->text(which) : QString();
    };
    const auto name = [&](QWidget *widget) -> QString { return text(widget, QAccessible::Name); };
    // What a screen reader says of it: its name, then its description.
    const auto said = [&](QWidget *widget) -> QString {
        return name(widget) + u" · "_s + text(widget, QAccessible::Description);
    };
    QStringList names;
    for (const auto &[moment, index] :
         {std::pair{u"M1"_s, 0}, std::pair{u"M1"_s, 1}, std::pair{u"M2"_s, 0}}) {
        GridActivityRow *activity = row(moment, index);
        ASSERT_TRUE(activity);
        // The loop visits M1 and M2 only, so two numbers are enough.
        const qsizetype momentNumber = moment == u"M1"_s ? 1 : 2;
        const QString place =
            L10n::fmt(u"Activité %lld du moment %lld"_s, qsizetype(index + 1), momentNumber);
        // At rest the title reads as the board's card titles do: the field, then its place.
        EXPECT_EQ(said(activity->titleCell()->field()),
                  QString(L10n::tr(u"Titre de l’activité"_s) + u" · "_s + place));
        const QList<GridActionButton *> buttons = activity->actionButtons();
        ASSERT_EQ(buttons.size(), 4);
        EXPECT_EQ(name(buttons.at(3)),
                  L10n::fmt(u"%@ : %@"_s, L10n::tr(u"Supprimer l’activité"_s), place));
        EXPECT_EQ(activity->typePicker()->accessibleDescription(), place);
        for (GridActionButton *button : buttons)
            names.append(said(button));
        names.append(said(activity->titleCell()->field()));
    }
    // Four buttons and a title for each of three rows make 15 texts. A set drops duplicates, so
    // equal sizes mean that no two are the same.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());

    // The editor of a title being typed is named as its field; a row that moves is renamed.
    GridActivityRow *second = row(u"M1"_s, 1);
    GrowingTextEdit *editor = edit(second->titleCell());
    ASSERT_TRUE(editor);
    EXPECT_EQ(name(editor),
              L10n::fmt(u"Titre de l’activité %lld du moment %lld"_s, qsizetype(2), qsizetype(1)));
    // The field goes back to rest first, because its description is what the check after the move
    // reads.
    second->titleCell()->field()->setEditing(false);
    binding.apply([](const Scenario &s) {
        return ScenarioEdits::moveActivity(s, {{0, u"M1"_s}, 1, u"A2"_s}, {0, u"M1"_s}, 0);
    });
    settle();
    // A2 went from second to first place, and the description has to follow the new position and
    // not the one at creation.
    EXPECT_EQ(text(row(u"M1"_s, 0)->titleCell()->field(), QAccessible::Description),
              L10n::fmt(u"Activité %lld du moment %lld"_s, qsizetype(1), qsizetype(1)));
}

// Walks through a whole row with the Tab key and compares the widgets reached with the row's own
// list, then crosses into the next row.
TEST_F(GridViewsTest, TabFollowsTheReadingOrder)
{
    // After a move the rows' widgets are not in creation order any more.
    binding.apply([](const Scenario &s) {
        return ScenarioEdits::shiftActivity(s, {{0, u"M1"_s}, 1, u"A2"_s}, -1);
    });
    settle();
    GridActivityRow *top = row(u"M1"_s, 0);
    GridActivityRow *next = row(u"M1"_s, 1);
    ASSERT_EQ(top->ref().id, u"A2"_s);
    QList<QWidget *> expected = top->focusChain();
    // Tab passes over disabled widgets; here that is at least the button moving up, since the row
    // is the first of its moment.
    expected.removeIf([](QWidget *w) { return !w->isEnabled(); });
    // The next row's title ends the list, so the step from one row to the other is checked too.
    expected.append(next->titleCell()->field());

    GrowingTextEdit *editor = edit(top->titleCell());
    ASSERT_TRUE(editor);
    QList<QWidget *> visited;
    // Starts at 1 because editing the title has already put the focus on the first entry.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
        settle();
        // A text cell reached by Tab turns into its text field.
        QWidget *now = QApplication::focusWidget();
        // The focus is then on the editor inside the field, so its parent is recorded, which is
        // what the expected list holds.
        if (now && qobject_cast<LazyTextField *>(now->parentWidget()))
            now = now->parentWidget();
        visited.append(now);
    }
    EXPECT_EQ(visited, expected.mid(1));

    // Shift+Tab from a text field goes back to the cell before it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    settle();
    // The focus was in the second row's title, so going back leads to the last button of the row
    // above.
    EXPECT_EQ(QApplication::focusWidget(), top->actionButtons().last());
}

// Only the number starts a drag. Dropping is then checked for an activity moving to an empty
// moment and for a whole moment.
TEST_F(GridViewsTest, RowsAreDraggedByTheirNumber)
{
    // A press on a cell, then a long movement, is no drag.
    GridActivityRow *source = row(u"M1"_s, 0);
    const QPointF title = centreOf(source->typePicker());
    mouse(source->typePicker(), QEvent::MouseButtonPress, title);
    mouse(source->typePicker(), QEvent::MouseMove, title + QPointF(0, 40));
    EXPECT_FALSE(board->motion().drag());
    mouse(source->typePicker(), QEvent::MouseButtonRelease, title + QPointF(0, 40));
    settle();
    // This closes the board's window too, so it has to be shown again before the next drag.
    QApplication::closeAllWindows();
    scroll.show();
    settle();

    // Dropped on the empty moment's add button: appended there.
    drag(source->handle(), centreOf(grid()->block(u"M3"_s)->addActivityButton()));
    EXPECT_EQ(activityIds(0), QStringList{u"A2"_s});
    EXPECT_EQ(activityIds(2), QStringList{u"A1"_s});
    EXPECT_EQ(steps(), 1);
    EXPECT_FALSE(board->motion().drag());

    // A moment dragged by its number below the last one.
    GridMomentBlock *first = grid()->block(u"M1"_s);
    GridMomentBlock *last = grid()->block(u"M3"_s);
    // Half the height less 3 below the centre: in a block 100 high that is 50 + 47 = 97, just
    // above its lower edge, where the drop counts as after the block.
    drag(first->momentRow()->handle(), centreOf(last) + QPointF(0, last->height() / 2.0 - 3));
    QStringList ids;
    for (const Moment &moment : scenario().moments())
        ids.append(moment.id());
    EXPECT_EQ(ids, (QStringList{u"M2"_s, u"M3"_s, u"M1"_s}));
    // The block itself was moved to the end and not built anew.
    EXPECT_EQ(grid()->blocks().last(), first);
    EXPECT_EQ(steps(), 2);
}

// The grid mirrors the scenario through any mix of its own edits, edits from elsewhere and undo.
TEST_F(GridViewsTest, RowsFollowTheScenarioThroughARandomWalk)
{
    // A fixed seed makes every run take the same walk, so a failing step can be reached again. The
    // step number is added to the messages for that reason.
    QRandomGenerator random(1717);
    for (int step = 0; step < 150; ++step) {
        const QList<Moment> moments = scenario().moments();
        // With no moment left there is nothing to draw from, so 0 is used and the block stays
        // null; the cases below then skip what needs a block.
        const qsizetype m = moments.isEmpty() ? 0 : random.bounded(int(moments.size()));
        GridMomentBlock *block = moments.isEmpty() ? nullptr : grid()->block(moments.at(m).id());
        GridActivityRow *activity =
            block && !block->activityRows().isEmpty()
                ? block->activityRows().at(random.bounded(int(block->activityRows().size())))
                : nullptr;
        switch (random.bounded(8)) {
        case 0:
            if (block)
                block->addActivityButton()->click();
            break;
        case 1:
            // Draws up or down. At the end of a moment the button may be disabled, and clicking it
            // then does nothing.
            if (activity)
                activity->actionButtons().at(random.bounded(2))->click();
            break;
        case 2:
            if (activity)
                activity->actionButtons().at(2)->click();
            break;
        case 3:
            if (activity) {
                activity->actionButtons().at(3)->click();
                grid()->deleteDialog()->findChild<QPushButton *>(u"confirmDelete"_s)->click();
            }
            break;
        case 4:
            if (activity)
                actionWithData(activity->modePicker(u"groupMode"_s)->menu(), u"subgroups"_s)
                    ->trigger();
            break;
        case 5:
            // From elsewhere: a title changed and the moment's activities reversed.
            if (block)
                binding.apply([&](const Scenario &s) {
                    Scenario next = s;
                    Moment moment = *s.moment(m);
                    QList<Activity> list = moment.activities();
                    // Works on a copy of the list. Reversing it moves nearly every row at once,
                    // the harshest reordering for rows matched by id.
                    std::reverse(list.begin(), list.end());
                    if (!list.isEmpty())
                        list.first().fields.insert(u"title"_s, u"t%1"_s.arg(step));
                    moment.setActivities(list);
                    next.setMoment(moment, m);
                    return next;
                });
            break;
        case 6:
            // Takes back whatever came last, including deletions, so rows must also be able to
            // return.
            binding.undoStack()->undo();
            break;
        default:
            // A moment is duplicated one time in three; otherwise, and when none is left, one is
            // added, so the walk can recover from an empty board.
            if (block && random.bounded(3) == 0)
                grid()->blocks().at(m)->momentRow()->duplicateButton()->click();
            else
                grid()->addMomentButton()->click();
            break;
        }
        settle();
        // Closes the burst so that edits from two steps are not merged and an undo takes back one
        // of them.
        binding.endTypingBurst();

        const QList<Moment> now = scenario().moments();
        // Stops at once on a different count, because the loop below uses the same index for
        // blocks and moments.
        ASSERT_EQ(grid()->blocks().size(), now.size()) << step;
        for (qsizetype i = 0; i < now.size(); ++i) {
            GridMomentBlock *shown = grid()->blocks().at(i);
            ASSERT_EQ(shown->momentId(), now.at(i).id()) << step;
            EXPECT_EQ(shown->momentRow()->handle()->text(), u"MOMENT %1"_s.arg(i + 1));
            const QList<Activity> activities = now.at(i).activities();
            ASSERT_EQ(shown->activityRows().size(), activities.size()) << step;
            for (qsizetype a = 0; a < activities.size(); ++a) {
                GridActivityRow *r = shown->activityRows().at(a);
                EXPECT_EQ(r->ref().id, activities.at(a).id()) << step;
                // The stored index has to be right as well as the id, since edits are addressed
                // with both.
                EXPECT_EQ(r->ref().index, a);
                EXPECT_EQ(r->handle()->text(), QString::number(a + 1));
                EXPECT_EQ(r->titleCell()->text(), activities.at(a)[u"title"_s]) << step;
                EXPECT_EQ(r->modePicker(u"groupMode"_s)->selection(),
                          activities.at(a)[u"groupMode"_s]);
                // Every row but the last can move down.
                EXPECT_EQ(r->actionButtons().at(1)->isEnabled(), a + 1 < activities.size());
            }
        }
    }
}

// Tries each way of editing, from typing and menus to buttons and dragging, and expects no step
// and an unedited document.
TEST_F(GridViewsTest, AReadOnlyGridRefusesEdits)
{
    binding.setReadOnly(true);
    settle();
    GridActivityRow *activity = row(u"M1"_s, 0);
    EXPECT_FALSE(activity->isEnabled());
    EXPECT_FALSE(activity->titleCell()->field()->activate());
    actionWithData(activity->modePicker(u"groupMode"_s)->menu(), u"individual"_s)->trigger();
    grid()->block(u"M3"_s)->addActivityButton()->click();
    drag(activity->handle(), centreOf(grid()->block(u"M3"_s)->addActivityButton()));
    settle();
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(document.isEdited());
}

// Pictures of a 40-activity grid for a person to look at, in both appearances; only when asked.
TEST_F(GridViewsTest, ScreenshotsWhenAsked)
{
    const QByteArray folder = qgetenv("LUMETRA_SCREENSHOT_DIR");
    // Skipped unless the variable names a folder, so ordinary runs write no files.
    if (folder.isEmpty())
        GTEST_SKIP() << "set LUMETRA_SCREENSHOT_DIR to keep pictures";
    const char *const types[] = {"read",    "investigate", "practice", "produce",
                                 "discuss", "collaborate", "undefined"};
    const char *const groups[] = {"whole", "subgroups", "individual"};
    Scenario large = Scenario::blank();
    QList<Moment> moments;
    for (int m = 0; m < 5; ++m) {
        Moment moment = Moment::blank(u"Séance %1"_s.arg(m + 1));
        QList<Activity> activities;
        for (int a = 0; a < 8; ++a) {
            Activity activity = Activity::blank();
            // Numbers the activities from 0 to 39 across the moments, so the remainders below vary
            // the content from row to row without chance.
            const int n = m * 8 + a;
            activity.fields.insert(u"title"_s, u"Activité %1 : lecture et échange"_s.arg(n + 1));
            activity.fields.insert(u"type"_s, QString::fromLatin1(types[n % 7]));
            activity.fields.insert(u"groupMode"_s, QString::fromLatin1(groups[n % 3]));
            // Runs from 5 to 30 in steps of 5: for n = 8 the remainder is 2 and the duration 15.
            activity.fields.insert(u"duration"_s, double(5 + n % 6 * 5));
            if (n % 3 == 0)
                activity.fields.insert(
                    u"description"_s,
                    u"Les élèves lisent le document et notent leurs questions."_s);
            // One activity in four keeps no AIAS selection, so the pictures show that state as
            // well; the others go through levels 1 to 5.
            if (n % 4 != 3)
                activity.setAiasSelection(QString::number(n % 5 + 1));
            activities.append(activity);
        }
        moment.setActivities(activities);
        moments.append(moment);
    }
    large.setMoments(moments);
    binding.replace(large);
    auto *app = qobject_cast<QApplication *>(QApplication::instance());
    for (const bool dark : {false, true}) {
        StudioStyle::applyPalette(*app, dark);
        // Leaving the grid and coming back builds its views anew, so they are made under the
        // palette just applied.
        navigation.setBoardLayout(u"list"_s);
        settle();
        navigation.setBoardLayout(u"grid"_s);
        scroll.resize(1720, 2400);
        settle();
        scroll.grab().save(QString::fromLocal8Bit(folder) + u"/grid-"_s +
                           (dark ? u"dark"_s : u"light"_s) + u".png"_s);
    }
    // The palette belongs to the whole application, so the light one is put back for the tests
    // that follow.
    StudioStyle::applyPalette(*app, false);
}

// A large grid builds the rows on screen only; the others are placeholders that follow the
// edits and become rows once scrolled into view, in their place in the reading order.
TEST_F(GridViewsTest, ALargeGridBuildsOnlyTheRowsOnScreen)
{
    // Leaves the grid before the large scenario comes in, so the grid is built from it and not
    // updated row by row.
    navigation.setBoardLayout(u"list"_s);
    settle();
    const Scenario large = largeScenario();
    const QList<Moment> moments = large.moments();
    binding.replace(large);
    navigation.setBoardLayout(u"grid"_s);
    ASSERT_TRUE(grid());
    ASSERT_EQ(grid()->blocks().size(), 8);
    QTest::qWait(10);
    // Rows are built over several turns of the event loop; counting before they are done would
    // give a number that still changes.
    waitUntil([this] { return !grid()->rowsPending(); });
    qsizetype built = 0;
    for (GridMomentBlock *block : grid()->blocks())
        built += block->activityRows().size();
    EXPECT_GT(built, 0);
    // Eight blocks of 20 would make 160 rows, so fewer means that some are still placeholders; the
    // last block has nothing but placeholders.
    EXPECT_LT(built, 160);
    GridMomentBlock *lastBlock = grid()->blocks().at(7);
    EXPECT_EQ(lastBlock->placeholderCount(), 20);

    // Positions count from 0, so this is the twentieth activity of the eighth moment. The ids go
    // with the positions.
    const ActivityAddress last{{7, moments.at(7).id()}, 19, moments.at(7).activities().at(19).id()};
    binding.apply([&](const Scenario &s) {
        return ScenarioEdits::setActivityField(s, last, u"title"_s, u"Fin"_s);
    });
    ActivityPlaceholder *place = placeholderIn(lastBlock, 19);
    ASSERT_NE(place, nullptr);
    // The edit reached an activity that has no row yet, and its placeholder already carries the
    // new title.
    EXPECT_EQ(place->accessibleName(), u"Fin"_s);
    // Scrolled to as a user would, until the layouts have made room for it.
    const QPointer<ActivityPlaceholder> shown = place;
    // Scrolling once is not enough: rows built on the way change the heights above, and the
    // placeholder moves. The guarded pointer becomes null when the row replaces it, which ends the
    // scrolling.
    ASSERT_TRUE(waitUntil([&] {
        if (shown)
            scroll.ensureWidgetVisible(shown);
        return !lastBlock->activityRows().isEmpty() &&
               lastBlock->activityRows().last()->key()->index == 19;
    }));
    GridActivityRow *row = lastBlock->activityRows().last();
    EXPECT_EQ(row->titleCell()->text(), u"Fin"_s);
    // Rows built as they are painted take their place in the Tab order when Tab is pressed.
    QTest::keyClick(&scroll, Qt::Key_Tab);
    QWidget *before = row->focusChain().first()->previousInFocusChain();
    // The focus chain also holds widgets that do not take Tab, so they are passed over to find
    // where Shift+Tab would lead.
    while (before && !(before->focusPolicy() & Qt::TabFocus))
        before = before->previousInFocusChain();
    EXPECT_TRUE(lastBlock->isAncestorOf(before)) << "the row follows the one above it with Tab";
    // The rows built later take their place in the reading order too.
    QWidget *next = grid()->blocks().at(6)->addActivityButton()->nextInFocusChain();
    // The same walk forwards: after the add button of block 6 must come the moment title of block
    // 7, even though rows were built in between.
    while (next && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, grid()->blocks().at(7)->momentRow()->titleField());
}

// Sends the events straight to two buttons in a plain window, so the outcome does not depend on
// where the real pointer is.
TEST(GridCellsTest, DisabledButtonsShowNoHoverAndTakeNoClick)
{
    QWidget window;
    auto *button = new GridActionButton(u"Monter"_s, u"arrow.up"_s, false, &window);
    auto *dashed = new GridDashedButton(u"+ Activité"_s, 11, QMargins(10, 3, 10, 3), 4, &window);
    window.show();
    int clicks = 0;
    // Both buttons raise the same counter: it must stay at 0 after the disabled one is clicked and
    // reach 1 with the other, which shows that clicks do arrive.
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    QObject::connect(dashed, &QAbstractButton::clicked, [&] { ++clicks; });
    EXPECT_EQ(button->size(), QSize(GridActionButton::side, GridActionButton::side));
    EXPECT_EQ(button->accessibleName(), u"Monter"_s);

    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(button), static_cast<QAbstractButton *>(dashed)}) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(b, &enter);
    }
    EXPECT_TRUE(button->hovering());
    EXPECT_TRUE(dashed->hovering());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->hovering());

    button->setEnabled(false);
    // Enters again now that the button is disabled: the same event that set the hover above must
    // leave it off.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(button, &enter);
    EXPECT_FALSE(button->hovering());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(dashed, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// Regression: adding a moment scrolled the grid sideways, taking its first columns off screen;
// and a picker's menu opened with the keyboard on its first item, not on the current value.
TEST_F(GridViewsTest, AddingAMomentKeepsTheFirstColumnsAndMenusStartOnTheValue)
{
    scroll.resize(900, 900);
    settle();
    QScrollBar *sideways = board->gridScroll()->horizontalScrollBar();
    // Without room to scroll sideways the position would be 0 whatever happened, and the check
    // after the click would prove nothing.
    ASSERT_GT(sideways->maximum(), 0);
    ASSERT_EQ(sideways->value(), 0);
    QTest::mouseClick(board->findChild<QAbstractButton *>(u"gridAddMoment"_s), Qt::LeftButton);
    settle();
    ASSERT_EQ(scenario().moments().size(), 4);
    EXPECT_EQ(sideways->value(), 0);

    binding.apply([](const Scenario &s) {
        // Sets a known value first, so the entry expected to be active when the menu opens is not
        // left to chance.
        return ScenarioEdits::setActivityField(s, {{0, u"M1"_s}, 0, u"A1"_s}, u"groupMode"_s,
                                               u"individual"_s);
    });
    settle();
    GridPicker *group = row(u"M1"_s, 0)->modePicker(u"groupMode"_s);
    group->setFocus();
    QTest::keyClick(group, Qt::Key_Space);
    // The key press returns with the menu still open, so it can be fetched as the active popup.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->activeAction());
    EXPECT_EQ(menu->activeAction()->data().toString(), u"individual"_s);
    // Closed here so that no popup is left open to take the input of later tests.
    menu->close();
}

// Regression: in English the duration column's title was cut ("DURA…"): its cell, sized for the
// French one, left too little room inside its padding.
TEST(GridHeaderTest, EveryTitleShowsWholeInBothLanguagesAtTheNarrowestColumns)
{
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        L10n::Scope scope(language);
        for (const bool hideDetails : {false, true}) {
            SCOPED_TRACE(language.toStdString() + (hideDetails ? " without details" : ""));
            GridHeader header;
            // A width of 0 is below the minimum, so the columns come out at their narrowest, where
            // a title is most likely to be cut.
            header.setColumns(GridColumns::forWidth(0, hideDetails));
            header.resize(header.sizeHint());
            const QStringList titles = header.titles();
            // Compares the text as drawn with the full title: a shortened one would end in an
            // ellipsis and differ.
            for (qsizetype i = 0; i < titles.size(); ++i)
                EXPECT_EQ(header.drawnTitle(i), titles.at(i));
        }
    }
}
