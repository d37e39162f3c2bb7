/*
 * Checks how a scenario's JSON turns into timeline lanes, block widths and block texts, and how
 * lane switches are written back. Small JSON texts go through the scenario helper, and the results
 * are compared with literal lists. The configuration tests pass the scenario returned by one
 * setShown call to the next, so they cover the round trip through the stored list as well as
 * single writes. Where French labels matter, a language scope is opened first and stays alive
 * while the labels are read.
 */
#include "panels/TimelineLane.h"

#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "support/QtPrinting.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Parses inline JSON into a scenario. The text must hold an object at its top level, since
// toObject is taken without a check.
Scenario scenario(const QByteArray &json) { return Scenario(JSONValue::parse(json).toObject()); }

// Flattens lanes to "id=label" strings in lane order, so one list comparison covers ids, labels,
// order and count. An empty label leaves nothing after the sign, as in "syncMode:async=".
QStringList ids(const QList<TimelineLane> &lanes)
{
    QStringList result;
    for (const TimelineLane &lane : lanes)
        result.append(lane.id() + u'=' + lane.label);
    return result;
}

} // namespace

TEST(TimelineLane, ReadsTheStoredLanesTolerantly)
{
    L10n::Scope french(u"fr"_s);
    struct Case
    {
        // Spliced in right after the sessions array, which is why a filled value starts with a
        // comma. An empty one leaves the key out.
        QByteArray config;
        QStringList expected;
    };
    // A missing key gives the five default lanes, while a value that is not an array gives none.
    // Within an array, an entry is dropped when it is no object, lacks its type or value, or has
    // visible set to the boolean false; the text "no" still shows it. A missing label falls back
    // to the value, a label of 3 becomes empty, a numeric type becomes an empty prefix, and
    // duplicates stay.
    const Case cases[] = {
        {"",
         {u"locationMode:onsite=En classe"_s, u"locationMode:location_based=Sur site"_s,
          u"locationMode:online=En ligne"_s, u"locationMode:hybrid=Hybride"_s,
          u"locationMode:other=Autre"_s}},
        {R"(,"partitionLineConfig":{"type":"groupMode"})", {}},
        {R"(,"partitionLineConfig":[
            {"type":"groupMode","value":"whole","label":"Groupe entier","visible":true},
            {"type":"groupMode","value":"individual","label":"Individuel","visible":false},
            {"type":"syncMode","value":"sync"},
            {"type":"syncMode","value":"async","label":3,"visible":"no"},
            {"value":"online"}, {"type":"locationMode"}, 7,
            {"type":1,"value":"x","label":"odd"},
            {"type":"groupMode","value":"whole","label":"again"}])",
         {u"groupMode:whole=Groupe entier"_s, u"syncMode:sync=sync"_s, u"syncMode:async="_s,
          u":x=odd"_s, u"groupMode:whole=again"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config.toStdString());
        EXPECT_EQ(ids(TimelineLane::lanes(scenario(R"({"sessions":[])" + c.config + "}"))),
                  c.expected);
    }
}

TEST(TimelineLane, BlocksShareTheTrackByWeight)
{
    struct Case
    {
        QByteArray activities;
        double width;
        QList<double> expected;
    };
    // A block's width is the track width times its minutes over the total: 400 × 30 / 40 = 300.
    // The total counts as at least 1, so 0.5 minutes on a track of 100 give 50 and not the full
    // 100.
    const Case cases[] = {
        {R"([{"duration":30},{"duration":10}])", 400, {300, 100}},
        // Absent counts 10, a text 0.
        {R"([{},{"duration":"30"},{"duration":30}])", 400, {100, 0, 300}},
        // Under one minute in all: the blocks leave part of the track empty.
        {R"([{"duration":0.5}])", 100, {50}},
        {R"([])", 100, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.activities.toStdString());
        const Scenario s =
            scenario(R"({"sessions":[{"id":"m","activities":)" + c.activities + "}]}");
        // Widths are compared exactly, so the cases use numbers that divide without rounding.
        EXPECT_EQ(timelineBlockWidths(s.moments().at(0).activities(), c.width), c.expected);
    }
}

TEST(TimelineLane, BlockTextAbbreviatesTheType)
{
    L10n::Scope french(u"fr"_s);
    const QList<Choice> &types = Pedagogy::french().type;
    // Three capitals stand for the type and the minutes follow. A type outside the list uses its
    // own id, here "zz", and a missing duration shows as 10, the same default the widths use.
    EXPECT_EQ(timelineBlockText(Activity({{u"type"_s, u"produce"_s}, {u"duration"_s, 15}}), types),
              u"PRO 15m"_s);
    EXPECT_EQ(timelineBlockText(Activity({{u"type"_s, u"zz"_s}}), types), u"ZZ 10m"_s);
}

TEST(TimelineConfiguration, SwitchingWritesTheWholeList)
{
    L10n::Scope french(u"fr"_s);
    const Scenario blank = scenario(R"({"sessions":[]})");
    const JSONArray defaults = TimelineConfiguration::stored(blank);
    ASSERT_EQ(defaults.size(), 5);
    EXPECT_TRUE(TimelineConfiguration::isShown(defaults, u"locationMode"_s, u"online"_s));
    // A lane without an entry counts as not shown.
    EXPECT_FALSE(TimelineConfiguration::isShown(defaults, u"groupMode"_s, u"whole"_s));

    // The first change writes the defaults, then the changed lane at the end.
    const Scenario first = TimelineConfiguration::setShown(blank, u"groupMode"_s,
                                                           {u"whole"_s, u"Groupe entier"_s}, true);
    const JSONArray stored = TimelineConfiguration::stored(first);
    ASSERT_EQ(stored.size(), 6);
    EXPECT_EQ(stored.at(5), JSONValue(JSONObject{{u"type"_s, u"groupMode"_s},
                                                 {u"value"_s, u"whole"_s},
                                                 {u"label"_s, u"Groupe entier"_s},
                                                 {u"visible"_s, true}}));
    EXPECT_EQ(TimelineLane::lanes(first).last().id(), u"groupMode:whole"_s);

    // Switching a lane off keeps an entry and moves it last.
    const Scenario off = TimelineConfiguration::setShown(first, u"locationMode"_s,
                                                         {u"onsite"_s, u"En classe"_s}, false);
    const JSONArray after = TimelineConfiguration::stored(off);
    ASSERT_EQ(after.size(), 6);
    EXPECT_EQ(after.at(5).toObject().value(u"visible"_s), JSONValue(false));
    EXPECT_FALSE(TimelineConfiguration::isShown(after, u"locationMode"_s, u"onsite"_s));
    // Six entries are stored but the hidden one gives no lane, which leaves five.
    EXPECT_EQ(TimelineLane::lanes(off).size(), 5);

    // Odd elements survive; a non-array value becomes a list of one entry.
    const Scenario odd =
        scenario(R"({"sessions":[],"partitionLineConfig":[3,{"value":"x"},{"type":"syncMode"}]})");
    // The entry with type syncMode has no value, so it does not match the switched lane and is not
    // replaced: 3 + 1 = 4.
    EXPECT_EQ(TimelineConfiguration::stored(
                  TimelineConfiguration::setShown(odd, u"syncMode"_s, {u"sync"_s, u"S"_s}, true))
                  .size(),
              4);
    const Scenario scalar = scenario(R"({"sessions":[],"partitionLineConfig":"x"})");
    EXPECT_EQ(TimelineConfiguration::stored(
                  TimelineConfiguration::setShown(scalar, u"syncMode"_s, {u"sync"_s, u"S"_s}, true))
                  .size(),
              1);
}

TEST(TimelineConfiguration, SeededSwitchesReadBackAsTheLanes)
{
    L10n::Scope french(u"fr"_s);
    const QList<TimelineConfiguration::Group> groups = TimelineConfiguration::groups();
    for (quint32 seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        // A fixed seed gives the same switches on each run, so a failure can be replayed from the
        // seed in the trace.
        QRandomGenerator random(seed);
        Scenario s = scenario(R"({"sessions":[]})");
        // The expected lanes: location modes first, each switched lane then moves last.
        QList<std::pair<QString, bool>> expected;
        for (const Choice &choice : Pedagogy::french().locationMode)
            expected.append({u"locationMode:"_s + choice.id, true});
        for (int step = 0; step < 30; ++step) {
            // The upper end of bounded is excluded, so the draw is a valid index as long as the
            // groups and their choices are not empty.
            const auto &group = groups[random.bounded(int(groups.size()))];
            const Choice &choice = group.choices[random.bounded(int(group.choices.size()))];
            const bool shown = random.bounded(2) == 1;
            s = TimelineConfiguration::setShown(s, group.key, choice, shown);
            const QString id = group.key + u':' + choice.id;
            // Mirrors setShown: the old entry goes and the new one is appended, even when the lane
            // already had that state. Hidden lanes stay in the list too, marked false.
            expected.removeIf([&](const auto &entry) { return entry.first == id; });
            expected.append({id, shown});
            // Checked after each switch, so a wrong step is caught where it happens and not only
            // in the final list.
            EXPECT_EQ(TimelineConfiguration::isShown(TimelineConfiguration::stored(s), group.key,
                                                     choice.id),
                      shown);
        }
        QStringList lanes;
        for (const TimelineLane &lane : TimelineLane::lanes(s))
            lanes.append(lane.id());
        // Lanes come back in stored order without the hidden ones, so the expected list is
        // filtered the same way before the comparison.
        QStringList wanted;
        for (const auto &[id, shown] : expected) {
            if (shown)
                wanted.append(id);
        }
        EXPECT_EQ(lanes, wanted);
    }
}
