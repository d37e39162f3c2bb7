/*
 * Checks the figures summed from a scenario, the moment rows and minutes prepared for display, and
 * mayDiffer(), which tells whether an edit can have moved the figures. Scenarios are built from
 * raw JSON, partly with wrong types, because from() has to give a result for those as well.
 * mayDiffer() may answer true for an edit that changes nothing, but a false promises that the sums
 * before and after are equal. A random run tests that promise, and a fixed table pins down single
 * cases.
 */
#include "editor/BoardFigures.h"

#include "model/L10n.h"
#include "model/ScenarioEdits.h"
#include "support/LocaleScope.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Takes any JSON value, not just an array, so that a test can put text where the list belongs.
Scenario withSessions(JSONValue sessions)
{
    return Scenario(JSONObject{{u"sessions"_s, std::move(sessions)}});
}

TEST(BoardFiguresTest, CountsFollowTheRawLists)
{
    const JSONObject timed{{u"type"_s, u"practice"_s}, {u"duration"_s, 7.5}};
    const JSONObject untimed{{u"type"_s, u"discussion"_s}};
    const JSONObject textual{{u"type"_s, u"inquiry"_s}, {u"duration"_s, u"20"_s}};
    // Four entries count as four moments, even the plain text and the empty object. Of the
    // activities only objects count: four in the first list, without the bare 5, and none from the
    // text "none".
    const Scenario scenario = withSessions(JSONArray{
        JSONObject{{u"activities"_s, JSONArray{timed, timed, untimed, textual, 5}}},
        u"not a moment"_s,
        JSONObject{},
        JSONObject{{u"activities"_s, u"none"_s}},
    });
    const BoardFigures figures = BoardFigures::from(scenario);
    EXPECT_EQ(figures.momentCount, 4);
    EXPECT_EQ(figures.activityCount, 4);
    // A missing duration counts as 10 minutes and one given as text counts as 0, which makes 25 in
    // all.
    EXPECT_DOUBLE_EQ(figures.totalMinutes, 7.5 + 7.5 + 10 + 0);
    ASSERT_EQ(figures.segments.size(), 4);
    EXPECT_EQ(figures.segments[2], (BoardFigures::Segment{u"discussion"_s, 10}));
    // The subtitle's accessors count differently on purpose.
    EXPECT_EQ(scenario.activityCount(), 5);
}

TEST(BoardFiguresTest, MissingSessionsGiveZeros)
{
    // No list, text in place of the list and an empty list all have to give the same default
    // figures.
    for (const Scenario &scenario : {Scenario(), withSessions(u"x"_s), withSessions(JSONArray())}) {
        const BoardFigures figures = BoardFigures::from(scenario);
        EXPECT_EQ(figures, BoardFigures{});
    }
}

TEST(BoardFiguresTest, MomentRowsAndMinutes)
{
    Moment moment = Moment::blank(u"Intro"_s);
    // A number in place of the title has to give an empty title, not the text "12".
    moment.fields.insert(u"title"_s, 12);
    EXPECT_EQ(SidebarMomentRow::from(moment, 2).title, QString());
    EXPECT_EQ(SidebarMomentRow::from(moment, 2).index, 2);

    // The interface language decides the separators, whatever the system's locale.
    {
        // The system locale is set to the opposite of the interface language, here and in the
        // block below, so separators taken from the wrong one would show.
        test::LocaleScope system(QLocale(QLocale::English, QLocale::UnitedStates));
        L10n::Scope french(u"fr"_s);
        EXPECT_EQ(formatMinutes(7.5), u"7,5"_s);
        // French groups thousands with a narrow no-break space, U+202F, which looks like a plain
        // space but does not compare equal to one.
        EXPECT_EQ(formatMinutes(48310), u"48\u202F310"_s);
        EXPECT_EQ(formatMinutes(90), u"90"_s);
    }
    {
        test::LocaleScope system(QLocale(QLocale::French, QLocale::France));
        L10n::Scope english(u"en"_s);
        EXPECT_EQ(formatMinutes(7.5), u"7.5"_s);
        EXPECT_EQ(formatMinutes(48310), u"48,310"_s);
    }
}

// A keystroke in a title must not sum the scenario again, and no edit that moves the figures
// may be taken for one that does not: each random edit is checked against the figures summed
// before and after.
TEST(BoardFiguresTest, MayDifferNeverMissesAChangeOfTheFigures)
{
    const JSONObject timed{{u"id"_s, u"a1"_s}, {u"type"_s, u"practice"_s}, {u"duration"_s, 15}};
    const JSONObject empty{{u"id"_s, u"a2"_s}};
    // Includes an activity without type or duration and a bare number in a list, so the edits also
    // run over incomplete data.
    const Scenario start = withSessions(JSONArray{
        JSONObject{{u"id"_s, u"m1"_s}, {u"activities"_s, JSONArray{timed, empty}}},
        JSONObject{{u"id"_s, u"m2"_s},
                   {u"activities"_s, JSONArray{JSONObject{{u"id"_s, u"a3"_s}}, 7}}},
    });
    // Drawn without regard to the key, so a duration may become text or null and a title may
    // become a number.
    const JSONValue values[] = {u"read"_s, u"discuss"_s, 5, 12.5, JSONValue(), u"x"_s, 0};
    const QString keys[] = {u"title"_s, u"type"_s, u"duration"_s, u"notes"_s};
    const QString ids[] = {u"a1"_s, u"a2"_s, u"a3"_s};
    // The fixed seed lets a failure come back at the same run and step in the same build.
    std::mt19937 random(2026);
    int differed = 0, same = 0;
    // Twenty runs of thirty steps make 600 edits, with each run starting again from the same
    // scenario.
    for (int run = 0; run < 20; ++run) {
        Scenario before = start;
        for (int step = 0; step < 30; ++step) {
            const QString id = ids[random() % std::size(ids)];
            // About one step in ten adds a blank activity to "m2"; the others set one field of an
            // existing activity.
            Scenario after =
                random() % 10 == 0
                    ? ScenarioEdits::addActivity(before, MomentAddress(u"m2"_s), Activity::blank())
                    : ScenarioEdits::setActivityField(before, id, keys[random() % std::size(keys)],
                                                      values[random() % std::size(values)]);
            const ScenarioChanges changes = ScenarioChanges::between(before, after);
            // A true answer is only counted, since a needless sum does no harm to the figures. A
            // false answer is checked against both sums.
            if (BoardFigures::mayDiffer(before, after, changes)) {
                ++differed;
            } else {
                ++same;
                SCOPED_TRACE(testing::Message() << "run " << run << ", step " << step);
                EXPECT_EQ(BoardFigures::from(before), BoardFigures::from(after));
            }
            // Edits pile up within a run, so later steps start from states that the first scenario
            // does not have.
            before = after;
        }
    }
    // Both answers were given often enough to mean something.
    EXPECT_GT(differed, 50);
    EXPECT_GT(same, 50);
}

TEST(BoardFiguresTest, MayDifferCases)
{
    const JSONObject activity{{u"id"_s, u"a"_s}, {u"type"_s, u"read"_s}, {u"duration"_s, 10}};
    const Scenario base = withSessions(
        JSONArray{JSONObject{{u"id"_s, u"m"_s}, {u"activities"_s, JSONArray{activity}}}});
    // The same activity twice, so that the id "a" no longer points to a single one.
    const Scenario twin = withSessions(
        JSONArray{JSONObject{{u"id"_s, u"m"_s}, {u"activities"_s, JSONArray{activity, activity}}}});
    const struct
    {
        const char *name;
        Scenario before;
        Scenario after;
        // Type and duration enter the figures, a title or the scenario's name does not. The
        // repeated id has to give true even for a title.
        bool differs;
    } cases[] = {
        {"title", base, ScenarioEdits::setActivityField(base, u"a"_s, u"title"_s, u"T"_s), false},
        {"type", base, ScenarioEdits::setActivityField(base, u"a"_s, u"type"_s, u"practice"_s),
         true},
        {"duration", base, ScenarioEdits::setActivityField(base, u"a"_s, u"duration"_s, 20), true},
        {"scenario name", base, ScenarioEdits::setName(base, u"S"_s), false},
        {"activity added", base,
         ScenarioEdits::addActivity(base, MomentAddress(u"m"_s), Activity::blank()), true},
        // Two activities under one id: which one changed is not known.
        {"repeated id", twin, ScenarioEdits::setActivityField(twin, u"a"_s, u"title"_s, u"T"_s),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The changes have to be taken from the same pair, in the same order, as the one handed to
        // mayDiffer().
        EXPECT_EQ(
            BoardFigures::mayDiffer(c.before, c.after, ScenarioChanges::between(c.before, c.after)),
            c.differs);
    }
}

} // namespace
