#include "model/ScenarioEdits.h"

#include "model/L10n.h"

#include <QRegularExpression>

#include <functional>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

Scenario scenario(const char *json)
{
    return Scenario(JSONValue::parse(QByteArrayView(json)).toObject());
}

// Two moments: M1 with activities A1 (20 min) and A2 (no duration), M2 with A3.
Scenario sample()
{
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
    if (const std::optional<Moment> m = s.moment(moment)) {
        for (const Activity &activity : m->activities())
            ids.append(activity.id());
    }
    return ids;
}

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
    const Moment added = Moment::blank(u"Nouveau"_s);
    struct Case
    {
        const char *name;
        Scenario after;
        QStringList ids;
    };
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
    const Moment copy = *after.moment(1);
    EXPECT_TRUE(isNewId(copy.id()));
    EXPECT_EQ(copy[u"title"_s], u"Accueil"_s + L10n::tr(u" — copie"_s));
    ASSERT_EQ(copy.activities().size(), 2);
    QSet<QString> ids{u"M1"_s, u"M2"_s, u"A1"_s, u"A2"_s, u"A3"_s, copy.id()};
    for (const Activity &activity : copy.activities()) {
        EXPECT_TRUE(isNewId(activity.id()));
        EXPECT_FALSE(ids.contains(activity.id()));
        ids.insert(activity.id());
    }
    // Everything but ids and the title is copied as it stands.
    Activity first = copy.activities().first();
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
    struct Case
    {
        const char *name;
        Scenario after;
        QStringList first;
        QStringList second;
    };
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
    const Scenario after = ScenarioEdits::duplicateActivity(sample(), u"A2"_s);
    const QStringList ids = activityIds(after, 0);
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids.mid(0, 2), (QStringList{u"A1"_s, u"A2"_s}));
    EXPECT_TRUE(isNewId(ids[2]));
    Activity copy = *after.activity(0, 2);
    copy.fields.insert(u"id"_s, u"A2"_s);
    EXPECT_EQ(copy, *after.activity(0, 1)); // the title too: no suffix
}

TEST(ScenarioEdits, FieldEdits)
{
    namespace E = ScenarioEdits;
    const Scenario s = sample();
    EXPECT_EQ(E::setName(s, u"Autre"_s).name(), u"Autre"_s);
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
    const JSONArray &before = *s.fields.find(u"sessions"_s)->array();
    const JSONArray &now = *after.fields.find(u"sessions"_s)->array();
    EXPECT_TRUE(before.at(1).object()->isSharedWith(*now.at(1).object()));
    EXPECT_TRUE(
        s.fields.find(u"meta"_s)->object()->isSharedWith(*after.fields.find(u"meta"_s)->object()));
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
    const Case cases[] = {{0, 1},       {-5, 1},          {0.5, 1},         {7.5, 7.5},
                          {12.5, 12.5}, {100000, 100000}, {250000, 100000}, {qInf(), 1},
                          {-qInf(), 1}, {qQNaN(), 1},     {1, 1},           {99999.5, 99999.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const Scenario after = ScenarioEdits::setDuration(sample(), u"A2"_s, c.typed);
        EXPECT_EQ(after.activity(0, 1)->fields.value(u"duration"_s), JSONValue(c.stored));
    }
}
