#include "board/views/ActivityCard.h"
#include "board/views/ActivityPlaceholder.h"
#include "board/views/CardPresence.h"
#include "board/views/CompetencySheet.h"
#include "board/views/CompetencyTags.h"
#include "board/views/MomentCard.h"
#include "board/views/MomentPlaceholder.h"
#include "board/views/ScenarioBoard.h"
#include "editor/BoardFigures.h"
#include "editor/EditorNavigation.h"
#include "editor/OpenDocument.h"
#include "editor/ScenarioBinding.h"
#include "editor/ScenarioRules.h"
#include "model/L10n.h"
#include "richtext/FormulaImages.h"
#include "richtext/views/ExpandableText.h"
#include "richtext/views/KaTeXTypesetter.h"
#include "richtext/views/NativeMarkdownPreview.h"
#include "style/GrowingTextEdit.h"
#include "style/LazyTextField.h"
#include "style/StudioStyle.h"
#include "support/QtPrinting.h"
#include "support/board/views/BoardFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

// Three moments as a teacher would have them.
class BoardViewsTest : public BoardFixture
{
protected:
    explicit BoardViewsTest(const char *json = threeMoments)
        : BoardFixture(json, 3)
    {
    }

    void SetUp() override { showBoard(1500, false); }

    ActivityCard *activityCard(const QString &moment, int index)
    {
        return board->momentCard(moment)->activityCards().value(index);
    }

    // Until the cards that came on screen are built: a moment card built in one turn shows its
    // activities' placeholders in the next, so nothing is pending for a few turns in a row.
    void waitForCards()
    {
        int quiet = 0;
        waitUntil([&] {
            quiet = board->building() ? 0 : quiet + 1;
            return quiet >= 5;
        });
    }

    // The card of the moment at `index` once built, else null.
    MomentCard *momentAt(int index)
    {
        return board->momentCard(scenario().moments().at(index).id());
    }

    MomentPlaceholder *momentPlaceholder(int index)
    {
        for (QWidget *placed : board->placedCards()) {
            auto *place = qobject_cast<MomentPlaceholder *>(placed);
            if (place && place->key() && place->key()->index == index)
                return place;
        }
        return nullptr;
    }

    ActivityPlaceholder *placeholder(int moment, int index)
    {
        MomentCard *card = momentAt(moment);
        return card ? placeholderIn(card, index) : nullptr;
    }

    // Scrolls the moment's then the activity's place into view, as a user would, and waits for
    // the activity's card; again on each turn, until the layouts have made room.
    ActivityCard *scrollToActivity(int moment, int index)
    {
        auto *columns = board->findChild<QScrollArea *>(u"boardColumns"_s);
        auto show = [&](QWidget *place) {
            columns->ensureWidgetVisible(place);
            scroll.ensureWidgetVisible(place);
        };
        ActivityCard *found = nullptr;
        waitUntil([&] {
            if (MomentPlaceholder *place = momentPlaceholder(moment))
                show(place);
            else if (ActivityPlaceholder *place = placeholder(moment, index))
                show(place);
            for (ActivityCard *card :
                 momentAt(moment) ? momentAt(moment)->activityCards() : QList<ActivityCard *>()) {
                if (card->key() && card->key()->index == index)
                    found = card;
            }
            return found != nullptr;
        });
        return found;
    }
};

class EmptyBoardTest : public BoardViewsTest
{
protected:
    EmptyBoardTest()
        : BoardViewsTest(R"({"meta":{"name":"Vide"},"sessions":[]})")
    {
    }
};

QStringList momentIds(const Scenario &scenario)
{
    QStringList ids;
    for (const Moment &moment : scenario.moments())
        ids.append(moment.id());
    return ids;
}

QStringList activityIds(const Scenario &scenario, qsizetype moment)
{
    QStringList ids;
    for (const Activity &activity : scenario.moment(moment)->activities())
        ids.append(activity.id());
    return ids;
}

// The colour of an image's most opaque pixel.
QRgb inkOf(const QImage &image)
{
    QRgb ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                ink = image.pixel(x, y);
    return qUnpremultiply(ink);
}

} // namespace

TEST_F(EmptyBoardTest, TheEmptyStateCreatesAMoment)
{
    EXPECT_TRUE(board->emptyState()->isVisible());
    QTest::mouseClick(board->createMomentButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(scenario().moments().size(), 1);
    EXPECT_EQ(scenario().moment(0)->fields.value(u"title"_s), JSONValue(u"Moment 1"_s));
    EXPECT_EQ(steps(), 1);
    EXPECT_FALSE(board->emptyState()->isVisible());
    ASSERT_EQ(board->momentCards().size(), 1);
    EXPECT_TRUE(board->momentCards().at(0)->isVisible());
    // The editor is asked to reveal the new moment.
    ASSERT_TRUE(navigation.focusMoment());
    EXPECT_EQ(*navigation.focusMoment(), scenario().moment(0)->id());
}

// Regression: the French text was cut after « …construisez-le avec ».
TEST_F(EmptyBoardTest, TheEmptyTextShowsWholeAtEveryWidth)
{
    auto *text = board->emptyState()->findChild<QLabel *>(u"boardEmptyText"_s);
    ASSERT_TRUE(text);
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        L10n::Scope scope(language);
        text->setText(L10n::tr(
            u"Ajoutez un moment, partez d’un modèle ou construisez-le avec l’assistant."_s));
        for (const int width : {1500, 700, 420, 320}) {
            SCOPED_TRACE(language.toStdString() + ' ' + std::to_string(width));
            scroll.resize(width, 900);
            settle();
            EXPECT_GE(text->height(), text->heightForWidth(text->width()));
            EXPECT_GE(
                text->width(),
                std::min(
                    QFontMetrics(text->font()).horizontalAdvance(text->text().section(u' ', 0, 2)),
                    width - 120));
        }
    }
}

TEST_F(BoardViewsTest, AddingAndEditingActivitiesAreOneUndoStepEach)
{
    MomentCard *bilan = board->momentCard(u"M3"_s);
    QTest::mouseClick(bilan->addActivityButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(scenario().moment(2)->activities().size(), 1);
    EXPECT_EQ(steps(), 1);

    // Typing a title: one burst is one step, and the field keeps focus and caret throughout.
    ActivityCard *card = activityCard(u"M3"_s, 0);
    ASSERT_TRUE(card);
    const int othersBefore = activityCard(u"M1"_s, 0)->rebuilds();
    const int momentsBefore = board->momentCard(u"M1"_s)->rebuilds();
    ASSERT_TRUE(card->titleField()->activate());
    GrowingTextEdit *editor = card->titleField()->editor();
    ASSERT_TRUE(editor);
    editor->setFocus();
    QTest::keyClicks(editor, u"Bilan final"_s);
    settle();
    EXPECT_EQ(scenario().activity(2, 0)->fields.value(u"title"_s), JSONValue(u"Bilan final"_s));
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(activityCard(u"M3"_s, 0), card);
    EXPECT_EQ(card->titleField()->editor(), editor);
    EXPECT_EQ(editor->textCursor().position(), 11);
    EXPECT_EQ(activityCard(u"M1"_s, 0)->rebuilds(), othersBefore);
    EXPECT_EQ(board->momentCard(u"M1"_s)->rebuilds(), momentsBefore);

    // An undo elsewhere leaves the field as it is.
    binding.endTypingBurst();
    binding.apply([](const Scenario &s) {
        return ScenarioEdits::addActivity(s, {0, u"M1"_s}, Activity::blank());
    });
    binding.undoStack()->undo();
    settle();
    EXPECT_EQ(card->titleField()->editor(), editor);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->textCursor().position(), 11);

    binding.undoStack()->undo();
    EXPECT_EQ(scenario().activity(2, 0)->fields.value(u"title"_s), JSONValue(QString()));
}

// Regression: a card kept drawing its old title once its title field was left, and Return typed
// a line break into the title.
TEST_F(BoardViewsTest, ACardShowsTheTitleTypedInItOnOneLine)
{
    struct Way
    {
        const char *name;
        Qt::Key key;
    };
    for (const QString &layout : {u"columns"_s, u"list"_s}) {
        navigation.setBoardLayout(layout);
        settle();
        for (const Way way : {Way{"tab", Qt::Key_Tab}, Way{"return", Qt::Key_Return}}) {
            for (const bool moment : {false, true}) {
                SCOPED_TRACE(layout.toStdString() + ' ' + way.name + (moment ? " moment" : ""));
                LazyTextField *title = moment ? board->momentCard(u"M2"_s)->titleField()
                                              : activityCard(u"M1"_s, 0)->titleField();
                ASSERT_TRUE(title);
                const QString before = title->text();
                const int width = title->width();
                ASSERT_EQ(title->restingLayout(width).join(u' '), before);
                ASSERT_TRUE(title->activate());
                ASSERT_TRUE(
                    waitUntil([&] { return title->editor() && title->editor()->hasFocus(); }));
                QTest::keyClicks(title->editor(), u" revu"_s);
                QTest::keyClick(title->editor(), way.key);
                ASSERT_TRUE(waitUntil([&] { return !title->editing(); }));
                settle();
                const QString after = before + u" revu"_s;
                const JSONValue stored = moment
                                             ? scenario().moment(1)->fields.value(u"title"_s)
                                             : scenario().activity(0, 0)->fields.value(u"title"_s);
                EXPECT_EQ(stored, JSONValue(after));
                EXPECT_EQ(title->text(), after);
                EXPECT_EQ(title->restingLayout(title->width()).join(u' '), after);
            }
        }
    }
}

TEST_F(BoardViewsTest, DurationsAreClampedOnlyWhenTyped)
{
    // A value from the file is shown as it is and never written back.
    binding.replace(parse(R"({"sessions":[{"id":"M","activities":[
        {"id":"a","duration":0},{"id":"b","duration":"x"},{"id":"c"}]}]})"));
    binding.undoStack()->clear();
    settle();
    EXPECT_EQ(activityCard(u"M"_s, 0)->durationField()->text(), u"0"_s);
    EXPECT_EQ(activityCard(u"M"_s, 1)->durationField()->text(), u"0"_s);
    EXPECT_EQ(activityCard(u"M"_s, 2)->durationField()->text(), u"10"_s);
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(scenario().activity(0, 2)->fields.contains(u"duration"_s));

    struct Case
    {
        const char16_t *typed;
        double stored;
    };
    for (const Case &c :
         {Case{u"0", 1}, Case{u"-3", 1}, Case{u"250000", 100000}, Case{u"45", 45}}) {
        QLineEdit *field = activityCard(u"M"_s, 0)->durationField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf16(c.typed));
        settle();
        EXPECT_EQ(scenario().activity(0, 0)->fields.value(u"duration"_s), JSONValue(c.stored))
            << QString::fromUtf16(c.typed).toStdString();
    }
}

// Regression: a card showed 1,500 minutes as ",500", its field sized for three digits.
TEST_F(BoardViewsTest, DurationsShowWholeUpToTheLargestAccepted)
{
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        L10n::Scope scope(language);
        // Records new to the view, so that it formats them in this language.
        binding.replace(longDurations(language));
        settle();
        for (int i = 0; i < 4; ++i) {
            QLineEdit *duration = activityCard(u"M"_s, i)->durationField();
            SCOPED_TRACE(language.toStdString() + ' ' + duration->text().toStdString());
            EXPECT_EQ(duration->text(), formatMinutes(scenario().activity(0, i)->duration()));
            const int room = duration->width() - 4;
            EXPECT_LE(QFontMetrics(duration->font()).horizontalAdvance(duration->text()), room);
            EXPECT_GE(duration->width(), 30);
            // Nothing of the header overlaps it: the unit comes after it.
            auto *unit = duration->parentWidget()->findChild<QLabel *>();
            ASSERT_TRUE(unit);
            EXPECT_GE(unit->x(), duration->geometry().right());
            EXPECT_LE(unit->geometry().right(), duration->parentWidget()->width());
        }
        EXPECT_EQ(activityCard(u"M"_s, 0)->durationField()->width(), 30);
    }
}

TEST_F(BoardViewsTest, ModeMenusAndAiasWriteIds)
{
    ActivityCard *card = activityCard(u"M1"_s, 0);
    for (QAction *action : card->modeChip(u"groupMode"_s)->menu()->actions()) {
        if (action->data().toString() == u"individual"_s)
            action->trigger();
    }
    EXPECT_EQ(scenario().activity(0, 0)->fields.value(u"groupMode"_s), JSONValue(u"individual"_s));
    EXPECT_EQ(card->modeChip(u"groupMode"_s)->iconName(), u"individual"_s);
    for (QAction *action : card->aiasChip()->menu()->actions()) {
        if (action->data().toString() == u"3"_s)
            action->trigger();
    }
    EXPECT_EQ(scenario().activity(0, 0)->fields.value(u"aias"_s),
              JSONValue::parse(R"({"version":"2.1","status":"specified","level":3})"));
    EXPECT_EQ(card->aiasChip()->label(), u"3"_s);
    EXPECT_EQ(steps(), 2);
}

TEST_F(BoardViewsTest, DraggingAnActivityToAnotherMoment)
{
    ActivityCard *source = activityCard(u"M1"_s, 0);
    MomentCard *target = board->momentCard(u"M2"_s);
    ActivityCard *over = activityCard(u"M2"_s, 0);
    // Just below the middle of the activity there: after it.
    drag(source, centreOf(over) + QPointF(0, over->height() / 2.0 - 2));
    EXPECT_EQ(activityIds(scenario(), 0), QStringList{u"A2"_s});
    EXPECT_EQ(activityIds(scenario(), 1), (QStringList{u"A3"_s, u"A1"_s}));
    EXPECT_EQ(steps(), 1);
    EXPECT_FALSE(board->motion().drag());
    (void)target;

    // Onto the empty moment's "Activité" button: appended there.
    drag(activityCard(u"M1"_s, 0), centreOf(board->momentCard(u"M3"_s)->addActivityButton()));
    EXPECT_EQ(activityIds(scenario(), 2), QStringList{u"A2"_s});
    EXPECT_EQ(steps(), 2);
    binding.undoStack()->undo();
    EXPECT_EQ(activityIds(scenario(), 0), QStringList{u"A2"_s});
}

TEST_F(BoardViewsTest, DraggingAMomentToANewPlace)
{
    MomentCard *first = board->momentCard(u"M1"_s);
    MomentCard *last = board->momentCard(u"M3"_s);
    drag(first, centreOf(last) + QPointF(last->width() / 2.0 - 5, 0));
    EXPECT_EQ(momentIds(scenario()), (QStringList{u"M2"_s, u"M3"_s, u"M1"_s}));
    EXPECT_EQ(steps(), 1);
    // The cards follow, matched by id.
    EXPECT_EQ(board->momentCards().last(), first);
}

TEST_F(BoardViewsTest, AShortMovementOrEscapeChangesNothing)
{
    MomentCard *first = board->momentCard(u"M1"_s);
    const QPointF start = centreOf(first);
    mouse(first, QEvent::MouseButtonPress, start);
    mouse(first, QEvent::MouseMove, start + QPointF(3, 3));
    EXPECT_FALSE(board->motion().drag());
    mouse(first, QEvent::MouseButtonRelease, start + QPointF(3, 3));

    drag(first, centreOf(board->momentCard(u"M3"_s)) + QPointF(200, 0), false);
    ASSERT_TRUE(board->motion().drag());
    EXPECT_TRUE(board->motion().slot());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(first, &escape);
    EXPECT_FALSE(board->motion().drag());
    EXPECT_FALSE(board->motion().slot());
    mouse(first, QEvent::MouseButtonRelease, centreOf(board->momentCard(u"M3"_s)));
    EXPECT_EQ(momentIds(scenario()), (QStringList{u"M1"_s, u"M2"_s, u"M3"_s}));
    EXPECT_EQ(steps(), 0);
}

TEST_F(BoardViewsTest, SwitchingLayoutsEndsADragAndReregistersZones)
{
    EXPECT_EQ(board->layoutName(), u"columns"_s);
    MomentCard *first = board->momentCard(u"M1"_s);
    drag(first, centreOf(board->momentCard(u"M3"_s)), false);
    ASSERT_TRUE(board->motion().drag());
    EXPECT_TRUE(board->motion().frames().begin()->first.horizontal ||
                board->motion().frames().begin()->first.target.kind !=
                    BoardDropTarget::Kind::Moment);

    navigation.setBoardLayout(u"list"_s);
    settle();
    EXPECT_FALSE(board->motion().drag());
    EXPECT_TRUE(board->motion().frames().empty());
    EXPECT_EQ(board->momentCard(u"M1"_s), first);
    EXPECT_LT(first->width(), 800);

    // In the list the moment zones are vertical.
    MomentCard *last = board->momentCard(u"M3"_s);
    drag(first, centreOf(last) + QPointF(0, last->height() / 2.0 - 5));
    EXPECT_EQ(momentIds(scenario()), (QStringList{u"M2"_s, u"M3"_s, u"M1"_s}));
    for (const auto &[slot, frame] : board->motion().frames())
        EXPECT_FALSE(slot.horizontal);

    navigation.setBoardLayout(u"unknown"_s);
    EXPECT_EQ(board->layoutName(), u"columns"_s);
    EXPECT_EQ(steps(), 1);
}

TEST_F(BoardViewsTest, AReadOnlyBoardRefusesEdits)
{
    binding.setReadOnly(true);
    settle();
    EXPECT_FALSE(board->canvas()->isEnabled());
    QTest::mouseClick(board->momentCard(u"M3"_s)->addActivityButton(), Qt::LeftButton);
    drag(board->momentCard(u"M1"_s), centreOf(board->momentCard(u"M3"_s)) + QPointF(200, 0));
    board->addMoment();
    board->moveMoment({0, u"M1"_s}, 1);
    EXPECT_FALSE(board->motion().drag());
    EXPECT_EQ(momentIds(scenario()), (QStringList{u"M1"_s, u"M2"_s, u"M3"_s}));
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(document.isEdited());
}

TEST_F(BoardViewsTest, MomentOperationsAndDeletionWithConfirmation)
{
    board->duplicateMoment({0, u"M1"_s});
    settle();
    ASSERT_EQ(scenario().moments().size(), 4);
    EXPECT_EQ(scenario().moment(1)->fields.value(u"title"_s).toString(),
              u"Accueil"_s + L10n::tr(u" — copie"_s));
    ASSERT_EQ(board->momentCards().size(), 4);
    // Moving needs the neighbour: the first cannot go up.
    EXPECT_FALSE(board->momentCards().at(0)->actionsMenu()->actions().at(0)->isEnabled());
    EXPECT_TRUE(board->momentCards().at(0)->actionsMenu()->actions().at(1)->isEnabled());
    board->momentCards().at(3)->actionsMenu()->actions().at(0)->trigger();
    EXPECT_EQ(momentIds(scenario()).at(2), u"M3"_s);

    // Cancelling keeps the moment; confirming removes it with its activities.
    board->askDeleteMoment(u"M1"_s);
    ASSERT_TRUE(board->deleteDialog());
    board->deleteDialog()->button(QMessageBox::Cancel)->click();
    settle();
    EXPECT_TRUE(momentIds(scenario()).contains(u"M1"_s));
    board->askDeleteMoment(u"M1"_s);
    board->deleteDialog()->findChild<QPushButton *>(u"confirmDelete"_s)->click();
    settle();
    EXPECT_FALSE(momentIds(scenario()).contains(u"M1"_s));
    EXPECT_EQ(steps(), 3);
    EXPECT_FALSE(board->momentCard(u"M1"_s));
}

// Regression: deleting one of two activities that share an id removed both.
TEST_F(BoardViewsTest, DeletingAnActivityRemovesThatOneOnly)
{
    binding.replace(parse(R"({"sessions":[{"id":"M","activities":[
        {"id":"a","title":"un"},{"id":"a","title":"deux"},{"id":"b","title":"trois"}]}]})"));
    settle();
    MomentCard *moment = board->momentCard(u"M"_s);
    ActivityCard *second = moment->activityCards().at(1);
    second->actionsMenu()->actions().last()->trigger();
    ASSERT_TRUE(moment->deleteDialog());
    moment->deleteDialog()->findChild<QPushButton *>(u"confirmDelete"_s)->click();
    settle();
    QStringList titles;
    for (const Activity &activity : scenario().moment(0)->activities())
        titles.append(activity[u"title"_s]);
    EXPECT_EQ(titles, (QStringList{u"un"_s, u"trois"_s}));
}

TEST_F(BoardViewsTest, CompetencyTagsAndPicker)
{
    ActivityCard *card = activityCard(u"M2"_s, 0);
    EXPECT_TRUE(card->tags()->isVisible());
    const QList<QLabel *> labels = card->tags()->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.at(0)->text(), u"unknown-id"_s);
    EXPECT_EQ(labels.at(0)->textFormat(), Qt::PlainText);

    CompetencySheet sheet(binding, card->ref());
    sheet.show();
    QListWidget *list = sheet.list();
    ASSERT_TRUE(list);
    QListWidgetItem *row = nullptr;
    for (int i = 0; i < list->count() && !row; ++i) {
        if (list->item(i)->flags() & Qt::ItemIsUserCheckable)
            row = list->item(i);
    }
    ASSERT_TRUE(row);
    const QString id = row->data(Qt::UserRole + 1).toString();
    row->setCheckState(Qt::Checked);
    settle();
    EXPECT_EQ(
        QString::fromUtf8(scenario().activity(1, 0)->fields.value(u"tools"_s).toJson({false})),
        u"[\"unknown-id\",\""_s + id + u"\"]"_s);
    EXPECT_EQ(card->tags()->findChildren<QLabel *>().size(), 2);

    // Selection only shows the one known competency chosen.
    sheet.selectionOnly()->setChecked(true);
    int checkable = 0;
    for (int i = 0; i < list->count(); ++i)
        checkable += bool(list->item(i)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(checkable, 1);
    EXPECT_TRUE(sheet.resetButton()->isVisibleTo(&sheet));

    // Removing the unknown tag keeps the other.
    card->tags()->findChildren<QToolButton *>(u"removeCompetency"_s).at(0)->click();
    settle();
    EXPECT_EQ(
        QString::fromUtf8(scenario().activity(1, 0)->fields.value(u"tools"_s).toJson({false})),
        u"[\""_s + id + u"\"]"_s);
    EXPECT_EQ(steps(), 2);
}

// Opened from the card, the sheet holds the window until it is closed, and Escape closes it.
TEST_F(BoardViewsTest, TheCompetencySheetIsModalAndEscapeClosesIt)
{
    scroll.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));
    ActivityCard *card = activityCard(u"M2"_s, 0);
    QToolButton *chip = nullptr;
    for (auto *button : card->findChildren<QToolButton *>()) {
        if (button->accessibleName() == u"Choisir les compétences"_s)
            chip = button;
    }
    ASSERT_NE(chip, nullptr);
    chip->click();
    settle();
    QPointer<CompetencySheet> sheet = scroll.findChild<CompetencySheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_NE(sheet->windowModality(), Qt::NonModal);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet.data(),
                    Qt::Key_Escape);
    settle();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
}

TEST_F(BoardViewsTest, DocumentTextIsNeverRichText)
{
    const CompetencyTags::Tag tag = CompetencyTags::describe(JSONValue(u"<b>x</b>"_s));
    EXPECT_EQ(tag.label, u"<b>x</b>"_s);
    CompetencyTags tags;
    JSONArray tools;
    tools.append(u"<img src=x>"_s);
    tags.setTools(tools);
    QLabel *label = tags.findChild<QLabel *>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->toolTip(), u"&lt;img src=x&gt;"_s);
}

TEST_F(BoardViewsTest, EditingOneCardRebuildsOnlyThatCard)
{
    QList<int> moments, activities;
    for (MomentCard *card : board->momentCards()) {
        moments.append(card->rebuilds());
        for (ActivityCard *activity : card->activityCards())
            activities.append(activity->rebuilds());
    }
    binding.apply([](const Scenario &s) {
        return ScenarioEdits::setActivityField(s, {{0, u"M1"_s}, 1, u"A2"_s}, u"title"_s, u"Q"_s);
    });
    settle();
    QList<int> momentsAfter, activitiesAfter;
    for (MomentCard *card : board->momentCards()) {
        momentsAfter.append(card->rebuilds());
        for (ActivityCard *activity : card->activityCards())
            activitiesAfter.append(activity->rebuilds());
    }
    EXPECT_EQ(momentsAfter, (QList<int>{moments[0] + 1, moments[1], moments[2]}));
    EXPECT_EQ(activitiesAfter, (QList<int>{activities[0], activities[1] + 1, activities[2]}));

    // A drag rebuilds nothing.
    drag(activityCard(u"M1"_s, 0), centreOf(board->momentCard(u"M3"_s)), false);
    QList<int> during;
    for (MomentCard *card : board->momentCards())
        during.append(card->rebuilds());
    EXPECT_EQ(during, momentsAfter);
}

// Pictures of each layout for a person to look at, in both appearances; only when asked.
TEST_F(BoardViewsTest, ScreenshotsWhenAsked)
{
    const QByteArray folder = qgetenv("LUMETRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set LUMETRA_SCREENSHOT_DIR to keep pictures";
    auto *app = qobject_cast<QApplication *>(QApplication::instance());
    for (const bool dark : {false, true}) {
        // The application picks its appearance before any window, so the board is made anew.
        StudioStyle::applyPalette(*app, dark);
        QWidget *content = scroll.takeWidget();
        delete content;
        content = new QWidget();
        auto *layout = new QVBoxLayout(content);
        board = new ScenarioBoard(binding, navigation, content);
        layout->addWidget(board);
        scroll.setWidget(content);
        settle();
        for (const QString &layout : {u"list"_s, u"columns"_s}) {
            navigation.setBoardLayout(layout);
            settle();
            if (layout == u"columns"_s) {
                ActivityCard *source = activityCard(u"M1"_s, 0);
                drag(source, centreOf(activityCard(u"M2"_s, 0)) + QPointF(40, 30), false);
            }
            settle();
            scroll.grab().save(QString::fromLocal8Bit(folder) + u"/board-"_s + layout + u'-' +
                               (dark ? u"dark"_s : u"light"_s) + u".png"_s);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(board, &escape);
        }
    }
    StudioStyle::applyPalette(*app, false);
}

// A large board builds the cards on screen only; the others are placeholders that follow the
// edits, carry their title to assistive tools and become cards once scrolled into view.
TEST_F(BoardViewsTest, ALargeBoardBuildsOnlyTheCardsOnScreen)
{
    const Scenario large = largeScenario();
    const QList<Moment> moments = large.moments();
    binding.replace(large);
    waitForCards();
    ASSERT_EQ(board->placedCards().size(), 8);
    EXPECT_GT(board->momentCards().size(), 0);
    EXPECT_LT(board->momentCards().size(), 8);
    ASSERT_NE(momentAt(0), nullptr);
    const qsizetype built = momentAt(0)->activityCards().size();
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 20);
    EXPECT_EQ(momentAt(7), nullptr);
    ASSERT_NE(momentPlaceholder(7), nullptr);
    EXPECT_EQ(momentPlaceholder(7)->accessibleName(), u"M7"_s);

    const ActivityAddress last{{7, moments.at(7).id()}, 19, moments.at(7).activities().at(19).id()};
    binding.apply([&](const Scenario &s) {
        return ScenarioEdits::setActivityField(s, last, u"title"_s, u"Fin"_s);
    });
    ActivityCard *card = scrollToActivity(7, 19);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->titleField()->text(), u"Fin"_s);
    EXPECT_EQ(momentAt(7)->activityCards().last(), card);
    EXPECT_EQ(momentAt(7)->titleField()->text(), u"M7"_s);
    // Cards built as they are painted take their place in the Tab order when Tab is pressed.
    QTest::keyClick(&scroll, Qt::Key_Tab);
    QWidget *before = card->titleField()->previousInFocusChain();
    while (before && !(before->focusPolicy() & Qt::TabFocus))
        before = before->previousInFocusChain();
    EXPECT_TRUE(momentAt(7)->isAncestorOf(before)) << "the card follows the one above it with Tab";
}

// A card far off screen goes back to a placeholder of its height, unless it holds the focus, and
// is built again with the edits made meanwhile when it comes back.
TEST_F(BoardViewsTest, ACardFarOffScreenGoesBackToItsPlaceholder)
{
    scroll.resize(700, 500);
    binding.replace(largeScenario());
    waitForCards();
    ASSERT_NE(momentAt(0), nullptr);
    ASSERT_NE(momentAt(1), nullptr);
    const int height = momentAt(0)->height();
    momentAt(1)->titleField()->setFocus();
    ASSERT_NE(scrollToActivity(7, 0), nullptr);
    waitForCards();
    EXPECT_EQ(momentAt(0), nullptr);
    ASSERT_NE(momentPlaceholder(0), nullptr);
    EXPECT_TRUE(momentPlaceholder(0)->isVisibleTo(board));
    EXPECT_EQ(momentPlaceholder(0)->height(), height);
    EXPECT_NE(momentAt(1), nullptr) << "the card with the focus stays";

    binding.apply([&](const Scenario &s) {
        return ScenarioEdits::setMomentField(s, s.moments().at(0).id(), u"title"_s, u"Début"_s);
    });
    EXPECT_EQ(momentPlaceholder(0)->accessibleName(), u"Début"_s);
    ActivityCard *card = scrollToActivity(0, 0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(momentAt(0)->titleField()->text(), u"Début"_s);
}

// A moment card scrolled into view is built without repainting the cards already on screen, with
// its activity cards on screen built before it is first painted. Its activities' placeholders are
// as tall as the activity cards built before, so the card does not grow as its own are built.
TEST_F(BoardViewsTest, ACardComingIntoViewLeavesTheCardsOnScreenAlone)
{
    struct Paints : QObject
    {
        QObject *card = nullptr;
        int cardPaints = 0;
        int placeholderPaints = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                cardPaints += watched == card ? 1 : 0;
                placeholderPaints += qobject_cast<ActivityPlaceholder *>(watched) ? 1 : 0;
            }
            return false;
        }
    };
    binding.replace(largeScenario());
    waitForCards();
    ASSERT_NE(momentAt(0), nullptr);
    const int activityHeight = momentAt(0)->activityCards().value(0)->height();
    QScrollBar *sideways =
        board->findChild<QScrollArea *>(u"boardColumns"_s)->horizontalScrollBar();
    // The first card built with its placeholders at that height makes the board taller, once.
    sideways->setValue(600);
    waitForCards();
    ASSERT_NE(momentAt(4), nullptr);
    ASSERT_EQ(momentAt(5), nullptr);
    ActivityPlaceholder *place = placeholder(4, 19);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->height(), activityHeight);

    // Painted before the scroll, as a screen would be.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    Paints paints;
    paints.card = momentAt(2);
    qApp->installEventFilter(&paints);
    sideways->setValue(1200);
    waitForCards();
    qApp->removeEventFilter(&paints);
    ASSERT_NE(momentAt(5), nullptr);
    ASSERT_NE(momentAt(2), nullptr);
    EXPECT_EQ(paints.cardPaints, 0);
    EXPECT_EQ(paints.placeholderPaints, 0);
    EXPECT_EQ(momentAt(4)->height(), momentAt(5)->height());
    // Built in one turn, its activity cards stand one below the other where their placeholders
    // stood.
    const QList<ActivityCard *> built = momentAt(5)->activityCards();
    ASSERT_GE(built.size(), 2);
    for (qsizetype i = 1; i < built.size(); ++i)
        EXPECT_GT(built.at(i)->y(), built.at(i - 1)->geometry().bottom());
}

// Regression: switching from a list scrolled down to columns left columns as short as the
// activities the list had built, with nothing drawn below them.
TEST_F(BoardViewsTest, ColumnsReachedFromAScrolledListAreWhole)
{
    // Descriptions of one to eight lines, as a teacher's are: activities of many heights.
    Scenario large = largeScenario();
    QList<Moment> moments = large.moments();
    for (qsizetype m = 0; m < moments.size(); ++m) {
        QList<Activity> activities = moments[m].activities();
        for (qsizetype a = 0; a < activities.size(); ++a) {
            QStringList lines;
            for (qsizetype l = 0; l <= (m * 7 + a * 3) % 8; ++l)
                lines.append(u"- une ligne de la description de l’activité"_s);
            activities[a].fields.insert(u"description"_s, JSONValue(lines.join(u'\n')));
        }
        moments[m].setActivities(activities);
    }
    large.setMoments(moments);
    navigation.setBoardLayout(u"list"_s);
    binding.replace(large);
    waitForCards();
    for (const double at : {0.2, 0.5}) {
        SCOPED_TRACE(at);
        navigation.setBoardLayout(u"list"_s);
        waitForCards();
        scroll.verticalScrollBar()->setValue(int(scroll.verticalScrollBar()->maximum() * at));
        waitForCards();
        navigation.setBoardLayout(u"columns"_s);
        waitForCards();
        ASSERT_FALSE(board->momentCards().isEmpty());
        // Every column starts at the top: one across the view is on screen down to its real end,
        // which only its card knows.
        const QWidget *viewport = board->findChild<QScrollArea *>(u"boardColumns"_s)->viewport();
        const int left = viewport->mapToGlobal(QPoint(0, 0)).x();
        const int right = left + viewport->width();
        for (QWidget *placed : board->placedCards()) {
            const int x = placed->mapToGlobal(QPoint(0, 0)).x();
            if (x < right && x + placed->width() > left) {
                EXPECT_NE(qobject_cast<MomentCard *>(placed), nullptr)
                    << "a column across the view is not built, at x " << x - left;
            }
        }
        for (MomentCard *card : board->momentCards()) {
            SCOPED_TRACE(card->titleField()->text().toStdString());
            EXPECT_EQ(card->height(), card->layout()->totalHeightForWidth(card->width()));
            QWidget *last = nullptr;
            for (QWidget *child : card->findChildren<QWidget *>()) {
                if ((qobject_cast<ActivityCard *>(child) ||
                     qobject_cast<ActivityPlaceholder *>(child)) &&
                    !child->isHidden() &&
                    (!last || child->mapTo(card, QPoint(0, child->height())).y() >
                                  last->mapTo(card, QPoint(0, last->height())).y()))
                    last = child;
            }
            ASSERT_NE(last, nullptr);
            EXPECT_LT(last->mapTo(card, QPoint(0, last->height())).y(), card->height())
                << "the last activity is cut off";
        }
    }
}

// Scrolled down a column, an activity coming into view is built at its own height: the cards on
// screen above it keep their size and are not painted again, under the co-editors' outline too;
// then the column rests.
// Regressions: laid out at the column's old height, every card on screen was squeezed, then put
// back once the column followed; the outline, made after the column, was not kept static and
// repainted all of the column at each change of its height.
TEST_F(BoardViewsTest, AnActivityComingIntoViewInAColumnLeavesTheColumnAlone)
{
    struct Outlines : CardPresence
    {
        QWidget *createOutline(const QString &, qreal, QWidget *card) override
        {
            return new QWidget(card);
        }
    };
    struct Watch : QObject
    {
        QList<QObject *> kept;
        QWidget *outline = nullptr;
        QWidget *view = nullptr;
        int resized = 0;
        QRegion outlinePainted;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Resize && kept.contains(watched))
                ++resized;
            if (event->type() == QEvent::Paint && watched == outline)
                outlinePainted += static_cast<QPaintEvent *>(event)->region().translated(
                    outline->mapTo(view, QPoint(0, 0)));
            return false;
        }
    };
    Outlines outlines;
    CardPresence::install(&scroll, &outlines);
    // Descriptions of one to four paragraphs: a card is seldom as tall as the one built before.
    QString json = u"{\"sessions\":["_s;
    for (int m = 0; m < 8; ++m) {
        json += u"%1{\"id\":\"M%2\",\"activities\":["_s.arg(m ? u","_s : QString()).arg(m);
        for (int a = 0; a < 20; ++a) {
            QStringList paragraphs(a % 4 + 1, u"Une consigne pour la classe."_s);
            json += u"%1{\"id\":\"A%2-%3\",\"description\":\"%4\"}"_s.arg(
                a ? u","_s : QString(), QString::number(m), QString::number(a),
                paragraphs.join(u"\\n\\n"_s));
        }
        json += u"]}"_s;
    }
    json += u"]}"_s;
    binding.replace(parse(json.toUtf8().constData()));
    waitForCards();
    MomentCard *column = momentAt(0);
    ASSERT_NE(column, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);

    Watch watch;
    watch.view = scroll.viewport();
    for (QObject *child : column->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget->testAttribute(Qt::WA_TransparentForMouseEvents) &&
            widget->geometry() == column->rect() &&
            widget->metaObject() == &QWidget::staticMetaObject)
            watch.outline = widget;
    }
    ASSERT_NE(watch.outline, nullptr);
    // Past the cards built, which all stay; what was on screen before is moved, not painted.
    constexpr int by = 600;
    const QRect stillShown(0, 0, scroll.viewport()->width(), scroll.viewport()->height() - by);
    QRegion kept;
    for (ActivityCard *card : column->activityCards()) {
        watch.kept << card;
        kept += QRect(card->mapTo(scroll.viewport(), QPoint(0, -by)), card->size()) & stillShown;
    }
    ASSERT_FALSE(kept.isEmpty());
    const qsizetype built = column->activityCards().size();
    const int height = column->height();
    qApp->installEventFilter(&watch);
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->value() + by);
    waitForCards();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    qApp->removeEventFilter(&watch);

    ASSERT_GT(column->activityCards().size(), built);
    EXPECT_NE(column->height(), height) << "the cards built differ from their placeholders";
    EXPECT_EQ(column->height(), column->layout()->totalHeightForWidth(column->width()));
    EXPECT_EQ(watch.resized, 0);
    EXPECT_FALSE(watch.outlinePainted.intersects(kept));

    // And then it rests: measured again, a column must not ask to be laid out again.
    struct LayoutRequests : QObject
    {
        int count = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            count += event->type() == QEvent::LayoutRequest &&
                     qobject_cast<MomentCard *>(watched) != nullptr;
            return false;
        }
    };
    QTest::qWait(20);
    LayoutRequests requests;
    qApp->installEventFilter(&requests);
    QTest::qWait(50);
    qApp->removeEventFilter(&requests);
    EXPECT_EQ(requests.count, 0);
}

// A moment card is as tall as its content in either layout: shown notes make it taller and
// hidden ones shorter again. In columns an edit that keeps its height lays out nothing around
// it.
TEST_F(BoardViewsTest, AColumnFollowsItsCardsHeightAndNothingElse)
{
    struct LayoutRequests : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::LayoutRequest ? 1 : 0;
            return false;
        }
    };
    for (const QString &layout : {u"list"_s, u"columns"_s}) {
        SCOPED_TRACE(layout.toStdString());
        navigation.setBoardLayout(layout);
        settle();
        MomentCard *card = board->momentCard(u"M1"_s);
        ASSERT_NE(card, nullptr);
        const int height = card->height();
        auto fits = [&] {
            const QRect notes(card->notes()->mapTo(card, QPoint(0, 0)), card->notes()->size());
            return card->height() == card->layout()->totalHeightForWidth(card->width()) &&
                   (card->notes()->isHidden() || card->rect().contains(notes));
        };
        card->notesButton()->click();
        settle();
        EXPECT_GT(card->height(), height);
        EXPECT_TRUE(fits());
        card->notesButton()->click();
        settle();
        EXPECT_EQ(card->height(), height);
        EXPECT_TRUE(fits());
    }

    LayoutRequests requests;
    board->canvas()->installEventFilter(&requests);
    binding.apply([](const Scenario &s) {
        return ScenarioEdits::setMomentField(s, u"M1"_s, u"title"_s, u"Accueil !"_s);
    });
    settle();
    EXPECT_EQ(board->momentCard(u"M1"_s)->titleField()->text(), u"Accueil !"_s);
    EXPECT_EQ(requests.count, 0);
}

// In columns a card whose height changes, or that gains an activity, repaints only the band
// that moved: what the window shows afterwards is what a full repaint draws, corners, outline
// and shadow included; after a change of width or a sideways scroll too.
TEST_F(BoardViewsTest, WhatTheWindowShowsIsWhatAFullRepaintDraws)
{
    QApplication::setCursorFlashTime(0);
    auto shown = [&] {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        return scroll.screen()
            ->grabWindow(scroll.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Where the window differs from a full repaint, empty when it does not.
    auto stale = [&] {
        const QImage window = shown();
        const QImage full = scroll.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (window.size() != full.size())
            return QRect(QPoint(0, 0), window.size().expandedTo(full.size()));
        QRect where;
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x)
                if (window.pixel(x, y) != full.pixel(x, y))
                    where |= QRect(x, y, 1, 1);
        return where;
    };
    navigation.setBoardLayout(u"list"_s);
    settle();
    navigation.setBoardLayout(u"columns"_s);
    {
        ASSERT_EQ(stale(), QRect());
        MomentCard *card = board->momentCard(u"M1"_s);
        ASSERT_NE(card, nullptr);
        const int height = card->height();
        card->notesButton()->click();
        EXPECT_EQ(stale(), QRect());
        EXPECT_GT(card->height(), height);
        card->notesButton()->click();
        EXPECT_EQ(stale(), QRect());
        EXPECT_EQ(card->height(), height);
        card->addActivityButton()->click();
        EXPECT_EQ(stale(), QRect());
        EXPECT_GT(card->height(), height);
        binding.undoStack()->undo();
        scroll.resize(1100, 900);
        EXPECT_EQ(stale(), QRect());
        QScrollBar *sideways =
            board->findChild<QScrollArea *>(u"boardColumns"_s)->horizontalScrollBar();
        sideways->setValue(sideways->maximum());
        EXPECT_EQ(stale(), QRect());
        sideways->setValue(0);
        scroll.resize(1500, 900);
        EXPECT_EQ(stale(), QRect());
    }
}

// A card that goes away with the focus hands it to what stands in its place, where it stood;
// passed down the Tab chain instead, it scrolled the columns to some other moment.
TEST_F(BoardViewsTest, AReplacedScenarioKeepsTheFocusInPlaceWithoutScrolling)
{
    scroll.resize(700, 500);
    settle();
    momentAt(1)->titleField()->setFocus();
    binding.replace(largeScenario());
    waitForCards();
    auto *columns = board->findChild<QScrollArea *>(u"boardColumns"_s);
    EXPECT_EQ(columns->horizontalScrollBar()->value(), 0);
    ASSERT_NE(momentAt(1), nullptr);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(momentAt(1)->isAncestorOf(QApplication::focusWidget()));
}

// Whichever control of a card has the keyboard focus, the card shows where it is.
TEST_F(BoardViewsTest, EveryControlOfACardShowsWhereTheFocusIs)
{
    scroll.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));
    ActivityCard *activity = activityCard(u"M1"_s, 0);
    ASSERT_NE(activity, nullptr);
    QWidget *moment = board->momentCard(u"M1"_s);
    QList<std::pair<QWidget *, QWidget *>> controls;
    for (QWidget *control : activity->focusChain())
        controls.append(std::pair<QWidget *, QWidget *>(activity, control));
    for (QWidget *control : board->momentCard(u"M1"_s)->focusChain()) {
        if (!activity->isAncestorOf(control))
            controls.append(std::pair<QWidget *, QWidget *>(moment, control));
    }
    int checked = 0;
    for (const auto &[card, control] : controls) {
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(card))
            continue;
        SCOPED_TRACE(control->accessibleName().toStdString());
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        settle();
        const QRect area =
            QRect(control->mapTo(card, QPoint(0, 0)), control->size()).adjusted(-4, -4, 4, 4);
        const QImage before = card->grab(area).toImage();
        control->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_NE(card->grab(area).toImage(), before);
        ++checked;
    }
    EXPECT_GE(checked, 15);
}

// Reached with Tab or Shift+Tab, a placeholder becomes its card and hands the focus to the
// card's first or last control: a moment's, then an activity's inside it.
TEST_F(BoardViewsTest, TheKeyboardReachesCardsNotYetBuilt)
{
    binding.replace(largeScenario());
    waitForCards();
    scroll.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));
    ASSERT_NE(momentPlaceholder(6), nullptr);
    momentPlaceholder(6)->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_NE(momentAt(6), nullptr);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(momentAt(6)->titleField() == QApplication::focusWidget() ||
                momentAt(6)->titleField()->isAncestorOf(QApplication::focusWidget()));

    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason}) {
        SCOPED_TRACE(int(reason));
        ActivityPlaceholder *place = placeholder(6, reason == Qt::TabFocusReason ? 3 : 4);
        ASSERT_NE(place, nullptr);
        place->setFocus(reason);
        settle();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ActivityCard *card = nullptr;
        for (QWidget *up = focused; up && !card; up = up->parentWidget())
            card = qobject_cast<ActivityCard *>(up);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->key()->index, reason == Qt::TabFocusReason ? 3 : 4);
        QWidget *next = reason == Qt::TabFocusReason ? focused->previousInFocusChain()
                                                     : focused->nextInFocusChain();
        EXPECT_FALSE(card->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) &&
                     next->isVisibleTo(card))
            << "the focus went to the card's " << (reason == Qt::TabFocusReason ? "first" : "last")
            << " control";
    }
}

// A card dropped on a placeholder lands where that activity stands, or at the end of a moment
// whose card is not built.
TEST_F(BoardViewsTest, ADropOnAPlaceholderPlacesTheCard)
{
    struct Case
    {
        int moment;
        int activity; // -1: the moment's placeholder
        int expected;
    };
    for (const Case &c : {Case{1, 15, 15}, Case{7, -1, 20}}) {
        SCOPED_TRACE(c.moment);
        binding.replace(largeScenario());
        waitForCards();
        ActivityCard *source = momentAt(0)->activityCards().value(0);
        ASSERT_NE(source, nullptr);
        const QString moved = source->key()->value.id();
        QWidget *place = c.activity < 0 ? static_cast<QWidget *>(momentPlaceholder(c.moment))
                                        : placeholder(c.moment, c.activity);
        ASSERT_NE(place, nullptr);
        drag(source, centreOf(place) - QPointF(0, c.activity < 0 ? 0 : place->height() / 4.0));
        const QList<Activity> target = scenario().moments().at(c.moment).activities();
        ASSERT_EQ(target.size(), 21);
        EXPECT_EQ(target.at(c.expected).id(), moved);
    }
}

namespace {

// Drives the menu that opens next with keys, from inside its own event loop.
void onNextMenu(std::function<void(QMenu *)> keys)
{
    QTimer::singleShot(0, [keys = std::move(keys)] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        keys(menu);
    });
}

// Presses Down in `menu` until `target` is its active item.
bool walkTo(QMenu *menu, QAction *target)
{
    for (int i = 0; i < 12 && menu->activeAction() != target; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    return menu->activeAction() == target;
}

} // namespace

// An activity goes to another moment from the keyboard alone: one step, at the end, as a drop
// on that moment's "Activité" button would put it.
TEST_F(BoardViewsTest, MovingAnActivityToAnotherMomentFromItsMenu)
{
    ActivityCard *card = activityCard(u"M1"_s, 0);
    QStringList labels;
    QList<bool> enabled;
    bool chosen = false;
    onNextMenu([&](QMenu *actions) {
        ASSERT_TRUE(walkTo(actions, card->moveMenu()->menuAction()));
        QTest::keyClick(actions, Qt::Key_Right);
        auto *moments = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_EQ(moments, card->moveMenu());
        for (QAction *action : moments->actions()) {
            labels.append(action->text());
            enabled.append(action->isEnabled());
        }
        ASSERT_TRUE(walkTo(moments, moments->actions().value(1)));
        QTest::keyClick(moments, Qt::Key_Return);
        chosen = true;
    });
    QApplication::setActiveWindow(&scroll);
    card->actionsButton()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), card->actionsButton());
    QTest::keyClick(card->actionsButton(), Qt::Key_Space);
    settle();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(labels, (QStringList{u"Accueil"_s, u"Expérience"_s, u"Bilan"_s}));
    EXPECT_EQ(enabled, (QList<bool>{false, true, true}));
    EXPECT_EQ(activityIds(scenario(), 0), QStringList{u"A2"_s});
    EXPECT_EQ(activityIds(scenario(), 1), (QStringList{u"A3"_s, u"A1"_s}));
    EXPECT_EQ(steps(), 1);
    // Regression: the card was rebuilt in its new moment and the keyboard focus was lost.
    settle();
    // The window's own focus: the offscreen platform does not hand the activation back from a
    // closed menu, a window manager does.
    EXPECT_EQ(scroll.focusWidget(), activityCard(u"M2"_s, 1)->actionsButton());
    binding.undoStack()->undo();
    EXPECT_EQ(activityIds(scenario(), 0), (QStringList{u"A1"_s, u"A2"_s}));

    // A moment without a title is named by its number.
    binding.apply([](const Scenario &s) {
        return ScenarioEdits::setMomentField(s, {2, u"M3"_s}, u"title"_s, JSONValue(u" "_s));
    });
    settle();
    QMenu *menu = activityCard(u"M2"_s, 0)->moveMenu();
    emit menu->aboutToShow();
    EXPECT_EQ(menu->actions().value(2)->text(), u"Moment 3"_s);
}

// The board's formula images typeset each distinct formula once; cards show it as an image.
TEST_F(BoardViewsTest, FormulasOnCardsAreTypesetOnceAndShownAsImages)
{
    formulas.setTypesetter(std::make_unique<KaTeXTypesetter>());
    const int before = formulas.typesetCount();
    const QString text = u"Énergie : $E = mc^2$ au repos"_s;
    for (const QString &id : {u"A1"_s, u"A2"_s})
        binding.apply([&](const Scenario &s) {
            return ScenarioEdits::setActivityField(s, {{0, u"M1"_s}, id == u"A1"_s ? 0 : 1, id},
                                                   u"description"_s, text);
        });
    settle();
    const auto previews = [&] {
        QList<const NativeMarkdownPreview *> out;
        for (int i : {0, 1})
            out.append(static_cast<const NativeMarkdownPreview *>(
                activityCard(u"M1"_s, i)->description()->preview()));
        return out;
    };
    // The formulas' images, in the order they appear.
    const auto images = [](const NativeMarkdownPreview *preview) {
        QList<QImage> out;
        const QTextDocument &doc = preview->document();
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (const QTextCharFormat f = it.fragment().charFormat();
                    f.hasProperty(QTextFormat::ImageName))
                    out.append(
                        doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                            .value<QImage>());
        return out;
    };
    const auto allTypeset = [&] {
        return std::ranges::all_of(previews(), [&](auto *p) { return images(p).size() == 1; });
    };
    ASSERT_TRUE(QTest::qWaitFor(allTypeset, 30000));
    for (const NativeMarkdownPreview *preview : previews()) {
        EXPECT_EQ(preview->document().toPlainText(), u"Énergie : \uFFFC au repos"_s)
            << "the image stands where the source was";
        EXPECT_GT(images(preview).first().width(), 30);
    }
    EXPECT_EQ(formulas.typesetCount() - before, 1) << "the same formula is typeset once";
    const QRgb lightInk = inkOf(images(previews().first()).first());

    // The dark appearance asks for the formula in its own colour.
    auto *app = qobject_cast<QApplication *>(QApplication::instance());
    StudioStyle::applyPalette(*app, true);
    settle();
    const auto recoloured = [&] {
        return allTypeset() && inkOf(images(previews().first()).first()) != lightInk;
    };
    EXPECT_TRUE(QTest::qWaitFor(recoloured, 30000));
    EXPECT_GT(qGray(inkOf(images(previews().last()).first())), qGray(lightInk));
    EXPECT_EQ(formulas.typesetCount() - before, 2);
    StudioStyle::applyPalette(*app, false);
}

// Regression: the card's menus opened with the keyboard on their first item, so that arrows did
// not move from the current value.
TEST_F(BoardViewsTest, ReturnOpensTheMenusOfCardsAsSpaceDoes)
{
    ActivityCard *card = activityCard(u"M1"_s, 0);
    ASSERT_TRUE(card);
    const struct
    {
        const char *name;
        QToolButton *button;
    } buttons[] = {{"activity actions", card->actionsButton()},
                   {"moment actions", board->momentCard(u"M1"_s)->actionsButton()},
                   {"mode", card->modeChip(u"groupMode"_s)},
                   {"aias", card->aiasChip()}};
    QApplication::setActiveWindow(&scroll);
    for (const auto &b : buttons) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            SCOPED_TRACE(std::string(b.name) + ' ' + std::to_string(key));
            ASSERT_TRUE(b.button);
            QMenu *shown = nullptr;
            onNextMenu([&](QMenu *menu) {
                shown = menu;
                menu->close();
            });
            b.button->setFocus();
            QTest::keyClick(b.button, key);
            settle();
            EXPECT_EQ(shown, b.button->menu());
        }
    }
}

// Regression: Return did nothing on a card's "⋯" button, and after "Déplacer vers" the focus
// stayed on a card below the fold until the next Tab.
TEST_F(BoardViewsTest, TheKeyboardMovesACardAndFollowsItOnScreen)
{
    const Scenario large = largeScenario();
    binding.replace(large);
    waitForCards();
    const QString moved = large.moments().at(0).activities().at(0).id();
    ActivityCard *card = activityCard(large.moments().at(0).id(), 0);
    ASSERT_TRUE(card);
    bool chosen = false;
    onNextMenu([&](QMenu *actions) {
        ASSERT_TRUE(walkTo(actions, card->moveMenu()->menuAction()));
        QTest::keyClick(actions, Qt::Key_Right);
        auto *moments = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_EQ(moments, card->moveMenu());
        ASSERT_TRUE(walkTo(moments, moments->actions().value(1)));
        QTest::keyClick(moments, Qt::Key_Return);
        chosen = true;
    });
    QApplication::setActiveWindow(&scroll);
    card->actionsButton()->setFocus();
    QTest::keyClick(card->actionsButton(), Qt::Key_Return);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(activityIds(scenario(), 1).last(), moved);

    ActivityCard *landed = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto *focused = qobject_cast<QWidget *>(scroll.focusWidget());
        for (ActivityCard *c : board->findChildren<ActivityCard *>()) {
            if (c->key() && c->key()->value.id() == moved && focused == c->actionsButton())
                landed = c;
        }
        return landed != nullptr;
    }));
    // On screen, inside the board's columns and the window's scroll area.
    const QRect shown(landed->mapTo(&scroll, QPoint(0, 0)), landed->size());
    EXPECT_TRUE(scroll.viewport()->geometry().contains(shown.topLeft()))
        << shown.y() << " in " << scroll.viewport()->height();
}

TEST_F(BoardViewsTest, CardMenusStartOnTheCurrentValue)
{
    const ActivityAddress first{{0, u"M1"_s}, 0, u"A1"_s};
    binding.apply([&](const Scenario &s) {
        const Scenario grouped =
            ScenarioEdits::setActivityField(s, first, u"groupMode"_s, u"subgroups"_s);
        return ScenarioEdits::setAias(grouped, first, u"4"_s);
    });
    settle();
    ActivityCard *card = activityCard(u"M1"_s, 0);
    const struct
    {
        QToolButton *button;
        QString value;
    } cases[] = {{card->typeButton(), u"read"_s},
                 {card->modeChip(u"groupMode"_s), u"subgroups"_s},
                 {card->aiasChip(), u"4"_s}};
    for (const auto &[button, value] : cases) {
        SCOPED_TRACE(value.toStdString());
        QString active;
        onNextMenu([&](QMenu *menu) {
            if (menu->activeAction())
                active = menu->activeAction()->data().toString();
            menu->close();
        });
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        settle();
        EXPECT_EQ(active, value);
    }
}

// Revealing a moment (from the sidebar, or a new one) brings its start into view, its leading
// edge and its top at the view's, however tall it is; a tall moment was centred instead, the
// middle of its activities on screen and its title out of sight.
TEST_F(BoardViewsTest, RevealingAMomentShowsItsStart)
{
    scroll.resize(900, 500);
    binding.replace(largeScenario());
    waitForCards();
    auto *columns = board->findChild<QScrollArea *>(u"boardColumns"_s);
    for (int index : {5, 2, 7}) {
        SCOPED_TRACE(index);
        const QString id = scenario().moments().at(index).id();
        ASSERT_TRUE(board->reveal(id));
        waitForCards();
        QWidget *card = board->momentCard(id);
        ASSERT_NE(card, nullptr);
        ASSERT_GT(card->height(), scroll.viewport()->height());
        // The last moments cannot reach the left edge: the columns end with the add card.
        const int x = card->mapTo(columns->viewport(), QPoint(0, 0)).x();
        const QScrollBar *sideways = columns->horizontalScrollBar();
        if (sideways->value() == sideways->maximum())
            EXPECT_TRUE(x >= 0 && x + card->width() <= columns->viewport()->width()) << x;
        else
            EXPECT_EQ(x, 0);
        EXPECT_EQ(card->mapTo(scroll.viewport(), QPoint(0, 0)).y(), 0);
    }
}

// Regression: a description's last line was cut. A formula stands on its line's baseline and
// its lower part (the depth: a fraction's denominator, a sum's index) hangs below it, outside
// the height the text asked for; and formulas arrive after the board is laid out, as at launch,
// when a column card kept the height of its source text and squeezed the description.
TEST_F(BoardViewsTest, ADescriptionEndingOnAFormulaShowsItsLastLineWhole)
{
    // Green above the baseline, red below it.
    constexpr qreal depth = 14;
    struct Late : FormulaTypesetter
    {
        void typeset(const FormulaImageKey &key, Done done) override
        {
            QImage image(QSize(30, 36) * key.devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(key.devicePixelRatio);
            image.fill(QColor(0, 255, 0));
            const int below = int(depth * key.devicePixelRatio);
            for (int y = image.height() - below; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb(255, 0, 0));
            waiting.append([done, image] { done({image, depth}); });
        }
        QList<std::function<void()>> waiting;
    };
    auto owned = std::make_unique<Late>();
    Late *late = owned.get();
    formulas.setTypesetter(std::move(owned));

    const QString text =
        u"Première ligne.\n\nLa moyenne $\\bar{x} = \\frac{1}{n}\\sum_i x_i$ d’une "
        "série."_s;
    binding.apply([&](const Scenario &s) {
        return ScenarioEdits::setActivityField(s, {{0, u"M1"_s}, 0, u"A1"_s}, u"description"_s,
                                               text);
    });
    for (const QString &layout : {u"columns"_s, u"list"_s}) {
        SCOPED_TRACE(layout.toStdString());
        navigation.setBoardLayout(layout);
        settle();
        // Typeset once, shown from the cache in the next layout.
        if (layout == u"columns"_s) {
            ASSERT_TRUE(waitUntil([&] { return !late->waiting.isEmpty(); }));
        }
        for (const auto &deliver : std::exchange(late->waiting, {}))
            deliver();
        // The new height climbs one widget of the card per turn.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        ActivityCard *card = activityCard(u"M1"_s, 0);
        ASSERT_NE(card, nullptr);
        const QImage drawn = card->grab().toImage();
        // Rows holding a pixel of the colour (the image may be drawn between pixels).
        const auto rows = [&](QRgb colour) {
            int count = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (const QRgb p = drawn.pixel(x, y);
                        std::abs(qRed(p) - qRed(colour)) < 60 &&
                        std::abs(qGreen(p) - qGreen(colour)) < 60 && qBlue(p) < 60) {
                        ++count;
                        break;
                    }
            return count;
        };
        const int ratio = int(drawn.devicePixelRatio());
        EXPECT_EQ(rows(qRgb(0, 255, 0)), (36 - int(depth)) * ratio);
        EXPECT_EQ(rows(qRgb(255, 0, 0)), int(depth) * ratio) << "the part below the line";
        MomentCard *moment = board->momentCard(u"M1"_s);
        EXPECT_EQ(moment->height(), moment->layout()->totalHeightForWidth(moment->width()));
    }
}

// Regression: a card's header, a few pixels wider than a column, lent the card its minimum
// width, and the column measured the card's text at that width, which the card never gets: a
// last line that wraps at the card's own width was left out.
TEST_F(BoardViewsTest, AColumnMeasuresACardsTextAtTheCardsWidth)
{
    // Formulas typeset when the test hands them out, green above the baseline and red below.
    constexpr int tall = 36;
    constexpr int depth = 14;
    struct Late : FormulaTypesetter
    {
        void typeset(const FormulaImageKey &key, Done done) override
        {
            waiting.append({key, std::move(done)});
        }
        QList<std::pair<FormulaImageKey, Done>> waiting;
    };
    auto owned = std::make_unique<Late>();
    Late *late = owned.get();
    formulas.setTypesetter(std::move(owned));
    const auto image = [](const FormulaImageKey &key, int width) {
        QImage image(QSize(width, tall) * key.devicePixelRatio,
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(key.devicePixelRatio);
        image.fill(QColor(0, 255, 0));
        for (int y = int((tall - depth) * key.devicePixelRatio); y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        return FormulaImage{image, qreal(depth)};
    };

    // Every chip of the header set, as a teacher's cards have them: the row is at its widest.
    const QList<std::pair<QString, QString>> fields{
        {u"description"_s, u"La moyenne d’une série :\n\n$a$ $b$"_s},
        {u"groupMode"_s, u"subgroups"_s},
        {u"teachingMode"_s, u"directed"_s},
        {u"syncMode"_s, u"async"_s},
        {u"locationMode"_s, u"location_based"_s},
        {u"evaluationMode"_s, u"none"_s}};
    for (const auto &[key, value] : fields)
        binding.apply([&](const Scenario &s) {
            return ScenarioEdits::setActivityField(s, {{0, u"M1"_s}, 0, u"A1"_s}, key, value);
        });
    binding.apply([&](const Scenario &s) {
        return ScenarioEdits::setAias(s, {{0, u"M1"_s}, 0, u"A1"_s}, u"1"_s);
    });
    navigation.setBoardLayout(u"columns"_s);
    settle();
    ActivityCard *card = activityCard(u"M1"_s, 0);
    ASSERT_NE(card, nullptr);
    // The two formulas of the last line, one pixel too wide together for the card's width: the
    // second one goes to a line of its own. The typesetter is asked for one at a time.
    const auto *preview =
        static_cast<const NativeMarkdownPreview *>(card->description()->preview());
    const qreal space = QFontMetricsF(preview->document().defaultFont()).horizontalAdvance(u' ');
    const int second = int(std::ceil(preview->width() + 1 - 100 - space));
    for (int formula = 0; formula < 2; ++formula) {
        ASSERT_TRUE(waitUntil([&] { return !late->waiting.isEmpty(); }));
        auto [key, done] = late->waiting.takeFirst();
        done(image(key, key.source == u"a"_s ? 100 : second));
    }
    // The new height climbs one widget of the card per turn.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();

    // Columns first, then the list's wider cards, where both formulas share the line.
    for (const int lines : {2, 1}) {
        SCOPED_TRACE(lines);
        if (lines == 1) {
            navigation.setBoardLayout(u"list"_s);
            settle();
        }
        card = activityCard(u"M1"_s, 0);
        ASSERT_NE(card, nullptr);
        const QImage drawn = card->grab().toImage();
        // Rows holding a pixel of the colour.
        const auto rows = [&](QRgb colour) {
            int count = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (const QRgb p = drawn.pixel(x, y);
                        std::abs(qRed(p) - qRed(colour)) < 60 &&
                        std::abs(qGreen(p) - qGreen(colour)) < 60 && qBlue(p) < 60) {
                        ++count;
                        break;
                    }
            return count;
        };
        // To a row per line: a line may stand between pixels.
        const int ratio = int(drawn.devicePixelRatio());
        EXPECT_NEAR(rows(qRgb(0, 255, 0)), lines * (tall - depth) * ratio, lines);
        EXPECT_NEAR(rows(qRgb(255, 0, 0)), lines * depth * ratio, lines) << "below the line";
        MomentCard *moment = board->momentCard(u"M1"_s);
        EXPECT_EQ(moment->height(), moment->layout()->totalHeightForWidth(moment->width()));
    }
}
