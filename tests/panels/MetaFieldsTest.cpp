/*
 * Checks the editing of a scenario's "meta" object: single texts and numbers, the school system,
 * and the list of learning outcomes kept under "sliders". Edits don't change the scenario they are
 * given; they return a new one, which the tests then read back. Values of an unexpected JSON type
 * are tolerated on reading and replaced on writing. An outcome being edited passes through an
 * OutcomeDraft, which is opened from stored JSON, decides whether it can be saved, and is turned
 * back into JSON that OutcomeList::save puts in its place.
 */
#include "panels/MetaFields.h"

#include "model/L10n.h"
#include "panels/OutcomeList.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

Scenario scenario(const QByteArray &json) { return Scenario(JSONValue::parse(json).toObject()); }

JSONValue metaValue(const Scenario &s, const QString &key) { return s.meta().value(key); }

} // namespace

TEST(MetaFields, ReadsTextsAndNumbers)
{
    const Scenario s = scenario(R"({"meta":{"sizeClass":24,"half":24.5,"name":"T","flag":true,
        "learningDays":"3","learningHours":2}})");
    const QLocale french = L10n::frenchLocale();
    // Numbers are shown as text with the decimal mark of the locale, so 24.5 becomes "24,5". A
    // boolean or a missing key gives an empty text.
    EXPECT_EQ(MetaFields::text(s, u"sizeClass"_s, french), u"24"_s);
    EXPECT_EQ(MetaFields::text(s, u"half"_s, french), u"24,5"_s);
    EXPECT_EQ(MetaFields::text(s, u"flag"_s, french), QString());
    EXPECT_EQ(MetaFields::text(s, u"absent"_s, french), QString());
    // "3" is text, not a number, so the fallback is returned; nothing is parsed out of stored
    // strings.
    EXPECT_EQ(MetaFields::number(s, u"learningDays"_s, 0), 0);
    EXPECT_EQ(MetaFields::number(s, u"learningHours"_s, 0), 2);
    EXPECT_EQ(MetaFields::number(s, u"dayHours"_s, 7), 7);
    // No digit grouping here, unlike numberText() further down, which puts a separator into 48310.
    EXPECT_EQ(MetaFields::text(scenario(R"({"meta":{"n":123456}})"), u"n"_s, french), u"123456"_s);
}

TEST(MetaFields, WritesOneKeyBounded)
{
    // There is no "meta" at all, so each write below also has to create it.
    const Scenario none = scenario(R"({"sessions":[]})");
    // The entered value is held between the given minimum and 100000: -5 rises to 0, 0.5 with
    // minimum 1 rises to 1, and 250000 is cut to 100000.
    const struct
    {
        double entered;
        double minimum;
        double stored;
    } cases[] = {{-5, 0, 0}, {250000, 0, 100000}, {0.5, 1, 1}, {2, 0, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entered);
        const Scenario next = MetaFields::setNumber(none, u"learningHours"_s, c.entered, c.minimum);
        // Comparing the whole object also proves that no second key was written.
        EXPECT_EQ(next.fields.value(u"meta"_s),
                  JSONValue(JSONObject{{u"learningHours"_s, c.stored}}));
    }
    // Clearing a text stores an empty string; the key is not removed.
    const Scenario named = MetaFields::setText(none, u"name"_s, QString());
    EXPECT_EQ(metaValue(named, u"name"_s), JSONValue(QString()));
    // Writing a text over the number 24 changes the stored type: the result is the string "24".
    EXPECT_EQ(metaValue(MetaFields::setText(scenario(R"({"meta":{"sizeClass":24}})"),
                                            u"sizeClass"_s, u"24"_s),
                        u"sizeClass"_s),
              JSONValue(u"24"_s));
    // A space is no group separator in English, so the text is refused rather than read as 1. The
    // comma is one, which makes "1,500" 1500.
    EXPECT_EQ(MetaFields::parseNumber(u"1 500"_s, QLocale(QLocale::English)), std::nullopt);
    EXPECT_EQ(MetaFields::parseNumber(u"1,500"_s, QLocale(QLocale::English)), 1500);
    EXPECT_EQ(MetaFields::parseNumber(u"2,5"_s, L10n::frenchLocale()), 2.5);
    // Digit groups typed with a space or a no-break space, as the French interface shows them.
    EXPECT_EQ(MetaFields::parseNumber(u"48 310"_s, L10n::frenchLocale()), 48310);
    EXPECT_EQ(MetaFields::parseNumber(u"48\u00A0310"_s, L10n::frenchLocale()), 48310);
    // The shown separator is the narrow no-break space U+202F, a different character from both of
    // those accepted above.
    EXPECT_EQ(MetaFields::numberText(48310, L10n::frenchLocale()), u"48\u202F310"_s);
    EXPECT_EQ(MetaFields::parseNumber(u"abc"_s, L10n::frenchLocale()), std::nullopt);
}

TEST(MetaFields, SchoolSystemClearsTheLevelInTheSameChange)
{
    const Scenario s = scenario(R"({"meta":{"schoolSystem":"fr","schoolLevel":"6e","x":1}})");
    // The system is set to the value it already has, and the level is emptied all the same.
    // Unrelated keys such as "x" stay.
    const Scenario next = MetaFields::setSchoolSystem(s, u"fr"_s);
    EXPECT_EQ(
        next.meta(),
        (JSONObject{{u"schoolSystem"_s, u"fr"_s}, {u"schoolLevel"_s, QString()}, {u"x"_s, 1}}));
}

TEST(OutcomeList, EditsTheListInPlace)
{
    // The middle element is a bare number, to show that a malformed entry keeps its place and
    // doesn't shift the positions of the others.
    const Scenario s = scenario(R"({"meta":{"sliders":[
        {"id":"A","verb":"lire","text":"un","extra":1}, 5, {"id":"C","verb":"","text":"trois"}]}})");
    const JSONArray list = OutcomeList::outcomes(s);
    // The badge is the verb. An empty verb and an entry that is no object both fall back to
    // "Bloom".
    EXPECT_EQ(OutcomeList::badge(list, 0), u"lire"_s);
    EXPECT_EQ(OutcomeList::badge(list, 1), u"Bloom"_s);
    EXPECT_EQ(OutcomeList::badge(list, 2), u"Bloom"_s);
    EXPECT_EQ(OutcomeList::text(list, 1), QString());

    const JSONArray typed = OutcomeList::outcomes(OutcomeList::setText(s, 1, u"deux"_s));
    // Typing into the malformed entry replaces the 5 with an object that holds only the text.
    EXPECT_EQ(typed.at(1), JSONValue(JSONObject{{u"text"_s, u"deux"_s}}));
    EXPECT_EQ(typed.at(0), list.at(0));
    // Position 3 is just past the last of three entries: the scenario comes back unchanged, with
    // nothing appended.
    EXPECT_EQ(OutcomeList::setText(s, 3, u"x"_s), s);

    const JSONArray removed = OutcomeList::outcomes(OutcomeList::remove(s, 0));
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed.at(1), list.at(2));
    EXPECT_TRUE(OutcomeList::outcomes(scenario(R"({"meta":{"sliders":{}}})")).isEmpty());
}

TEST(OutcomeList, SavedOutcomeFindsItsIdBeforeItsPosition)
{
    const Scenario s = scenario(R"({"meta":{"sliders":[{"id":"A","text":"a"},{"text":"b"}]}})");
    // These copies stand for the outcome as it was when editing began. save() receives them beside
    // the edited version to find the entry again.
    const JSONObject a = OutcomeList::outcomes(s).at(0).toObject();
    const JSONObject b = OutcomeList::outcomes(s).at(1).toObject();
    JSONObject editedA = a;
    editedA.insert(u"text"_s, u"a2"_s);
    JSONObject editedB = b;
    editedB.insert(u"text"_s, u"b2"_s);

    // "A" moved to the end meanwhile: its id finds it, the stale position does not matter.
    const Scenario moved =
        scenario(R"({"meta":{"sliders":[{"text":"b"},{"id":"X"},{"id":"A","text":"a"}]}})");
    // Position 0 now holds "b". Going by position would overwrite it, so the id "A" leads to
    // position 2 instead.
    const JSONArray byId = OutcomeList::outcomes(OutcomeList::save(moved, 0, a, editedA));
    ASSERT_EQ(byId.size(), 3);
    EXPECT_EQ(byId.at(2), JSONValue(editedA));
    EXPECT_EQ(byId.at(0).toObject().value(u"text"_s), JSONValue(u"b"_s));

    // Without an id the position decides; an outcome gone meanwhile is appended.
    EXPECT_EQ(OutcomeList::outcomes(OutcomeList::save(s, 1, b, editedB)).at(1), JSONValue(editedB));
    const Scenario gone = scenario(R"({"meta":{"sliders":[{"id":"Z"}]}})");
    // "A" is gone and position 0 belongs to "Z". The edit is added as a second entry, so neither
    // "Z" nor the edit is lost.
    EXPECT_EQ(OutcomeList::outcomes(OutcomeList::save(gone, 0, a, editedA)).size(), 2);
    EXPECT_EQ(OutcomeList::outcomes(OutcomeList::save(s, 5, b, editedB)).size(), 3);
    // With neither a position nor an earlier version, this is a new outcome and goes to the end.
    EXPECT_EQ(
        OutcomeList::outcomes(OutcomeList::save(s, std::nullopt, std::nullopt, editedB)).at(2),
        JSONValue(editedB));
}

TEST(OutcomeDraft, OpensSavesAndGuardsTheButton)
{
    // Each category has a French and an English id, then a label in each language. Drafts work
    // with the French id whatever language was stored.
    const QList<BloomCategory> categories = {
        {u"comprendre"_s, u"understand"_s, u"Comprendre"_s, u"Understand"_s, {u"expliquer"_s}, {}},
        {u"appliquer"_s, u"apply"_s, u"Appliquer"_s, u"Apply"_s, {u"utiliser"_s}, {}},
    };
    EXPECT_EQ(OutcomeDraft::from(std::nullopt, &categories).category, u"comprendre"_s);
    const JSONObject english{{u"category"_s, u"apply"_s}, {u"verb"_s, u"use"_s}, {u"x"_s, 1}};
    // The stored "apply" is recognised as an English id and becomes "appliquer". The verb is taken
    // over as it stands, without translation.
    const OutcomeDraft opened = OutcomeDraft::from(english, &categories);
    EXPECT_EQ(opened.category, u"appliquer"_s);
    EXPECT_EQ(opened.verb, u"use"_s);
    EXPECT_EQ(OutcomeDraft::from(JSONObject{{u"category"_s, u"?"_s}}, &categories).category,
              u"comprendre"_s);
    // Without categories "apply" can't be looked up, so the draft starts at "comprendre".
    EXPECT_EQ(OutcomeDraft::from(english, nullptr).category, u"comprendre"_s);

    // The two fields are judged differently: a text of nothing but white space blocks saving,
    // while a verb only has to be non-empty, so a single space passes.
    const struct
    {
        QString verb;
        QString text;
        bool enabled;
    } guards[] = {{{}, u"x"_s, false}, {u"lire"_s, u" \n\t"_s, false}, {u" "_s, u"x"_s, true}};
    for (const auto &g : guards) {
        SCOPED_TRACE(g.verb.toStdString() + "|" + g.text.toStdString());
        EXPECT_EQ((OutcomeDraft{u"comprendre"_s, g.verb, g.text}).canSave(), g.enabled);
    }

    const OutcomeDraft draft{u"appliquer"_s, u"utiliser "_s, u"un outil "_s};
    {
        L10n::Scope french(u"fr"_s);
        // With no earlier outcome a new id is made, 36 characters in upper case. The trailing
        // space of the verb is kept.
        const JSONObject made = draft.finished(std::nullopt, categories);
        EXPECT_EQ(made.value(u"category"_s), JSONValue(u"appliquer"_s));
        EXPECT_EQ(made.value(u"categoryLabel"_s), JSONValue(u"Appliquer"_s));
        EXPECT_EQ(made.value(u"verb"_s), JSONValue(u"utiliser "_s));
        const QString id = made.value(u"id"_s).toString();
        EXPECT_EQ(id.size(), 36);
        EXPECT_EQ(id, id.toUpper());
        EXPECT_EQ(made.size(), 5);
    }
    {
        L10n::Scope english(u"en"_s);
        // The same draft now stores the English id and label, since the language in force decides
        // both. The earlier id and the unknown key "x" are carried over.
        const JSONObject kept =
            draft.finished(JSONObject{{u"id"_s, u"K"_s}, {u"x"_s, 1}}, categories);
        EXPECT_EQ(kept.value(u"category"_s), JSONValue(u"apply"_s));
        EXPECT_EQ(kept.value(u"categoryLabel"_s), JSONValue(u"Apply"_s));
        EXPECT_EQ(kept.value(u"id"_s), JSONValue(u"K"_s));
        EXPECT_EQ(kept.value(u"x"_s), JSONValue(1));
    }
    // An unknown category is stored as given, with an empty label. The earlier outcome is an empty
    // object here, not nullopt, so no id is made for it.
    const JSONObject unknown =
        (OutcomeDraft{u"zz"_s, u"v"_s, u"t"_s}).finished(JSONObject{}, categories);
    EXPECT_EQ(unknown.value(u"category"_s), JSONValue(u"zz"_s));
    EXPECT_EQ(unknown.value(u"categoryLabel"_s), JSONValue(QString()));
    EXPECT_FALSE(unknown.contains(u"id"_s));
}
