/*
 * Checks how a scenario becomes the content an export prints: localised labels, rounded numbers,
 * durations, facts, parts, steps and type shares. Helpers build small scenarios from blank ones,
 * so a test states only the fields it cares about. An ExportContent is then built from the
 * scenario and a flag, true for the student version, and its fields are compared with literals.
 * The fixture puts French in effect, and inner scopes switch to English for a block.
 */
#include "export/ExportContent.h"

#include "model/L10n.h"
#include "support/export/ExportSamples.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Starts from a blank activity and overwrites the given keys unchecked, so a test can pass a wrong
// type or an unknown code.
Activity activity(std::initializer_list<JSONObject::Member> members)
{
    Activity a = Activity::blank();
    for (const auto &[key, value] : members)
        a.fields.insert(key, value);
    return a;
}

// Each inner list becomes one moment titled Séance; an empty outer list gives a scenario without
// moments.
Scenario scenario(JSONObject metaFields, const QList<QList<Activity>> &moments)
{
    Scenario s = Scenario::blank();
    // A local copy: the given keys are laid over the blank ones, and the scenario changes only
    // when it is inserted again below.
    JSONObject meta = s.meta();
    for (const auto &[key, value] : metaFields)
        meta.insert(key, value);
    s.fields.insert(u"meta"_s, meta);
    QList<Moment> list;
    for (const QList<Activity> &activities : moments) {
        Moment moment = Moment::blank(u"Séance"_s);
        moment.setActivities(activities);
        list.append(moment);
    }
    s.setMoments(list);
    return s;
}

// The first fact with this label wins. The marker for a missing fact differs from an empty string,
// so a test can tell a fact left out from one with no value.
QString factValue(const QList<ExportContent::Fact> &facts, const QString &label)
{
    for (const ExportContent::Fact &fact : facts) {
        if (fact.label == label)
            return fact.value;
    }
    return u"<none>"_s;
}

} // namespace

class ExportContentTest : public ::testing::Test
{
protected:
    L10n::Scope m_french{u"fr"_s};
};

TEST_F(ExportContentTest, NumbersAndClocks)
{
    // Numbers are rounded to two decimals and lose trailing zeros: 0.333 gives 0,33 while 2.999
    // becomes 3. Negative zero loses its sign, and 1e20 is spelled out without an exponent.
    const struct
    {
        double value;
        const char16_t *french;
        const char16_t *english;
    } numbers[] = {{7, u"7", u"7"},
                   {7.5, u"7,5", u"7.5"},
                   {0.333, u"0,33", u"0.33"},
                   {2.999, u"3", u"3"},
                   {3, u"3", u"3"},
                   {-2, u"-2", u"-2"},
                   {1.25, u"1,25", u"1.25"},
                   {-0.0, u"0", u"0"},
                   {1e20, u"100000000000000000000", u"100000000000000000000"}};
    for (const auto &c : numbers) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ExportContent::number(c.value), QString::fromUtf16(c.french));
        // Lives until the end of this pass, so the next pass has to find French back in effect.
        L10n::Scope english(u"en"_s);
        EXPECT_EQ(ExportContent::number(c.value), QString::fromUtf16(c.english));
    }
    // Rounding must come before the split into hours and minutes: 119.999 rounds to 120 and gives
    // 2 h, where splitting first could leave 1 h 60. 59.994 rounds to 59,99 and stays below the
    // hour. Minutes after an hour are padded, as in 1 h 05.
    const struct
    {
        double value;
        const char16_t *text;
    } clocks[] = {{0, u"0 min"},    {45, u"45 min"},     {60, u"1 h"},     {65, u"1 h 05"},
                  {90, u"1 h 30"},  {61.5, u"1 h 01,5"}, {120, u"2 h"},    {125, u"2 h 05"},
                  {130, u"2 h 10"}, {119.999, u"2 h"},   {59.999, u"1 h"}, {59.994, u"59,99 min"},
                  {60.004, u"1 h"}, {600, u"10 h"}};
    for (const auto &c : clocks) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ExportContent::clock(c.value), QString::fromUtf16(c.text));
    }
    // Values outside any scenario's range still render.
    EXPECT_FALSE(ExportContent::clock(std::nan("")).isEmpty());
    // 1e300 is beyond every built-in integer type, and converting such a double to one is
    // undefined in C++.
    EXPECT_FALSE(ExportContent::clock(1e300).isEmpty());
}

TEST_F(ExportContentTest, EmptyScenarioSummary)
{
    const ExportContent content(scenario({}, {}), false);
    EXPECT_TRUE(content.parts.isEmpty());
    EXPECT_TRUE(content.shares.isEmpty());
    // French keeps the singular for zero, hence séance and activité without an s.
    EXPECT_EQ(content.summary(), QStringList({u"0 min"_s, u"0 séance"_s, u"0 activité"_s}));
    EXPECT_EQ(factValue(content.facts, u"Durée conçue"_s), u"0 min"_s);
}

TEST_F(ExportContentTest, TeacherFacts)
{
    // Spaces around hybrid and Ana are trimmed, and a lone dash counts as nothing entered, so its
    // fact is left out.
    const Scenario s = scenario({{u"name"_s, u"Électricité"_s},
                                 {u"modeDelivery"_s, u" hybrid "_s},
                                 {u"designers"_s, u"-"_s},
                                 {u"trainers"_s, u"  Ana  "_s},
                                 {u"learningDays"_s, 2},
                                 {u"learningMinutes"_s, 30},
                                 {u"dayHours"_s, u"8"_s}},
                                {{activity({{u"duration"_s, 90}})}});
    const ExportContent content(s, false);
    EXPECT_EQ(content.title, u"Électricité"_s);
    EXPECT_EQ(factValue(content.facts, u"Mode"_s), u"Hybride"_s);
    EXPECT_EQ(factValue(content.facts, u"Concepteur(s)"_s), u"<none>"_s);
    EXPECT_EQ(factValue(content.facts, u"Enseignant(s)"_s), u"Ana"_s);
    EXPECT_EQ(factValue(content.facts, u"Durée prévue"_s), u"2 j 30 min"_s);
    EXPECT_EQ(factValue(content.facts, u"Durée conçue"_s), u"1 h 30"_s);
    // The hours are the string 8, not a number, and read as 0; a missing value falls back to 7, as
    // the next scenario shows.
    EXPECT_EQ(factValue(content.facts, u"Heures par jour"_s), u"0 h"_s);

    const ExportContent noHours(scenario({{u"learningDays"_s, 2}}, {}), false);
    EXPECT_EQ(factValue(noHours.facts, u"Heures par jour"_s), u"7 h"_s);
    const ExportContent minutesOnly(
        scenario({{u"learningDays"_s, 0}, {u"learningHours"_s, 0}, {u"learningMinutes"_s, 45}}, {}),
        false);
    EXPECT_EQ(factValue(minutesOnly.facts, u"Durée prévue"_s), u"45 min"_s);
    EXPECT_EQ(factValue(minutesOnly.facts, u"Heures par jour"_s), u"<none>"_s);
}

TEST_F(ExportContentTest, TitlesOutcomesAndSteps)
{
    // Two of the four entries survive: a dash with empty text and a bare string are dropped, and
    // an entry without a verb shows its text alone.
    JSONArray sliders{JSONObject{{u"verb"_s, u"Analyser"_s}, {u"text"_s, u"les données"_s}},
                      JSONObject{{u"verb"_s, u"-"_s}, {u"text"_s, u""_s}}, u"texte"_s,
                      JSONObject{{u"text"_s, u"Seul"_s}}};
    Scenario s = scenario(
        {{u"sliders"_s, sliders}},
        {{activity({{u"title"_s, u"  -  "_s},
                    {u"type"_s, u""_s},
                    {u"duration"_s, 20},
                    {u"aias"_s, JSONObject{{u"status"_s, u"specified"_s}, {u"level"_s, 4}}},
                    {u"groupMode"_s, u"zzz"_s}}),
          activity({{u"type"_s, u"debate"_s}, {u"duration"_s, u"x"_s}}),
          activity({{u"type"_s, u"read"_s}})}});
    QList<Moment> moments = s.moments();
    moments[0].fields.insert(u"title"_s, u"  "_s);
    moments.append(Moment::blank(u""_s));
    s.setMoments(moments);

    ExportContent content(s, false);
    EXPECT_EQ(content.outcomes, QStringList({u"**Analyser** : les données"_s, u"Seul"_s}));
    ASSERT_EQ(content.parts.size(), 2);
    // Two spaces are kept as a moment title; only the empty one becomes Sans titre.
    EXPECT_EQ(content.parts[0].title, u"  "_s);
    EXPECT_EQ(content.parts[1].title, u"Sans titre"_s);
    const QList<ExportContent::Step> &steps = content.parts[0].steps;
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].number, u"1.1"_s);
    EXPECT_EQ(steps[0].title, QString());
    EXPECT_EQ(factValue(steps[0].facts, u"AIAS"_s), u"4 · IA intégrale"_s);
    EXPECT_EQ(factValue(steps[0].facts, u"Groupe"_s), u"zzz"_s);
    EXPECT_EQ(steps[1].typeLabel, u"debate"_s);
    EXPECT_EQ(steps[1].minutes, 0);
    EXPECT_EQ(factValue(steps[2].facts, u"Durée"_s), u"10 min"_s);
    // The empty type counts as undefined, the unknown one nowhere.
    ASSERT_EQ(content.shares.size(), 2);
    EXPECT_EQ(content.shares[0].type, u"undefined"_s);
    EXPECT_EQ(content.shares[0].minutes, 20);
    EXPECT_EQ(content.shares[1].type, u"read"_s);
    EXPECT_EQ(content.partSummary(content.parts[0]), u"Durée : 40 min · 3 activités"_s);
    EXPECT_EQ(content.partSummary(content.parts[1]), u"Durée : 0 min · aucune activité"_s);

    L10n::Scope english(u"en"_s);
    // French puts a space before the colon and English doesn't, so the content is built again
    // under the English scope.
    EXPECT_EQ(ExportContent(s, false).outcomes.first(), u"**Analyser**: les données"_s);
}

TEST_F(ExportContentTest, CompetenciesFromTheCatalogue)
{
    // An unknown identifier is kept as it is, and a value that isn't a string yields an empty
    // entry, so the list keeps its three places; a known one becomes its number and label.
    const Scenario s =
        scenario({}, {{activity({{u"tools"_s, JSONArray{u"nope"_s, 3, u"digcomp-1.1"_s}}})}});
    const QStringList competencies = ExportContent(s, false).parts[0].steps[0].competencies;
    ASSERT_EQ(competencies.size(), 3);
    EXPECT_EQ(competencies[0], u"nope"_s);
    EXPECT_EQ(competencies[1], QString());
    EXPECT_EQ(competencies[2],
              u"1.1 · Naviguer, rechercher et filtrer des données, des informations "
              u"et des contenus numériques"_s);
}

TEST_F(ExportContentTest, StudentVersionKeepsWhatLearnersNeed)
{
    const Scenario sample = test::sampleScenario();
    const ExportContent content(sample, true);
    // Students get just the total duration and the number of moments here, and a single fact on
    // each step.
    ASSERT_EQ(content.facts.size(), 2);
    EXPECT_EQ(content.facts[0].label, u"Durée totale"_s);
    EXPECT_EQ(content.facts[1],
              (ExportContent::Fact{u"Séances"_s, QString::number(sample.moments().size())}));
    EXPECT_TRUE(content.sections.isEmpty());
    EXPECT_TRUE(content.outcomes.isEmpty());
    for (const ExportContent::Part &part : content.parts) {
        EXPECT_TRUE(part.objectives.isEmpty() && part.intentions.isEmpty() && part.notes.isEmpty());
        for (const ExportContent::Step &step : part.steps) {
            EXPECT_EQ(step.facts.size(), 1);
            EXPECT_TRUE(step.competencies.isEmpty() && step.description.isEmpty() &&
                        step.notes.isEmpty());
        }
    }
}
