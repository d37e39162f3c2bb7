/*
 * Checks how scenario, moment and activity records read and write the JSON objects they wrap.
 * Literal JSON text is parsed into an object, a record is built on it, and accessors are compared
 * with expected values; setters are verified by looking back into the public `fields`. The reading
 * tests feed members of the wrong kind and expect empty or default answers. The writing tests
 * expect unrelated members to survive and earlier copies to stay as they were. The last tests
 * cover blank records, whose default texts follow the interface language in force when they are
 * made.
 */
#include "model/Scenario.h"

#include "model/L10n.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

JSONObject object(const char *json) { return JSONValue::parse(QByteArrayView(json)).toObject(); }

Scenario scenario(const char *json) { return Scenario(object(json)); }

// Accepts only bare upper-case hexadecimal groups of 8-4-4-4-12 digits, so an id in lower case or
// wrapped in braces fails. The pattern is static and is compiled once.
bool isNewId(const QString &id)
{
    static const QRegularExpression pattern(
        u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
    return pattern.match(id).hasMatch();
}

} // namespace

TEST(Scenario, MalformedSessionsGiveNoMomentsNoMinutesNoActivities)
{
    for (const char *json : {R"({"meta":{}})", R"({"sessions":"x"})", R"({"sessions":{}})", "{}"}) {
        SCOPED_TRACE(json);
        const Scenario s = scenario(json);
        EXPECT_TRUE(s.moments().isEmpty());
        EXPECT_EQ(s.duration(), 0);
        EXPECT_EQ(s.activityCount(), 0);
        // Index 0 is already out of range here, so both lookups must come back empty instead of
        // giving a default record.
        EXPECT_FALSE(s.moment(0));
        EXPECT_FALSE(s.activity(0, 0));
    }
}

TEST(Scenario, NonObjectMomentReadsEmptyButHasNoActivities)
{
    // Each array element keeps its position, even the number 7, so indexes into moments() match
    // indexes into the JSON array. Element 0 reads as a moment without fields, element 1 holds two
    // activities and element 2 has no activity list.
    const Scenario s = scenario(R"({"sessions":[7, {"activities":[{"duration":5}, 3]}, {}]})");
    ASSERT_EQ(s.moments().size(), 3);
    EXPECT_TRUE(s.moments()[0].fields.isEmpty());
    ASSERT_TRUE(s.moment(0));
    EXPECT_TRUE(s.moment(0)->fields.isEmpty());
    EXPECT_FALSE(s.moment(3));
    EXPECT_FALSE(s.moment(-1));
    EXPECT_FALSE(s.activity(0, 0));
    EXPECT_FALSE(s.activity(2, 0));
    // The number 3 inside an activity list still counts as an activity with empty fields, whereas
    // index 2 is past the end and gives nothing.
    ASSERT_TRUE(s.activity(1, 1));
    EXPECT_TRUE(s.activity(1, 1)->fields.isEmpty());
    EXPECT_FALSE(s.activity(1, 2));
    // The number element and the empty moment are skipped; the non-object activity counts 10.
    EXPECT_EQ(s.duration(), 15);
    EXPECT_EQ(s.activityCount(), 2);
}

// A missing duration reads as 10 everywhere. The rules part when the key is present but holds no
// number: the activity's own duration is then 0, while the totals count 10.
TEST(Scenario, EachDurationAccessorKeepsItsOwnRule)
{
    struct Case
    {
        const char *activity;
        double own;     // Activity::duration, Activity::durationOf
        double counted; // Activity::countedDuration, inside Moment::duration and Scenario::duration
    } const cases[] = {
        {R"({"duration":25})", 25, 25},
        {R"({"duration":"30"})", 0, 10},
        {R"({"duration":null})", 0, 10},
        {R"({"title":"x"})", 10, 10},
        {"{}", 10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.activity);
        const JSONObject fields = object(c.activity);
        EXPECT_EQ(Activity(fields).duration(), c.own);
        EXPECT_EQ(Activity::durationOf(fields), c.own);
        EXPECT_EQ(Activity::countedDuration(JSONValue(fields)), c.counted);
        // Two equal activities per moment and two equal moments show that the totals use the
        // counted rule at both levels: with "30" as text the moment gives 20 and the scenario 40,
        // although each activity alone reports 0.
        Moment moment;
        moment.setActivities({Activity(fields), Activity(fields)});
        EXPECT_EQ(moment.duration(), 2 * c.counted);
        Scenario s;
        s.setMoments({moment, moment});
        EXPECT_EQ(s.duration(), 4 * c.counted);
        EXPECT_EQ(s.activityCount(), 4);
    }
    // An element that is no activity at all still counts in the totals.
    EXPECT_EQ(Activity::countedDuration(JSONValue(5)), 10);
}

TEST(Scenario, NameAndMetaReadOnlyTheirOwnKinds)
{
    EXPECT_EQ(scenario(R"({"meta":{"name":"Atelier"}})").name(), u"Atelier"_s);
    // QString() compares equal to any empty string, so these checks do not tell a null name from
    // an empty one.
    EXPECT_EQ(scenario(R"({"meta":{"name":3}})").name(), QString());
    EXPECT_EQ(scenario(R"({"meta":[{"name":"x"}]})").name(), QString());
    EXPECT_TRUE(scenario(R"({"meta":"x"})").meta().isEmpty());
    EXPECT_EQ(scenario(R"({"meta":{"a":1}})").meta(), object(R"({"a":1})"));
}

// Minutes are summed per type: 30 for read beats 10 + 10 for produce. An activity without a type
// competes under the empty string. On a tie, read wins over produce though it comes second in the
// array, so the order is that of a fixed type list; a type outside that list loses to one in it.
// Text such as "30" adds 0 minutes here, which lets discuss win with 1, and a missing duration
// adds 10, which beats 9.
TEST(Moment, DominantTypeTakesMostMinutesAndBreaksTiesByListOrder)
{
    struct Case
    {
        const char *activities;
        const char16_t *expected;
    } const cases[] = {
        {R"([{"type":"read","duration":30},{"type":"produce","duration":10},{"type":"produce","duration":10}])",
         u"read"},
        {R"([{"duration":20},{"type":"read","duration":10}])", u""},
        {R"([{"type":"produce","duration":10},{"type":"read","duration":10}])", u"read"},
        {R"([{"type":"later","duration":10},{"type":"collaborate","duration":10}])",
         u"collaborate"},
        {R"([{"type":"later","duration":10},{"type":"other","duration":10}])", u"later"},
        {R"([{"type":"read","duration":"30"},{"type":"discuss","duration":1}])", u"discuss"},
        {R"([{"type":"read"},{"type":"discuss","duration":9}])", u"read"},
        {R"([1, "x", null])", u"undefined"},
        {"[]", u"undefined"},
        {"{}", u"undefined"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.activities);
        Moment moment;
        // The raw value goes straight into `fields` because setActivities takes only activities,
        // and some cases need a list of non-objects or an object in place of the list.
        moment.fields.insert(u"activities"_s, JSONValue::parse(QByteArrayView(c.activities)));
        EXPECT_EQ(moment.dominantType(), QString::fromUtf16(c.expected));
    }
    EXPECT_EQ(Moment().dominantType(), u"undefined"_s);
}

TEST(Scenario, IndexedWritesReplaceOnlyExistingElements)
{
    Scenario s = scenario(
        R"({"extra":1,"sessions":[{"id":"m1","k":true,"activities":[{"id":"a1"},{"id":"a2"}]}, {}]})");
    // Serves twice: as the baseline for writes that must change nothing, and later as proof that a
    // real write leaves an earlier copy alone.
    const Scenario original = s;

    Moment replacement(object(R"({"id":"m9","activities":[]})"));
    s.setMoment(replacement, 2);
    s.setMoment(replacement, -1);
    EXPECT_EQ(s, original) << "setMoment never appends";

    // Moment 0 has two activities, so index 2 is one past the end; moment 1 has no activity list,
    // so even index 0 does not exist there. Neither write may create anything.
    s.setActivity(Activity(object(R"({"id":"a9"})")), 0, 2);
    s.setActivity(Activity(object(R"({"id":"a9"})")), 1, 0);
    EXPECT_EQ(s, original);

    // The target lies two arrays deep. Its sibling activity, the moment's `k` and the scenario's
    // `extra` must all come through the write unchanged.
    s.setActivity(Activity(object(R"({"id":"a9"})")), 0, 1);
    EXPECT_EQ(s.activity(0, 1)->id(), u"a9"_s);
    EXPECT_EQ(s.activity(0, 0)->id(), u"a1"_s);
    EXPECT_TRUE(s.moment(0)->fields.value(u"k"_s).boolean().value_or(false));
    EXPECT_EQ(s.fields.value(u"extra"_s), JSONValue(1));
    EXPECT_EQ(original.activity(0, 1)->id(), u"a2"_s) << "copies never see a change";

    s.setMoment(replacement, 1);
    EXPECT_EQ(s.moment(1)->id(), u"m9"_s);
    EXPECT_EQ(s.moments().size(), 2);

    Moment moment = *s.moment(0);
    moment.setActivity(Activity(object(R"({"id":"b"})")), 0);
    moment.setActivity(Activity(object(R"({"id":"c"})")), 2);
    EXPECT_EQ(moment.activities().size(), 2);
    EXPECT_EQ(moment.activity(0)->id(), u"b"_s);
    EXPECT_FALSE(moment.activity(2));

    // Setting an empty list stores an empty array under the key; it does not remove the key.
    moment.setActivities({});
    EXPECT_EQ(moment.fields.value(u"activities"_s), JSONValue(JSONArray()));
    s.setMoments({});
    EXPECT_EQ(s.fields.value(u"sessions"_s), JSONValue(JSONArray()));
    EXPECT_EQ(s.fields.value(u"extra"_s), JSONValue(1));
}

// A number is not turned into text: both the id 42 and the duration 5 read as an empty string.
TEST(Activity, IdAndSubscriptReadStringsOnly)
{
    const Activity a(object(R"({"id":42,"title":"T","duration":5})"));
    EXPECT_EQ(a.id(), QString());
    EXPECT_EQ(a[u"title"_s], u"T"_s);
    EXPECT_EQ(a[u"duration"_s], QString());
    EXPECT_EQ(Moment(object(R"({"id":"M"})")).id(), u"M"_s);
}

TEST(Activity, AiasSelectionReading)
{
    struct Case
    {
        const char *fields;
        const char16_t *expected;
    } const cases[] = {
        {R"({"aias":{"status":"specified","level":3}})", u"3"},
        {R"({"aias":{"status":"specified","level":5.0}})", u"5"},
        {R"({"aias":{"status":"specified","level":2.5}})", u"undecided"},
        {R"({"aias":{"status":"specified","level":0}})", u"undecided"},
        {R"({"aias":{"status":"specified","level":"3"}})", u"undecided"},
        {R"({"aias":{"status":"specified"}})", u"undecided"},
        {R"({"aias":{"status":"not_applicable","level":3}})", u"not_applicable"},
        {R"({"aias":{"status":"other"}})", u"undecided"},
        {R"({"aias":"specified"})", u"undecided"},
        {"{}", u"undecided"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(Activity(object(c.fields)).aiasSelection(), QString::fromUtf16(c.expected));
    }
}

TEST(Activity, AiasSelectionWritingKeepsVersionAndOtherMembers)
{
    Activity a(object(R"({"title":"x"})"));
    a.setAiasSelection(u"3"_s);
    EXPECT_EQ(a.fields.value(u"aias"_s),
              JSONValue(object(R"({"version":"2.1","status":"specified","level":3})")));
    EXPECT_EQ(a.aiasSelection(), u"3"_s);
    a.setAiasSelection(u"not_applicable"_s);
    EXPECT_EQ(a.fields.value(u"aias"_s),
              JSONValue(object(R"({"version":"2.1","status":"not_applicable","level":null})")));
    EXPECT_EQ(a[u"title"_s], u"x"_s);

    // An existing version and unknown members are kept. Writing does not check the level's range:
    // 7 is stored as given, yet reads back as "undecided".
    Activity b(object(R"({"aias":{"version":2,"note":"n","status":"undecided"}})"));
    b.setAiasSelection(u"7"_s);
    EXPECT_EQ(b.fields.value(u"aias"_s),
              JSONValue(object(R"({"version":2,"note":"n","status":"specified","level":7})")));
    EXPECT_EQ(b.aiasSelection(), u"undecided"_s);

    // Text that parses completely as an integer, sign included, becomes a level. Anything else is
    // stored as the status with a null level, including a leading space, a lone sign, "3.0" and a
    // 20-digit number too large for 64 bits.
    struct Case
    {
        const char16_t *selection;
        const char *aias;
    } const cases[] = {
        {u"+4", R"({"version":"2.1","status":"specified","level":4})"},
        {u"-2", R"({"version":"2.1","status":"specified","level":-2})"},
        {u"", R"({"version":"2.1","status":"","level":null})"},
        {u"3.0", R"({"version":"2.1","status":"3.0","level":null})"},
        {u" 3", R"({"version":"2.1","status":" 3","level":null})"},
        {u"+", R"({"version":"2.1","status":"+","level":null})"},
        {u"99999999999999999999",
         R"({"version":"2.1","status":"99999999999999999999","level":null})"},
    };
    for (const Case &c : cases) {
        const QString selection = QString::fromUtf16(c.selection);
        SCOPED_TRACE(selection.toStdString());
        // The existing value is an array, not an object, so nothing of it is kept and the result
        // starts from the default version.
        Activity fresh(object(R"({"aias":[1]})"));
        fresh.setAiasSelection(selection);
        EXPECT_EQ(fresh.fields.value(u"aias"_s), JSONValue(object(c.aias)));
    }
}

TEST(Records, BlankRecordsCarryEveryKeyAndFreshIds)
{
    const Activity a = Activity::blank();
    EXPECT_EQ(a.fields.size(), 14);
    EXPECT_TRUE(isNewId(a.id())) << a.id().toStdString();
    // The id differs on each call, so it is removed from a copy before comparing. The 13 members
    // listed below plus the id make the 14 counted above.
    JSONObject withoutId = a.fields;
    withoutId.remove(u"id"_s);
    EXPECT_EQ(withoutId, object(R"({"title":"","type":"undefined","duration":10,
        "groupMode":"whole","teachingMode":"undefined","syncMode":"sync","locationMode":"onsite",
        "evaluationMode":"none","description":"","instructions":"","notes":"","tools":[],
        "aias":{"version":"2.1","status":"undecided","level":null}})"));
    EXPECT_EQ(a.aiasSelection(), u"undecided"_s);
    EXPECT_NE(Activity::blank().id(), a.id());

    // The default title is fixed by this call, in the language then in force; the French text
    // expected below therefore relies on French being active before either scope opens.
    const Moment m = Moment::blank();
    EXPECT_EQ(m.fields.size(), 7);
    EXPECT_TRUE(isNewId(m.id()));
    EXPECT_NE(Moment::blank().id(), m.id());
    // An explicitly empty title stays empty; only leaving the argument out brings in the
    // translated default.
    EXPECT_EQ(Moment::blank(u""_s)[u"title"_s], QString());
    EXPECT_EQ(Moment::blank(u"Ouverture"_s)[u"title"_s], u"Ouverture"_s);
    JSONObject momentRest = m.fields;
    momentRest.remove(u"id"_s);
    {
        L10n::Scope fr(u"fr"_s);
        EXPECT_EQ(momentRest, object(R"({"title":"Nouveau moment","objectives":"","intentions":"",
            "notes":"","notesExpanded":false,"activities":[]})"));
    }
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(Moment::blank()[u"title"_s], u"New moment"_s);
}

TEST(Records, BlankScenarioFollowsTheInterfaceLanguage)
{
    {
        // The inner braces end the French scope before the English one is made, so the two never
        // overlap.
        L10n::Scope fr(u"fr"_s);
        EXPECT_EQ(Scenario::blank(), scenario(R"({"meta":{"name":"Sans titre","uiLanguage":"fr",
            "dayHours":7,"sliders":[]},"sessions":[],"allNotesExpanded":false,
            "intentionsCollapsed":false,"topPanelCollapsed":true})"));
    }
    L10n::Scope en(u"en"_s);
    const Scenario s = Scenario::blank();
    EXPECT_EQ(s.name(), u"Untitled"_s);
    EXPECT_EQ(s.meta().value(u"uiLanguage"_s), JSONValue(u"en"_s));
    // A blank scenario must also get through decode without an exception, so a newly made one can
    // be read back from its own fields.
    EXPECT_NO_THROW(Scenario::decode(JSONValue(s.fields)));
}
