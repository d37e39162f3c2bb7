/*
 * Exercises the parameters form and the learning outcomes editor on a live scenario. A test
 * typically builds a widget on a binding, types or clicks, then reads the stored JSON back, so
 * display and storage are both covered. Number fields parse in the interface language and bound
 * what they store. Outcomes go through a separate editor, opened from the list, which writes its
 * draft on save. Language, locale and palette are shared by the process, so they are set before
 * the widgets are built and undone at the end.
 */
#include "panels/views/ParametersView.h"

#include "catalogues/SchoolCatalog.h"
#include "model/L10n.h"
#include "panels/views/BloomOutcomes.h"
#include "richtext/views/ExpandableText.h"
#include "style/GrowingTextEdit.h"
#include "style/StudioField.h"
#include "style/StudioStyle.h"
#include "support/panels/views/BoundScenario.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Asks the binding at each call, so the result reflects the last edit.
JSONValue metaValue(const ScenarioBinding &binding, const QString &key)
{
    return binding.scenario().meta().value(key);
}

// Selecting everything makes the typed text replace the old one, and Return ends the edit as a
// user would. Callers show the view first, so that the field can take the focus.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

TEST(ParametersView, ScenarioWithoutMetaShowsFallbacksAndTheFirstEditWritesOneKey)
{
    L10n::Scope french(u"fr"_s);
    BoundScenario bound(scenarioOf(R"({"sessions":[]})"));
    ParametersView view(bound.binding);
    view.resize(1100, 900);
    view.show();
    EXPECT_EQ(view.titleField()->toPlainText(), QString());
    // Two different fallbacks: a missing number of days shows 0, a missing day length shows 7.
    EXPECT_EQ(view.timeInput(u"learningDays"_s)->text(), u"0"_s);
    EXPECT_EQ(view.timeInput(u"dayHours"_s)->text(), u"7"_s);
    EXPECT_EQ(view.select(u"modeDelivery"_s)->currentText(), u"À définir"_s);
    EXPECT_EQ(view.designedTimeText(), u"0 j  0 h  0 min"_s);

    typeInto(view.timeInput(u"learningDays"_s), u"2"_s);
    // Compares the whole object: the fallback 7 for the day length is displayed but must not be
    // stored along with the edit.
    EXPECT_EQ(bound.binding.scenario().fields.value(u"meta"_s),
              JSONValue(JSONObject{{u"learningDays"_s, 2}}));
}

TEST(ParametersView, NumbersAreBoundedAndTextsStoredAsStrings)
{
    L10n::Scope french(u"fr"_s);
    LocaleScope locale(L10n::frenchLocale());
    BoundScenario bound(
        scenarioOf(R"({"meta":{"learningDays":"3","sizeClass":24,"name":"T"},"sessions":[]})"));
    ParametersView view(bound.binding);
    view.resize(1100, 900);
    view.show();
    // The stored "3" is text and not a number, so the field shows its fallback 0 rather than
    // converting it.
    EXPECT_EQ(view.timeInput(u"learningDays"_s)->text(), u"0"_s);
    // The reverse case: a stored number appears as text in a text field, and the edit further down
    // stores a string in its place.
    EXPECT_EQ(view.contextField(u"sizeClass"_s)->toPlainText(), u"24"_s);

    // Negative input is raised to 0 and 250000 is cut to 100000. "0,5" has the French decimal
    // comma and ends as 1, so the day length does not become zero.
    const struct
    {
        const char16_t *key;
        const char16_t *typed;
        double stored;
    } cases[] = {{u"learningHours", u"-5", 0},
                 {u"learningMinutes", u"250000", 100000},
                 {u"dayHours", u"0,5", 1}};
    for (const auto &c : cases) {
        const QString key = QString::fromUtf16(c.key);
        SCOPED_TRACE(key.toStdString());
        typeInto(view.timeInput(key), QString::fromUtf16(c.typed));
        EXPECT_EQ(metaValue(bound.binding, key), JSONValue(c.stored));
        // The field is rewritten with the stored value, grouped by the current locale, so the user
        // sees what was really kept.
        EXPECT_EQ(view.timeInput(key)->text(), QLocale().toString(c.stored, 'f', 0));
    }
    // Text that does not parse writes nothing.
    const Scenario before = bound.binding.scenario();
    typeInto(view.timeInput(u"learningHours"_s), u"abc"_s);
    // Comparing whole scenarios shows that no other key changed either.
    EXPECT_EQ(bound.binding.scenario(), before);

    view.contextField(u"sizeClass"_s)->setPlainText(u"25"_s);
    EXPECT_EQ(metaValue(bound.binding, u"sizeClass"_s), JSONValue(u"25"_s));
    view.titleField()->clear();
    // Clearing the title stores an empty string and keeps the key.
    EXPECT_EQ(metaValue(bound.binding, u"name"_s), JSONValue(QString()));
}

TEST(ParametersView, NumbersFollowTheInterfaceLanguageAndFitTheirField)
{
    // The system speaks English; the interface is French.
    LocaleScope system(QLocale(QLocale::English, QLocale::UnitedStates));
    L10n::Scope french(u"fr"_s);
    BoundScenario bound(scenarioOf(R"({"meta":{"learningMinutes":100000},"sessions":[]})"));
    ParametersView view(bound.binding);
    view.resize(1100, 900);
    view.show();
    QLineEdit *field = view.timeInput(u"learningMinutes"_s);
    // French groups digits with a narrow no-break space; the American locale would give "100,000".
    EXPECT_EQ(field->text(), u"100\u202F000"_s);
    // The field must hold the largest number it accepts with 8 pixels to spare, or digits would be
    // cut off.
    EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(field->text()) + 8);

    // A space between digit groups is accepted on input, so a number can be typed much as it is
    // shown.
    typeInto(view.timeInput(u"learningHours"_s), u"48 310"_s);
    EXPECT_EQ(metaValue(bound.binding, u"learningHours"_s), JSONValue(48310.0));
}

TEST(ParametersView, DesignedTimeFollowsTheActivitiesAndTheDayLength)
{
    L10n::Scope french(u"fr"_s);
    LocaleScope locale(L10n::frenchLocale());
    BoundScenario bound(scenarioOf(R"({"meta":{"dayHours":7},"sessions":[{"id":"m","activities":[
        {"id":"a","duration":300},{"id":"b","duration":200}]}]})"));
    ParametersView view(bound.binding);
    // 300 + 200 = 500 minutes. A day of 7 hours is 420, which leaves 80: one hour and 20 minutes.
    EXPECT_EQ(view.designedTimeText(), u"1 j  1 h  20 min"_s);
    view.show();
    typeInto(view.timeInput(u"dayHours"_s), u"7,5"_s);
    // The typed 7,5 is rounded to 8 hours: 500 − 480 = 20 minutes. A day of exactly 7.5 hours
    // would leave 50.
    EXPECT_EQ(view.designedTimeText(), u"1 j  0 h  20 min"_s);
}

TEST(ParametersView, PickingASchoolSystemIsOneStepAndClearsTheLevel)
{
    L10n::Scope french(u"fr"_s);
    const SchoolCatalog *schools = SchoolCatalog::shared().value();
    ASSERT_TRUE(schools);
    // Two systems are needed, one to pick first and one to change to.
    ASSERT_GE(schools->systems.size(), 2);
    const QString first = schools->systems[0].value;
    const QString second = schools->systems[1].value;
    BoundScenario bound(scenarioOf(R"({"meta":{"modeDelivery":"elsewhere"},"sessions":[]})"));
    ParametersView view(bound.binding);
    // A stored value no choice lists shows as an extra first entry.
    EXPECT_EQ(view.select(u"modeDelivery"_s)->itemText(0), u"elsewhere"_s);
    EXPECT_EQ(view.select(u"modeDelivery"_s)->currentIndex(), 0);
    QComboBox *system = view.select(u"schoolSystem"_s);
    QComboBox *level = view.select(u"schoolLevel"_s);
    ASSERT_TRUE(system && level);
    // Levels depend on the system, so this pop-up stays disabled until one is chosen.
    EXPECT_FALSE(level->isEnabled());

    // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is sent by
    // hand once the index is set. Items are found by their data, not by their visible text.
    const auto pick = [](QComboBox *box, const QString &value) {
        const int index = box->findData(value);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    pick(system, first);
    EXPECT_TRUE(level->isEnabled());
    // One entry more than there are levels, as the list also holds an entry that is not a level.
    EXPECT_EQ(level->count(), 1 + schools->levelsOf(first).size());
    // A system may have no levels; then there is none to pick, and the clearing below starts from
    // an unset value.
    if (!schools->levelsOf(first).isEmpty()) {
        pick(level, schools->levelsOf(first)[0].value);
        EXPECT_EQ(metaValue(bound.binding, u"schoolLevel"_s),
                  JSONValue(schools->levelsOf(first)[0].value));
    }
    QCoreApplication::processEvents(); // ends the turn so the next pick is its own step
    const int steps = bound.binding.undoStack()->count();
    pick(system, second);
    // The new system and the emptied level belong together: as two steps, one undo would take back
    // just half of the change.
    EXPECT_EQ(bound.binding.undoStack()->count(), steps + 1);
    EXPECT_EQ(metaValue(bound.binding, u"schoolSystem"_s), JSONValue(second));
    // A level of the first system has no meaning under the second, so it is overwritten with an
    // empty string.
    EXPECT_EQ(metaValue(bound.binding, u"schoolLevel"_s), JSONValue(QString()));
    bound.binding.undoStack()->undo();
    EXPECT_EQ(metaValue(bound.binding, u"schoolSystem"_s), JSONValue(first));
}

TEST(ParametersView, LayoutFollowsTheWidth)
{
    BoundScenario bound(scenarioOf(R"({"sessions":[]})"));
    ParametersView view(bound.binding);
    view.show();
    view.resize(1200, 800);
    // Events are processed after each resize, before the layout is read. The widths 1200 and 700
    // lie on either side of the limit.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.wideLayout());
    view.resize(700, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.wideLayout());
}

// Regression: assistive tools named each pop-up by its choice ("À définir").
TEST(ParametersView, PopUpsAreNamedByTheirLabelAndReadTheirChoice)
{
    L10n::Scope french(u"fr"_s);
    BoundScenario bound(scenarioOf(R"({"sessions":[]})"));
    ParametersView view(bound.binding);
    view.show();
    QComboBox *delivery = view.select(u"modeDelivery"_s);
    ASSERT_TRUE(delivery);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(delivery);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    // The name must be the fixed label, and the choice goes into the value. With the choice as its
    // name, a listener would hear "À définir" without learning which field it belongs to.
    EXPECT_EQ(iface->text(QAccessible::Name), delivery->accessibleName());
    EXPECT_NE(iface->text(QAccessible::Name), delivery->currentText());
    EXPECT_EQ(iface->text(QAccessible::Value), u"À définir"_s);
    delivery->setCurrentIndex(delivery->count() - 1);
    // The interface obtained earlier reports the new choice, so it must read the value live.
    EXPECT_EQ(iface->text(QAccessible::Value), delivery->currentText());
    ASSERT_TRUE(iface->actionInterface());
    // Opening the list must be offered as an action, so that it can be done without a mouse.
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
}

// Regression: in the dark appearance the number fields had almost no border.
TEST(ParametersView, NumberFieldsShowTheirEdgeInBothAppearances)
{
    // The palette belongs to the whole application, so it is kept and put back for the tests that
    // follow. The loop checks with EXPECT, not ASSERT, so a failure still reaches that last line.
    const QPalette previous = QApplication::palette();
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        SCOPED_TRACE(appearance == Appearance::Dark ? "dark" : "light");
        QApplication::setPalette(StudioStyle::palette(appearance));
        BoundScenario bound(scenarioOf(R"({"sessions":[]})"));
        ParametersView view(bound.binding);
        view.resize(1100, 900);
        view.show();
        QCoreApplication::processEvents();
        QLineEdit *field = view.timeInput(u"dayHours"_s);
        const QImage shot = view.grab().toImage();
        // The leftmost column at half height is the border itself, clear of the corners; three
        // pixels further left lies the background.
        const QPoint edge = field->mapTo(&view, QPoint(0, field->height() / 2));
        const QColor border = shot.pixelColor(edge);
        const QColor around = shot.pixelColor(edge - QPoint(3, 0));
        // Lightness runs from 0 to 255. The absolute difference is used because a border may be
        // darker or lighter than what surrounds it.
        EXPECT_GT(std::abs(border.lightness() - around.lightness()), 24)
            << border.name().toStdString() << " on " << around.name().toStdString();
    }
    QApplication::setPalette(previous);
}

TEST(ParametersView, ReadOnlyDisablesEverything)
{
    // One stored outcome, so that a first row with a remove button exists to be checked.
    BoundScenario bound(scenarioOf(R"({"meta":{"sliders":[{"text":"a"}]},"sessions":[]})"));
    // Set before the view exists, so the state must be read at construction. Switching it back
    // below tests that an open view follows the change.
    bound.binding.setReadOnly(true);
    ParametersView view(bound.binding);
    EXPECT_FALSE(view.titleField()->isEnabled());
    EXPECT_FALSE(view.timeInput(u"dayHours"_s)->isEnabled());
    EXPECT_FALSE(view.outcomes()->addButton()->isEnabled());
    EXPECT_FALSE(view.outcomes()->removeButton(0)->isEnabled());
    bound.binding.setReadOnly(false);
    EXPECT_TRUE(view.titleField()->isEnabled());
}

TEST(ParametersView, EnglishInterfaceUsesTheStringTable)
{
    L10n::Scope english(u"en"_s);
    if (!L10n::hasEnglishTable())
        GTEST_SKIP() << "no English table";
    BoundScenario bound(scenarioOf(R"({"meta":{"dayHours":7},"sessions":[{"id":"m","activities":[
        {"id":"a","duration":500}]}]})"));
    ParametersView view(bound.binding);
    // 500 minutes with a day of 420: the same sum as in French, with "d" in place of "j".
    EXPECT_EQ(view.designedTimeText(), u"1 d  1 h  20 min"_s);
    EXPECT_EQ(view.titleField()->placeholderText(), u"Scenario title"_s);
}

TEST(BloomOutcomes, AddEditTypeAndRemoveThroughTheWidgets)
{
    L10n::Scope french(u"fr"_s);
    BoundScenario bound(scenarioOf(R"({"meta":{},"sessions":[]})"));
    BloomOutcomes list(bound.binding);
    // The hint stands in for the empty list; it goes with the first outcome and comes back when
    // the last is removed.
    EXPECT_TRUE(list.hintShown());
    EXPECT_EQ(list.rowCount(), 0);

    list.addButton()->click();
    BloomEditor *editor = list.editor();
    ASSERT_TRUE(editor);
    // A new draft already has a category, so saving still waits for the verb and the sentence.
    EXPECT_EQ(editor->draft().category, u"comprendre"_s);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    ASSERT_FALSE(editor->verbChips().isEmpty());
    // Read from the chip, so the test holds whatever verbs the catalogue lists.
    const QString verb = editor->verbChips()[0]->text();
    editor->verbChips()[0]->click();
    EXPECT_EQ(editor->verbField()->text(), verb);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // The sentence's assistant purpose names the chosen category and verb.
    const QVariantMap purpose = editor->sentence()->aiPurpose().toMap();
    EXPECT_EQ(purpose.value(u"purpose"_s), QVariant(u"outcome"_s));
    EXPECT_EQ(purpose.value(u"verb"_s), QVariant(verb));
    // Spaces and line breaks alone count as an empty sentence.
    editor->sentence()->edit(u" \n "_s);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->sentence()->edit(u"le cycle de l’eau"_s);
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();

    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_FALSE(list.hintShown());
    const JSONObject saved = OutcomeList::outcomes(bound.binding.scenario()).at(0).toObject();
    // Exactly these five keys are stored, listed in alphabetical order.
    EXPECT_EQ(saved.keys(),
              (QStringList{u"category"_s, u"categoryLabel"_s, u"id"_s, u"text"_s, u"verb"_s}));
    EXPECT_EQ(saved.value(u"category"_s), JSONValue(u"comprendre"_s));
    EXPECT_EQ(list.badge(0)->text(), verb);

    // The badge reopens the outcome; another category keeps the typed verb.
    list.badge(0)->click();
    // Asked for again instead of reusing the pointer from before the save.
    editor = list.editor();
    ASSERT_TRUE(editor);
    // Any category but the current one will do; the loop keeps the last it meets.
    QAbstractButton *other = nullptr;
    for (QAbstractButton *segment : editor->categoryButtons()) {
        if (segment->property("categoryId").toString() != u"comprendre"_s)
            other = segment;
    }
    ASSERT_TRUE(other);
    other->click();
    EXPECT_EQ(editor->verbField()->text(), verb);
    editor->saveButton()->click();
    const JSONObject edited = OutcomeList::outcomes(bound.binding.scenario()).at(0).toObject();
    // Saving a reopened outcome changes it in place: the id survives while the category differs.
    EXPECT_EQ(edited.value(u"id"_s), saved.value(u"id"_s));
    EXPECT_NE(edited.value(u"category"_s), saved.value(u"category"_s));

    // Text changed in the list itself is stored at once, without the editor or its save button.
    list.sentence(0)->setPlainText(u"autre"_s);
    EXPECT_EQ(OutcomeList::text(OutcomeList::outcomes(bound.binding.scenario()), 0), u"autre"_s);
    list.removeButton(0)->click();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(list.hintShown());
}

TEST(BloomEditor, TheSelectedLevelLooksSelected)
{
    L10n::Scope french(u"fr"_s);
    BoundScenario bound(scenarioOf(R"({"meta":{},"sessions":[]})"));
    BloomOutcomes list(bound.binding);
    list.addButton()->click();
    BloomEditor *editor = list.editor();
    ASSERT_TRUE(editor);
    editor->show();
    QCoreApplication::processEvents();
    // The middle of a segment: its fill, away from the label.
    const auto fill = [](QAbstractButton *segment) {
        return segment->grab().toImage().pixelColor(4, segment->height() / 2);
    };
    // The checked segment is compared with the others by colour, as the checked state alone says
    // nothing about what the user sees.
    QAbstractButton *selected = nullptr;
    QList<QAbstractButton *> others;
    for (QAbstractButton *segment : editor->categoryButtons()) {
        if (segment->isChecked())
            selected = segment;
        else
            others.append(segment);
    }
    ASSERT_TRUE(selected);
    // Without other segments the loop below would pass and compare nothing.
    ASSERT_FALSE(others.isEmpty());
    for (QAbstractButton *other : others)
        EXPECT_NE(fill(selected), fill(other)) << other->text().toStdString();
}

TEST(BloomEditor, WithoutTheCatalogueItCanStillBeClosed)
{
    L10n::Scope french(u"fr"_s);
    bool saved = false;
    // No outcome to edit and a null catalogue; the callback would record a save.
    BloomEditor editor(std::nullopt, nullptr, [&](const JSONObject &) { saved = true; });
    editor.show();
    ASSERT_TRUE(editor.closeButton());
    // There is no save button in this state, so Escape and the close button are the ways out to
    // test.
    EXPECT_EQ(editor.saveButton(), nullptr);
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    // Closing leaves the object alive, so it can be shown again for the second way out.
    editor.show();
    editor.closeButton()->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(saved);
}

TEST(ParametersView, Screens)
{
    if (!lumetra::test::shotsWanted())
        GTEST_SKIP() << "set LUMETRA_SHOTS to keep pictures";
    L10n::Scope french(u"fr"_s);
    BoundScenario bound(scenarioOf(sampleScenario()));
    shoot(u"parameters"_s, [&] {
        auto view = std::make_unique<ParametersView>(bound.binding);
        view->resize(1200, 1000);
        return view;
    });
}
