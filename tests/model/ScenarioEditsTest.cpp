/*
 * Checks the ScenarioEdits functions, which take a scenario and return an edited one while the
 * argument stays as it was. A record is named by its id alone or by an address, which adds the
 * position where the record was last seen; resolve tries that position first and then searches by
 * id. The first tests use plain ids on a small sample, and the later ones use addresses on
 * documents where ids repeat or positions are out of date. Several tests also check that untouched
 * records, or a whole scenario that an edit did not change, keep sharing their storage.
 */
#include "model/ScenarioEdits.h"

#include "model/L10n.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// The fields are taken as parsed, without decoding, so fixtures can hold repeated ids, missing ids
// and elements that are not objects.
Scenario scenario(const char *json)
{
    return Scenario(JSONValue::parse(QByteArrayView(json)).toObject());
}

// Two moments: M1 with activities A1 (20 min) and A2 (no duration), M2 with A3.
Scenario sample()
{
    // The keys keep and boardLayout have no part in the edits; they are there to show that an edit
    // leaves the rest of the document alone.
    return scenario(R"({"meta":{"name":"Plan","boardLayout":"list"},"keep":1,"sessions":[
        {"id":"M1","title":"Accueil","notesExpanded":false,"activities":[
            {"id":"A1","title":"Lire","duration":20,"tools":["c1"]},
            {"id":"A2","title":"Écrire"}]},
        {"id":"M2","title":"Bilan","activities":[{"id":"A3","title":"Dire","duration":5}]}]})");
}

QStringList momentIds(const Scenario &s)
{
    QStringList ids;
    for (const Moment &moment : s.moments())
        ids.append(moment.id());
    return ids;
}

QStringList activityIds(const Scenario &s, qsizetype moment)
{
    QStringList ids;
    // A position outside the list gives an empty result, so a moment that is missing shows up as a
    // failed comparison and not as a crash.
    if (const std::optional<Moment> m = s.moment(moment)) {
        for (const Activity &activity : m->activities())
            ids.append(activity.id());
    }
    return ids;
}

// Sample ids such as "A1" do not have this UUID form, so a match means that the edit generated a
// new id.
bool isNewId(const QString &id)
{
    static const QRegularExpression pattern(
        u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
    return pattern.match(id).hasMatch();
}

} // namespace

TEST(ScenarioEdits, UnknownIdsLeaveTheScenarioAsItWas)
{
    namespace E = ScenarioEdits;
    // Each edit gets the same scenario and must hand it back with its storage still shared, which
    // is stricter than equality: a needless copy would fail too.
    const Scenario s = sample();
    const std::function<Scenario(const Scenario &)> edits[] = {
        [](const Scenario &x) { return E::duplicateMoment(x, u"nope"_s); },
        [](const Scenario &x) { return E::moveMoment(x, u"nope"_s, 0); },
        [](const Scenario &x) { return E::deleteMoment(x, u"nope"_s); },
        [](const Scenario &x) { return E::setMomentField(x, u"nope"_s, u"title"_s, u"x"_s); },
        [](const Scenario &x) { return E::addActivity(x, u"nope"_s, Activity::blank()); },
        [](const Scenario &x) { return E::duplicateActivity(x, u"nope"_s); },
        [](const Scenario &x) { return E::moveActivity(x, u"A1"_s, u"nope"_s, 0); },
        [](const Scenario &x) { return E::moveActivity(x, u"nope"_s, u"M2"_s, 0); },
        [](const Scenario &x) { return E::deleteActivity(x, u"nope"_s); },
        [](const Scenario &x) { return E::setActivityField(x, u"nope"_s, u"title"_s, u"x"_s); },
        [](const Scenario &x) { return E::setDuration(x, u"nope"_s, 5); },
        [](const Scenario &x) { return E::setAias(x, u"nope"_s, u"2"_s); },
        [](const Scenario &x) { return E::shiftMoment(x, u"nope"_s, 1); },
        [](const Scenario &x) { return E::shiftActivity(x, u"nope"_s, 1); },
        [](const Scenario &x) { return E::setCompetency(x, u"nope"_s, u"c1"_s, true); },
        [](const Scenario &x) { return E::removeTool(x, u"nope"_s, u"c1"_s); },
        // An activity is looked for in its own moment only.
        [](const Scenario &x) {
            // A1 exists, but in M1. The address names M2, so the search must not go on to other
            // moments.
            return E::deleteActivity(x, {{0, u"M2"_s}, 0, u"A1"_s});
        },
        // An empty id never matches a moment or activity without one.
        [](const Scenario &x) { return E::deleteMoment(x, QString()); },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(i);
        const Scenario after = edits[i](s);
        EXPECT_EQ(after, s);
        EXPECT_TRUE(after.fields.isSharedWith(s.fields));
    }
}

TEST(ScenarioEdits, MomentListEdits)
{
    namespace E = ScenarioEdits;
    const Scenario s = sample();
    // The expected lists use the id this moment already has, so adding must not give it a new one.
    const Moment added = Moment::blank(u"Nouveau"_s);
    struct Case
    {
        const char *name;
        Scenario after;
        QStringList ids;
    };
    // The index of a move is the final position, counted once the moment has been taken out.
    // Without M1 the list is [M2], so index 1 puts M1 behind it and 7 is clamped to 1. When
    // adding, an index past the end appends.
    const Case cases[] = {
        {"add appends", E::addMoment(s, added), {u"M1"_s, u"M2"_s, added.id()}},
        {"add at 0", E::addMoment(s, added, 0), {added.id(), u"M1"_s, u"M2"_s}},
        {"add past the end", E::addMoment(s, added, 9), {u"M1"_s, u"M2"_s, added.id()}},
        {"move down", E::moveMoment(s, u"M1"_s, 1), {u"M2"_s, u"M1"_s}},
        {"move up", E::moveMoment(s, u"M2"_s, 0), {u"M2"_s, u"M1"_s}},
        {"move clamped", E::moveMoment(s, u"M1"_s, 7), {u"M2"_s, u"M1"_s}},
        {"move in place", E::moveMoment(s, u"M1"_s, 0), {u"M1"_s, u"M2"_s}},
        {"delete", E::deleteMoment(s, u"M1"_s), {u"M2"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(momentIds(c.after), c.ids);
    }
    // Adding to a scenario without a list makes one.
    EXPECT_EQ(momentIds(E::addMoment(scenario(R"({"meta":{}})"), added)), QStringList{added.id()});
}

TEST(ScenarioEdits, DuplicatedMomentHasFreshIdsAndTheCopySuffix)
{
    const Scenario after = ScenarioEdits::duplicateMoment(sample(), u"M1"_s);
    ASSERT_EQ(after.moments().size(), 3);
    // The copy is placed directly after its original, at index 1, which pushes M2 to index 2.
    const Moment copy = *after.moment(1);
    EXPECT_TRUE(isNewId(copy.id()));
    EXPECT_EQ(copy[u"title"_s], u"Accueil"_s + L10n::tr(u" — copie"_s));
    ASSERT_EQ(copy.activities().size(), 2);
    // The set starts with the ids already in use, including the copy's own, and grows in the loop,
    // so two copied activities sharing one new id would be caught as well.
    QSet<QString> ids{u"M1"_s, u"M2"_s, u"A1"_s, u"A2"_s, u"A3"_s, copy.id()};
    for (const Activity &activity : copy.activities()) {
        EXPECT_TRUE(isNewId(activity.id()));
        EXPECT_FALSE(ids.contains(activity.id()));
        ids.insert(activity.id());
    }
    // Everything but ids and the title is copied as it stands.
    Activity first = copy.activities().first();
    // Setting the old id back makes it possible to compare all other fields, the tools list
    // included, in one step.
    first.fields.insert(u"id"_s, u"A1"_s);
    EXPECT_EQ(first, *sample().activity(0, 0));
    EXPECT_EQ(momentIds(after)[2], u"M2"_s);
    // A moment without a title gets a title that starts with the suffix's space.
    const Scenario untitled = ScenarioEdits::duplicateMoment(
        scenario(R"({"sessions":[{"id":"M","activities":[]}]})"), u"M"_s);
    EXPECT_EQ((*untitled.moment(1))[u"title"_s], L10n::tr(u" — copie"_s));
}

TEST(ScenarioEdits, ActivityListEdits)
{
    namespace E = ScenarioEdits;
    const Scenario s = sample();
    const Activity added = Activity::blank();
    // Both moments are listed for each case, so an edit that also disturbs the other moment is
    // noticed.
    struct Case
    {
        const char *name;
        Scenario after;
        QStringList first;
        QStringList second;
    };
    // Positions work as they do for moments. Moving A1 to index 1 of its own moment puts it after
    // A2, and 9 in the other moment is clamped to the end.
    const Case cases[] = {
        {"add", E::addActivity(s, u"M2"_s, added), {u"A1"_s, u"A2"_s}, {u"A3"_s, added.id()}},
        {"add at 0",
         E::addActivity(s, u"M1"_s, added, 0),
         {added.id(), u"A1"_s, u"A2"_s},
         {u"A3"_s}},
        {"delete", E::deleteActivity(s, u"A1"_s), {u"A2"_s}, {u"A3"_s}},
        {"move within", E::moveActivity(s, u"A1"_s, u"M1"_s, 1), {u"A2"_s, u"A1"_s}, {u"A3"_s}},
        {"move within, clamped",
         E::moveActivity(s, u"A1"_s, u"M1"_s, 5),
         {u"A2"_s, u"A1"_s},
         {u"A3"_s}},
        {"move across", E::moveActivity(s, u"A2"_s, u"M2"_s, 0), {u"A1"_s}, {u"A2"_s, u"A3"_s}},
        {"move across to the end",
         E::moveActivity(s, u"A1"_s, u"M2"_s, 9),
         {u"A2"_s},
         {u"A3"_s, u"A1"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(activityIds(c.after, 0), c.first);
        EXPECT_EQ(activityIds(c.after, 1), c.second);
    }
    // A moved activity keeps its fields.
    EXPECT_EQ(*E::moveActivity(s, u"A1"_s, u"M2"_s, 0).activity(1, 0), *s.activity(0, 0));
}

TEST(ScenarioEdits, DuplicatedActivityFollowsTheOriginalWithAFreshId)
{
    // A2 is the last activity of M1, so its copy lands at index 2.
    const Scenario after = ScenarioEdits::duplicateActivity(sample(), u"A2"_s);
    const QStringList ids = activityIds(after, 0);
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids.mid(0, 2), (QStringList{u"A1"_s, u"A2"_s}));
    EXPECT_TRUE(isNewId(ids[2]));
    Activity copy = *after.activity(0, 2);
    // With the id set back, the two activities must be equal. Duplicating a moment, in contrast,
    // changes the moment's title.
    copy.fields.insert(u"id"_s, u"A2"_s);
    EXPECT_EQ(copy, *after.activity(0, 1)); // the title too: no suffix
}

TEST(ScenarioEdits, FieldEdits)
{
    namespace E = ScenarioEdits;
    const Scenario s = sample();
    // Every call starts again from s, so the edits do not build on one another.
    EXPECT_EQ(E::setName(s, u"Autre"_s).name(), u"Autre"_s);
    // Setting the name replaces one key of meta, and the others must remain.
    EXPECT_EQ(E::setName(s, u"Autre"_s).meta().value(u"boardLayout"_s), JSONValue(u"list"_s));
    EXPECT_EQ(E::setMeta(s, u"dayHours"_s, 6).meta().value(u"dayHours"_s), JSONValue(6));
    EXPECT_EQ(
        E::setRootField(s, u"intentionsCollapsed"_s, true).fields.value(u"intentionsCollapsed"_s),
        JSONValue(true));
    EXPECT_EQ((*E::setMomentField(s, u"M2"_s, u"title"_s, u"Fin"_s).moment(1))[u"title"_s],
              u"Fin"_s);
    EXPECT_EQ((*E::setActivityField(s, u"A3"_s, u"type"_s, u"read"_s).activity(1, 0))[u"type"_s],
              u"read"_s);
    EXPECT_EQ(E::setTools(s, u"A1"_s, {u"c2"_s, u"c3"_s}).activity(0, 0)->fields.value(u"tools"_s),
              JSONValue(JSONArray{u"c2"_s, u"c3"_s}));
    // The selection is a single string, either a level such as "3" or a status such as
    // "not_applicable", and it reads back as it was given. A2 had no AIAS before.
    EXPECT_EQ(E::setAias(s, u"A2"_s, u"3"_s).activity(0, 1)->aiasSelection(), u"3"_s);
    EXPECT_EQ(E::setAias(s, u"A2"_s, u"not_applicable"_s).activity(0, 1)->aiasSelection(),
              u"not_applicable"_s);
    // Unknown keys and the other records stay.
    const Scenario edited = E::setActivityField(s, u"A1"_s, u"title"_s, u"Relire"_s);
    EXPECT_EQ(edited.fields.value(u"keep"_s), JSONValue(1));
    EXPECT_EQ(*edited.activity(0, 1), *s.activity(0, 1));
    EXPECT_EQ(*edited.moment(1), *s.moment(1));
}

TEST(ScenarioEdits, UntouchedRecordsKeepTheirStorage)
{
    const Scenario s = sample();
    const Scenario after = ScenarioEdits::setActivityField(s, u"A1"_s, u"title"_s, u"x"_s);
    // Only the path to the edited record may be rebuilt: the root, the sessions list, M1 and A1.
    // The references point into s and after, which both live to the end of the test.
    const JSONArray &before = *s.fields.find(u"sessions"_s)->array();
    const JSONArray &now = *after.fields.find(u"sessions"_s)->array();
    EXPECT_TRUE(before.at(1).object()->isSharedWith(*now.at(1).object()));
    EXPECT_TRUE(
        s.fields.find(u"meta"_s)->object()->isSharedWith(*after.fields.find(u"meta"_s)->object()));
    // M1 itself had to change, yet A2 inside it still shares its storage.
    const JSONArray &activitiesBefore = *before.at(0).object()->find(u"activities"_s)->array();
    const JSONArray &activitiesNow = *now.at(0).object()->find(u"activities"_s)->array();
    EXPECT_TRUE(activitiesBefore.at(1).object()->isSharedWith(*activitiesNow.at(1).object()));
}

TEST(ScenarioEdits, TypedDurationsAreClamped)
{
    struct Case
    {
        double typed;
        double stored;
    };
    // Values below 1 become 1 and values above 100000 become 100000, while fractions in between
    // are kept. Infinity goes to 1 and not to the upper limit, just like NaN. A typed 0.5 is
    // raised to 1 although decoding accepts 0.5 from a document.
    const Case cases[] = {{0, 1},       {-5, 1},          {0.5, 1},         {7.5, 7.5},
                          {12.5, 12.5}, {100000, 100000}, {250000, 100000}, {qInf(), 1},
                          {-qInf(), 1}, {qQNaN(), 1},     {1, 1},           {99999.5, 99999.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // A2 has no duration in the sample, so the value read back can only come from this edit.
        const Scenario after = ScenarioEdits::setDuration(sample(), u"A2"_s, c.typed);
        EXPECT_EQ(after.activity(0, 1)->fields.value(u"duration"_s), JSONValue(c.stored));
    }
}

TEST(ScenarioEdits, AddressesResolveToTheRecordTheyWereTakenFrom)
{
    namespace E = ScenarioEdits;
    // Ids repeat, as they may in a document from elsewhere; the last element has no id.
    const Scenario s = scenario(R"({"sessions":[
        {"id":"M","activities":[{"id":"a"},{"id":"a"},{"id":"b"}]},
        {"id":"N","activities":[{"id":"c"}]},
        {"id":"M","activities":[{"id":"d"}]},"odd"]})");
    struct MomentCase
    {
        const char *name;
        MomentAddress address;
        std::optional<qsizetype> index;
    };
    // The hinted position is used if the id there matches; otherwise the first moment with the id
    // is taken. For {1, "M"} index 1 holds N, so the search gives 0, while {2, "M"} matches at
    // once and gives 2. A hint past the end simply fails to match.
    const MomentCase moments[] = {
        {"found at the hint", {1, u"N"_s}, 1},
        {"the hint picks among shared ids", {2, u"M"_s}, 2},
        {"moved elsewhere: the first with the id", {1, u"M"_s}, 0},
        {"hint past the end", {9, u"N"_s}, 1},
        {"no hint", {u"N"_s}, 1},
        {"vanished", {0, u"Z"_s}, std::nullopt},
        {"an empty id finds nothing", {3, QString()}, std::nullopt},
    };
    for (const MomentCase &c : moments) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(E::resolve(s, c.address), c.index);
    }

    struct ActivityCase
    {
        const char *name;
        ActivityAddress address;
        std::optional<ActivityPosition> position;
    };
    // The moment is resolved first, then the activity inside it. With hint 0, "M" is the first
    // moment, which has no "d", so nothing is found although the other M holds one. An id without
    // a moment searches the whole document and finds "d" at {2, 0}.
    const ActivityCase activities[] = {
        {"found at the hint", {{0, u"M"_s}, 2, u"b"_s}, ActivityPosition{0, 2}},
        {"the hint picks among shared ids", {{0, u"M"_s}, 1, u"a"_s}, ActivityPosition{0, 1}},
        {"moved within its moment", {{0, u"M"_s}, 0, u"b"_s}, ActivityPosition{0, 2}},
        {"its moment moved", {{0, u"N"_s}, 0, u"c"_s}, ActivityPosition{1, 0}},
        {"in the hinted one of two moments", {{2, u"M"_s}, 0, u"d"_s}, ActivityPosition{2, 0}},
        {"not in the moment addressed", {{0, u"M"_s}, 0, u"d"_s}, std::nullopt},
        {"its moment vanished", {{0, u"Z"_s}, 0, u"a"_s}, std::nullopt},
        {"vanished", {{0, u"M"_s}, 0, u"z"_s}, std::nullopt},
        {"an id alone: the first in any moment", {u"d"_s}, ActivityPosition{2, 0}},
        {"an empty id finds nothing", {{0, u"M"_s}, 0, QString()}, std::nullopt},
    };
    for (const ActivityCase &c : activities) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(E::resolve(s, c.address), c.position);
    }
}

TEST(ScenarioEdits, AnAddressFollowsItsRecordThroughOtherEdits)
{
    namespace E = ScenarioEdits;
    // Unique ids: an address taken once must find the same record, however the lists shift.
    QList<Moment> moments;
    // Four moments with four activities each give every round the same 16 records to start from.
    for (int m = 0; m < 4; ++m) {
        Moment moment = Moment::blank(QString::number(m));
        QList<Activity> list;
        for (int a = 0; a < 4; ++a)
            list.append(Activity::blank());
        moment.setActivities(list);
        moments.append(moment);
    }
    Scenario start = Scenario::blank();
    start.setMoments(moments);

    // The fixed seed repeats the same sequence of edits on every run, so a failing round can be
    // reproduced.
    QRandomGenerator random(35);
    // Counts the rounds in which the record was found away from its hint. Without the count the
    // test could pass while each hint was still right.
    int stale = 0;
    for (int round = 0; round < 40; ++round) {
        const qsizetype m = random.bounded(4);
        const qsizetype a = random.bounded(4);
        // The address is taken from the starting scenario and is not updated while s changes
        // below.
        const ActivityAddress kept({m, start.moment(m)->id()}, a, start.activity(m, a)->id());
        Scenario s = start;
        for (int step = 0; step < 12; ++step) {
            const QList<Moment> now = s.moments();
            const Moment &moment = now.at(random.bounded(int(now.size())));
            const QList<Activity> list = moment.activities();
            // Earlier steps may have emptied this moment. The empty id then matches nothing, and
            // an activity edit with it leaves the scenario as it is.
            const QString other =
                list.isEmpty() ? QString() : list.at(random.bounded(int(list.size()))).id();
            // The kept record must not be moved, copied or deleted itself, since an address is
            // only followed inside its own moment. Its neighbours and its moment may still shift.
            if (other == kept.id)
                continue;
            switch (random.bounded(5)) {
            case 0:
                // A shift beyond either end of the list changes nothing, so the direction needs no
                // check against the moment's position.
                s = E::shiftMoment(s, moment.id(), random.bounded(2) ? 1 : -1);
                break;
            case 1:
                // The target may be the kept record's moment, and an index past its end is
                // clamped.
                s = E::moveActivity(s, other, now.at(random.bounded(int(now.size()))).id(),
                                    random.bounded(5));
                break;
            case 2:
                s = E::duplicateActivity(s, other);
                break;
            case 3:
                s = E::deleteActivity(s, other);
                break;
            default:
                // Adding at index 0 pushes back every activity of the moment, so the hint of a
                // record there goes stale.
                s = E::addActivity(s, moment.id(), Activity::blank(), 0);
                break;
            }
        }
        SCOPED_TRACE(round);
        const std::optional<ActivityPosition> found = E::resolve(s, kept);
        // This has to be an ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(found);
        EXPECT_EQ(s.activity(found->moment, found->activity)->id(), kept.id);
        EXPECT_EQ(s.moment(found->moment)->id(), kept.moment.id);
        stale += *found != ActivityPosition{m, a};
        // Deleted through the stale address, that one record goes, and nothing once more.
        const Scenario deleted = E::deleteActivity(s, kept);
        // The count shows that exactly one record went, and the next check shows that it was the
        // addressed one. Deleting again finds nothing, because the id was unique.
        EXPECT_EQ(deleted.activityCount(), s.activityCount() - 1);
        EXPECT_FALSE(E::resolve(deleted, kept));
        EXPECT_EQ(E::deleteActivity(deleted, kept), deleted);
    }
    // Most rounds found the record away from where its address was taken.
    EXPECT_GT(stale, 20);
}

namespace {

// Two activities share the id "a": each card must still reach its own record.
const char *const sharedIds = R"({"sessions":[{"id":"M","title":"Accueil","activities":[
    {"id":"a","title":"un"},{"id":"a","title":"deux"},{"id":"b","title":"trois"}]},
    {"id":"N","activities":[]}]})";

// Titles tell the records apart where ids cannot. The moment must exist, because the optional is
// dereferenced unchecked.
QStringList titles(const Scenario &s, qsizetype moment = 0)
{
    QStringList out;
    for (const Activity &activity : s.moment(moment)->activities())
        out.append(activity[u"title"_s]);
    return out;
}

// Points at "deux". The position matters here: the id "a" alone would lead to "un".
const ActivityAddress second{{0, u"M"_s}, 1, u"a"_s};

} // namespace

TEST(ScenarioEdits, AddressedActivityEditsReachTheirOwnRecord)
{
    namespace E = ScenarioEdits;
    const Scenario start = scenario(sharedIds);
    struct Case
    {
        const char *name;
        Scenario result;
        QStringList titles;
    };
    // Shifting swaps neighbours: "deux" changes places with "trois" going down and with "un" going
    // up, while the last activity stays put. For the stale address both hints, 5 and 7, are past
    // the end, so both records are found by id.
    const Case cases[] = {
        {"remove only that one", E::deleteActivity(start, second), {u"un"_s, u"trois"_s}},
        {"edit only that one",
         E::setActivityField(start, second, u"title"_s, u"2"_s),
         {u"un"_s, u"2"_s, u"trois"_s}},
        {"move down", E::shiftActivity(start, second, 1), {u"un"_s, u"trois"_s, u"deux"_s}},
        {"move up", E::shiftActivity(start, second, -1), {u"deux"_s, u"un"_s, u"trois"_s}},
        {"move past the end",
         E::shiftActivity(start, {{0, u"M"_s}, 2, u"b"_s}, 1),
         {u"un"_s, u"deux"_s, u"trois"_s}},
        {"duplicate after it",
         E::duplicateActivity(start, second),
         {u"un"_s, u"deux"_s, u"deux"_s, u"trois"_s}},
        {"stale position finds the id",
         E::deleteActivity(start, {{5, u"M"_s}, 7, u"b"_s}),
         {u"un"_s, u"deux"_s}},
        {"unknown id changes nothing",
         E::deleteActivity(start, {{0, u"M"_s}, 0, u"z"_s}),
         {u"un"_s, u"deux"_s, u"trois"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(c.result), c.titles);
    }
    // The original is at index 1, so its copy must be at index 2, right after it and not after the
    // first record with the same id.
    const Scenario copy = E::duplicateActivity(start, second);
    const QString id = copy.activity(0, 2)->id();
    EXPECT_TRUE(isNewId(id)) << id.toStdString();
    // The id is removed from both sides because it is the one field allowed to differ.
    JSONObject rest = copy.activity(0, 2)->fields;
    rest.remove(u"id"_s);
    JSONObject source = start.activity(0, 1)->fields;
    source.remove(u"id"_s);
    EXPECT_EQ(rest, source);

    const Scenario added = E::addActivity(start, {1, u"N"_s}, Activity::blank());
    EXPECT_EQ(added.moment(1)->activities().size(), 1);
    // Adding to N must leave the other moment equal to what it was.
    EXPECT_EQ(added.moment(0), start.moment(0));
}

TEST(ScenarioEdits, AddressedMomentEdits)
{
    namespace E = ScenarioEdits;
    // The list has four elements: N has no activities, O has a number as its title, and the last
    // one is not an object.
    const Scenario start = scenario(R"({"sessions":[{"id":"M","title":"Accueil",
        "activities":[{"id":"a"},{"id":"b"}]},{"id":"N"},{"id":"O","title":3},"odd"]})");
    // The number is the length of the list plus one. The string element counts, so four elements
    // give 5, and an empty scenario gives 1.
    EXPECT_EQ(E::newMomentTitle(start), L10n::fmt(u"Moment %lld"_s, qint64(5)));
    EXPECT_EQ(E::newMomentTitle(Scenario()), L10n::fmt(u"Moment %lld"_s, qint64(1)));

    const Scenario copied = E::duplicateMoment(start, {0, u"M"_s});
    const Moment copy = *copied.moment(1);
    EXPECT_EQ(copy[u"title"_s], u"Accueil"_s + L10n::tr(u" — copie"_s));
    EXPECT_NE(copy.id(), u"M"_s);
    ASSERT_EQ(copy.activities().size(), 2);
    EXPECT_NE(copy.activities().at(0).id(), u"a"_s);
    EXPECT_NE(copy.activities().at(1).id(), u"b"_s);
    // The new ids must differ from each other as well as from the originals.
    EXPECT_NE(copy.activities().at(0).id(), copy.activities().at(1).id());
    // A title that is not a string counts as empty.
    EXPECT_EQ(E::duplicateMoment(start, {2, u"O"_s}).moment(3)->fields.value(u"title"_s),
              JSONValue(L10n::tr(u" — copie"_s)));

    // M and N trade places.
    const Scenario swapped = E::shiftMoment(start, {0, u"M"_s}, 1);
    EXPECT_EQ(swapped.moment(0)->id(), u"N"_s);
    EXPECT_EQ(swapped.moment(1)->id(), u"M"_s);
    // A shift that would leave the list is refused, not clamped: M cannot go before index 0, and O
    // at index 2 plus 2 would be 4, past the last index 3. Moving to an index, in contrast,
    // clamps.
    EXPECT_EQ(E::shiftMoment(start, {0, u"M"_s}, -1), start);
    EXPECT_EQ(E::shiftMoment(start, {2, u"O"_s}, 2), start);

    // N had no title. Clearing it stores an empty string and does not leave the key out.
    const Scenario titled = E::setMomentField(start, {1, u"N"_s}, u"title"_s, QString());
    EXPECT_EQ(titled.moment(1)->fields.value(u"title"_s), JSONValue(QString()));
}

TEST(ScenarioEdits, AddressedDurationsAndCompetencies)
{
    namespace E = ScenarioEdits;
    // The first list repeats "x" and mixes in a number and a null; the second activity has a
    // string where a list belongs.
    const Scenario start = scenario(R"({"sessions":[{"id":"M","activities":[
        {"id":"a","tools":["x",3,"y","x",null]},{"id":"b","tools":"bad"}]}]})");
    const ActivityAddress a{{0, u"M"_s}, 0, u"a"_s};
    const ActivityAddress b{{0, u"M"_s}, 1, u"b"_s};
    // Each call edits the original scenario, so no result depends on the one before. An address
    // must give the same clamping as a plain id.
    auto duration = [&](double typed) {
        return E::setDuration(start, a, typed).activity(0, 0)->fields.value(u"duration"_s);
    };
    EXPECT_EQ(duration(0), JSONValue(1.0));
    EXPECT_EQ(duration(-4), JSONValue(1.0));
    EXPECT_EQ(duration(7.5), JSONValue(7.5));
    EXPECT_EQ(duration(250000), JSONValue(100000.0));
    EXPECT_EQ(duration(qQNaN()), JSONValue(1.0));

    // Compact JSON text shows the order of the list and the elements that are not strings in one
    // comparison.
    auto tools = [](const Scenario &scenario, qsizetype index) {
        return QString::fromUtf8(
            scenario.activity(0, index)->fields.value(u"tools"_s).toJson({false}));
    };
    // Switching a competency on removes each "x" and appends one at the end, so
    // ["x",3,"y","x",null] becomes [3,"y",null,"x"]. The repeats are gone and the foreign elements
    // keep their order.
    EXPECT_EQ(tools(E::setCompetency(start, a, u"x"_s, true), 0), u"[3,\"y\",null,\"x\"]"_s);
    // Switching it off removes both occurrences, not just the first.
    EXPECT_EQ(tools(E::setCompetency(start, a, u"x"_s, false), 0), u"[3,\"y\",null]"_s);
    // A tools value that is not a list is treated as empty, so the string "bad" gives way to a
    // list holding only "x".
    EXPECT_EQ(tools(E::setCompetency(start, b, u"x"_s, true), 1), u"[\"x\"]"_s);
    EXPECT_EQ(tools(E::removeTool(start, a, u"x"_s), 0), u"[3,\"y\",null]"_s);
    // The tool to remove may be any JSON value. Here null takes out only the null element and
    // leaves both "x" entries.
    EXPECT_EQ(tools(E::removeTool(start, a, nullptr), 0), u"[\"x\",3,\"y\",\"x\"]"_s);
    // Removing the last tool leaves an empty list, not a missing key. Strict decoding needs that
    // list to be present.
    const Scenario emptied = E::removeTool(E::setCompetency(start, b, u"x"_s, true), b, u"x"_s);
    EXPECT_EQ(tools(emptied, 1), u"[]"_s);

    // The activity had no AIAS, so the edit has to create it.
    const Scenario aias = E::setAias(start, a, u"3"_s);
    EXPECT_EQ(aias.activity(0, 0)->aiasSelection(), u"3"_s);
}
