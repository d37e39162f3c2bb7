/*
 * Checks which parts of a scenario are reported as changed between two versions. Functions from
 * ScenarioEdits return an edited scenario and leave the one they are given as it was, so the old
 * and new versions can both go to ScenarioChanges::between(), and described() turns the result
 * into words. Changes to a list, such as adding, moving or deleting, are kept apart from changes
 * inside a moment or an activity, so a small edit gives a narrow report.
 */
#include "model/ScenarioChanges.h"

#include "model/ScenarioEdits.h"
#include "support/model/PlanScenario.h"

#include <functional>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// The changes as words: "meta", "view", "moments", "moment M", "activities M", "activity M/A".
QStringList described(const ScenarioChanges &c)
{
    // The words come out in a fixed order of categories, which the expected lists must follow:
    // meta, view, moments, moment, activities, activity.
    QStringList words;
    if (c.meta)
        words.append(u"meta"_s);
    if (c.viewState)
        words.append(u"view"_s);
    if (c.momentList)
        words.append(u"moments"_s);
    for (const QString &id : c.moments)
        words.append(u"moment "_s + id);
    for (const QString &id : c.activityLists)
        words.append(u"activities "_s + id);
    for (const auto &[moment, activity] : c.activities)
        words.append(u"activity "_s + moment + u'/' + activity);
    return words;
}

} // namespace

TEST(ScenarioChanges, EachEditReportsItsOwnChangeOnly)
{
    namespace E = ScenarioEdits;
    const Activity blank = Activity::blank();
    struct Case
    {
        const char *name;
        // The argument is const, so the auto & of the lambdas below binds to a const Scenario and
        // an edit cannot alter the version it is compared with.
        std::function<Scenario(const Scenario &)> edit;
        QStringList expected;
    };
    // The expectations rely on planScenario() being named Plan, with A1 and A2 in M1 and A3 in M2.
    // Moving A1 across reports the lists of both moments but not A1, whose own fields stay the
    // same. View state on the root or in meta is reported as view, whereas a moment's
    // notesExpanded counts as a change to that moment. The last case sets the name it already has,
    // so an edit without effect reports nothing.
    const Case cases[] = {
        {"scenario title", [](auto &s) { return E::setName(s, u"Autre"_s); }, {u"meta"_s}},
        {"unknown root key", [](auto &s) { return E::setRootField(s, u"x"_s, 1); }, {u"meta"_s}},
        {"board layout",
         [](auto &s) { return E::setMeta(s, u"boardLayout"_s, u"grid"_s); },
         {u"view"_s}},
        {"root view state",
         [](auto &s) { return E::setRootField(s, u"intentionsCollapsed"_s, true); },
         {u"view"_s}},
        {"moment title",
         [](auto &s) { return E::setMomentField(s, u"M2"_s, u"title"_s, u"F"_s); },
         {u"moment M2"_s}},
        {"moment notes shown",
         [](auto &s) { return E::setMomentField(s, u"M1"_s, u"notesExpanded"_s, true); },
         {u"moment M1"_s}},
        {"activity title",
         [](auto &s) { return E::setActivityField(s, u"A2"_s, u"title"_s, u"x"_s); },
         {u"activity M1/A2"_s}},
        {"activity duration",
         [](auto &s) { return E::setDuration(s, u"A3"_s, 30); },
         {u"activity M2/A3"_s}},
        {"add moment", [](auto &s) { return E::addMoment(s, Moment::blank()); }, {u"moments"_s}},
        {"move moment", [](auto &s) { return E::moveMoment(s, u"M2"_s, 0); }, {u"moments"_s}},
        {"delete moment", [](auto &s) { return E::deleteMoment(s, u"M1"_s); }, {u"moments"_s}},
        {"add activity",
         [&](auto &s) { return E::addActivity(s, u"M2"_s, blank); },
         {u"activities M2"_s}},
        {"reorder activities",
         [](auto &s) { return E::moveActivity(s, u"A2"_s, u"M1"_s, 0); },
         {u"activities M1"_s}},
        {"move activity across",
         [](auto &s) { return E::moveActivity(s, u"A1"_s, u"M2"_s, 1); },
         {u"activities M1"_s, u"activities M2"_s}},
        {"delete activity",
         [](auto &s) { return E::deleteActivity(s, u"A3"_s); },
         {u"activities M2"_s}},
        {"nothing", [](auto &s) { return E::setName(s, u"Plan"_s); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Scenario before = test::planScenario();
        EXPECT_EQ(described(ScenarioChanges::between(before, c.edit(before))), c.expected);
    }
}

TEST(ScenarioChanges, CombinedChangesAreAllReported)
{
    namespace E = ScenarioEdits;
    const Scenario before = test::planScenario();
    // Each edit starts from the result of the one before, so all five add up in a single
    // comparison.
    Scenario after = E::setName(before, u"Autre"_s);
    after = E::moveMoment(after, u"M2"_s, 0);
    after = E::setMomentField(after, u"M1"_s, u"title"_s, u"Début"_s);
    after = E::setActivityField(after, u"A3"_s, u"title"_s, u"x"_s);
    after = E::deleteActivity(after, u"A2"_s);
    // Moments are matched by id: M2 has moved to the front, yet the change in A3 is still found
    // under it. The deleted A2 shows only as a change to the list of M1.
    EXPECT_EQ(described(ScenarioChanges::between(before, after)),
              (QStringList{u"meta"_s, u"moments"_s, u"moment M1"_s, u"activities M1"_s,
                           u"activity M2/A3"_s}));
}

TEST(ScenarioChanges, MalformedListsCountAsListChanges)
{
    const Scenario before = test::planScenario();
    Scenario noList = before;
    // Removes the key itself, which is not the same as an empty list. The comparison has to cope
    // with the gap on either side, hence both directions below.
    noList.fields.remove(u"sessions"_s);
    EXPECT_TRUE(ScenarioChanges::between(before, noList).momentList);
    EXPECT_TRUE(ScenarioChanges::between(noList, before).momentList);

    // Puts a text where the list should be. It is reported as a change to the activities of M2,
    // not to M2 itself, although it is set through a moment field.
    const Scenario activitiesGone =
        ScenarioEdits::setMomentField(before, u"M2"_s, u"activities"_s, u"x"_s);
    EXPECT_EQ(described(ScenarioChanges::between(before, activitiesGone)),
              QStringList{u"activities M2"_s});
}

TEST(ScenarioChanges, SharedStorageIsNoChange)
{
    const Scenario before = test::planScenario();
    // For this pair, finding no change may rest on identity; the next pair comes from two
    // planScenario() calls and has to be compared by content.
    const Scenario copy = before;
    EXPECT_TRUE(ScenarioChanges::between(before, copy).isEmpty());
    // Equal but separately built scenarios compare equal too.
    EXPECT_TRUE(ScenarioChanges::between(before, test::planScenario()).isEmpty());
}
