/*
 * Checks the edits made on the board, each of which takes a scenario and returns a changed one,
 * leaving its input as it was. A reference names a record by position and id together, which is
 * what lets cards with equal ids reach their own record and lets a reference survive a shift in
 * position. The tests start from small JSON documents, some with malformed entries, and compare
 * titles, ids or raw fields of the result.
 */
#include "board/BoardEdits.h"

#include "model/L10n.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

Scenario parse(const char *json)
{
    return Scenario(JSONValue::parse(QByteArrayView(json)).toObject());
}

// Two activities share the id "a": each card must still reach its own record.
const char *const shared = R"({"sessions":[{"id":"M","title":"Accueil","activities":[
    {"id":"a","title":"un"},{"id":"a","title":"deux"},{"id":"b","title":"trois"}]},
    {"id":"N","activities":[]}]})";

QStringList titles(const Scenario &scenario, qsizetype moment = 0)
{
    QStringList out;
    for (const Activity &activity : scenario.moment(moment)->activities())
        out.append(activity[u"title"_s]);
    return out;
}

// Position 1 with the id "a", that is the activity titled "deux". By id alone the search would
// stop at "un".
const ActivityRef second{{0, u"M"_s}, 1, u"a"_s};

} // namespace

TEST(BoardEditsTest, ActivityOperationsReachTheirOwnRecord)
{
    const Scenario start = parse(shared);
    struct Case
    {
        const char *name;
        Scenario result;
        QStringList titles;
    };
    // The position is used when the id found there matches; otherwise the id is looked up.
    // Position 7 in moment 5 does not exist, yet "b" in M is still found and removed. The id "z"
    // is nowhere, so nothing is removed even though position 0 holds a record. Moving the last
    // activity down also leaves the order alone.
    const Case cases[] = {
        {"remove only that one", BoardEdits::removeActivity(start, second), {u"un"_s, u"trois"_s}},
        {"edit only that one",
         BoardEdits::setActivityField(start, second, u"title"_s, u"2"_s),
         {u"un"_s, u"2"_s, u"trois"_s}},
        {"move down", BoardEdits::moveActivity(start, second, 1), {u"un"_s, u"trois"_s, u"deux"_s}},
        {"move up", BoardEdits::moveActivity(start, second, -1), {u"deux"_s, u"un"_s, u"trois"_s}},
        {"move past the end",
         BoardEdits::moveActivity(start, {{0, u"M"_s}, 2, u"b"_s}, 1),
         {u"un"_s, u"deux"_s, u"trois"_s}},
        {"duplicate after it",
         BoardEdits::duplicateActivity(start, second),
         {u"un"_s, u"deux"_s, u"deux"_s, u"trois"_s}},
        {"stale position finds the id",
         BoardEdits::removeActivity(start, {{5, u"M"_s}, 7, u"b"_s}),
         {u"un"_s, u"deux"_s}},
        {"unknown id changes nothing",
         BoardEdits::removeActivity(start, {{0, u"M"_s}, 0, u"z"_s}),
         {u"un"_s, u"deux"_s, u"trois"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(c.result), c.titles);
    }
    const Scenario copy = BoardEdits::duplicateActivity(start, second);
    const QString id = copy.activity(0, 2)->id();
    // The copy needs an id of its own, in the form of an upper-case UUID without braces.
    EXPECT_TRUE(
        QRegularExpression(u"^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"_s).match(id).hasMatch())
        << id.toStdString();
    // Apart from the id, the copy must equal its source field by field, so the id is taken out of
    // both before comparing.
    JSONObject rest = copy.activity(0, 2)->fields;
    rest.remove(u"id"_s);
    JSONObject source = start.activity(0, 1)->fields;
    source.remove(u"id"_s);
    EXPECT_EQ(rest, source);

    const Scenario added = BoardEdits::addActivity(start, {1, u"N"_s});
    EXPECT_EQ(added.moment(1)->activities().size(), 1);
    EXPECT_EQ(added.moment(0), start.moment(0));
}

TEST(BoardEditsTest, MomentOperations)
{
    const Scenario start = parse(R"({"sessions":[{"id":"M","title":"Accueil",
        "activities":[{"id":"a"},{"id":"b"}]},{"id":"N"},{"id":"O","title":3},"odd"]})");
    // The number is the count of entries in sessions plus one. The stray string "odd" counts too:
    // four entries give 5, and an empty scenario gives 1.
    EXPECT_EQ(BoardEdits::newMomentTitle(start), L10n::fmt(u"Moment %lld"_s, qint64(5)));
    EXPECT_EQ(BoardEdits::newMomentTitle(Scenario()), L10n::fmt(u"Moment %lld"_s, qint64(1)));

    const Scenario copied = BoardEdits::duplicateMoment(start, {0, u"M"_s});
    // The copy sits right after its source. Its activities get new ids as well, different from the
    // originals and from each other, so no reference can mistake one for another.
    const Moment copy = *copied.moment(1);
    EXPECT_EQ(copy[u"title"_s], u"Accueil"_s + L10n::tr(u" — copie"_s));
    EXPECT_NE(copy.id(), u"M"_s);
    ASSERT_EQ(copy.activities().size(), 2);
    EXPECT_NE(copy.activities().at(0).id(), u"a"_s);
    EXPECT_NE(copy.activities().at(1).id(), u"b"_s);
    EXPECT_NE(copy.activities().at(0).id(), copy.activities().at(1).id());
    // A title that is not a string counts as empty.
    EXPECT_EQ(BoardEdits::duplicateMoment(start, {2, u"O"_s}).moment(3)->fields.value(u"title"_s),
              JSONValue(L10n::tr(u" — copie"_s)));

    // The second argument is the moment's index and the third the number of places to move.
    const Scenario swapped = BoardEdits::moveMoment(start, 0, 1);
    EXPECT_EQ(swapped.moment(0)->id(), u"N"_s);
    EXPECT_EQ(swapped.moment(1)->id(), u"M"_s);
    // A move beyond either end returns the scenario unchanged instead of wrapping round.
    EXPECT_EQ(BoardEdits::moveMoment(start, 0, -1), start);
    EXPECT_EQ(BoardEdits::moveMoment(start, 3, 1), start);

    // N has no title at first, so this also shows that an empty text is stored as a string and
    // does not remove the key.
    const Scenario titled = BoardEdits::setMomentText(start, {1, u"N"_s}, u"title"_s, QString());
    EXPECT_EQ(titled.moment(1)->fields.value(u"title"_s), JSONValue(QString()));
}

TEST(BoardEditsTest, DurationsAndCompetencies)
{
    const Scenario start = parse(R"({"sessions":[{"id":"M","activities":[
        {"id":"a","tools":["x",3,"y","x",null]},{"id":"b","tools":"bad"}]}]})");
    const ActivityRef a{{0, u"M"_s}, 0, u"a"_s};
    const ActivityRef b{{0, u"M"_s}, 1, u"b"_s};
    auto duration = [&](double typed) {
        return BoardEdits::setDuration(start, a, typed).activity(0, 0)->fields.value(u"duration"_s);
    };
    // Durations are held between 1 and 100000: -4 becomes 1 and 250000 becomes 100000. A fraction
    // such as 7.5 is kept. NaN needs its own care, since its comparisons with a limit are false,
    // and it ends up as 1.
    EXPECT_EQ(duration(0), JSONValue(1.0));
    EXPECT_EQ(duration(-4), JSONValue(1.0));
    EXPECT_EQ(duration(7.5), JSONValue(7.5));
    EXPECT_EQ(duration(250000), JSONValue(100000.0));
    EXPECT_EQ(duration(qQNaN()), JSONValue(1.0));

    auto tools = [](const Scenario &scenario, qsizetype index) {
        return QString::fromUtf8(
            scenario.activity(0, index)->fields.value(u"tools"_s).toJson({false}));
    };
    // Switching on removes every "x" and appends one at the end, so the two in the list become
    // one. The 3 and the null are not competency names but must stay where they are.
    EXPECT_EQ(tools(BoardEdits::setCompetency(start, a, u"x"_s, true), 0),
              u"[3,\"y\",null,\"x\"]"_s);
    EXPECT_EQ(tools(BoardEdits::setCompetency(start, a, u"x"_s, false), 0), u"[3,\"y\",null]"_s);
    // A tools value that is not an array is replaced by a new list.
    EXPECT_EQ(tools(BoardEdits::setCompetency(start, b, u"x"_s, true), 1), u"[\"x\"]"_s);
    EXPECT_EQ(tools(BoardEdits::removeTool(start, a, u"x"_s), 0), u"[3,\"y\",null]"_s);
    // Entries that are not strings can be removed too: passing null takes out the null and leaves
    // both "x" entries.
    EXPECT_EQ(tools(BoardEdits::removeTool(start, a, nullptr), 0), u"[\"x\",3,\"y\",\"x\"]"_s);
    // Removing the last entry leaves an empty array, not a missing key.
    const Scenario emptied =
        BoardEdits::removeTool(BoardEdits::setCompetency(start, b, u"x"_s, true), b, u"x"_s);
    EXPECT_EQ(tools(emptied, 1), u"[]"_s);

    const Scenario aias = BoardEdits::setAias(start, a, u"3"_s);
    EXPECT_EQ(aias.activity(0, 0)->aiasSelection(), u"3"_s);
}
