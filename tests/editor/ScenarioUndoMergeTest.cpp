/*
 * Checks that undo takes back only the user's own edit when other changes reached the document in
 * the meantime. An edit goes through DocumentUndo onto the stack, then the test writes a different
 * scenario straight into the holder, as a merge from elsewhere would. Undo and redo must work
 * around that change. The last test covers the rule that tells content from view state.
 */
#include "editor/DocumentUndo.h"
#include "editor/ScenarioRules.h"
#include "support/editor/EditorDocuments.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Keeps the scenario in a public member, so a test can change it without the undo stack knowing.
class Document : public ScenarioHolder
{
public:
    Scenario currentScenario() const override { return scenario; }
    void writeScenario(const Scenario &next) override { scenario = next; }
    Scenario scenario;
};

// Two moments with one activity each, titled as given.
Scenario twoActivities(const QString &a, const QString &b)
{
    Scenario scenario = Scenario::blank();
    QList<Moment> moments;
    for (const auto &[id, title] : {std::pair{u"A"_s, a}, std::pair{u"B"_s, b}}) {
        Moment moment = Moment::blank(u"Moment "_s + id);
        // Fixed ids such as "M-A" and "ACT-A" make the records of two separate calls the same
        // records, so that only their titles differ.
        moment.fields.insert(u"id"_s, QString(u"M-"_s + id));
        Activity activity = Activity::blank();
        activity.fields.insert(u"id"_s, QString(u"ACT-"_s + id));
        activity.fields.insert(u"title"_s, title);
        moment.setActivities({activity});
        moments.append(moment);
    }
    scenario.setMoments(moments);
    return scenario;
}

QString title(const Scenario &scenario, int moment)
{
    return scenario.activity(moment, 0)->fields.value(u"title"_s).toString();
}

class ScenarioUndoMergeTest : public ::testing::Test
{
protected:
    // The undo object is given the document, so the document is declared before it.
    Document document;
    QUndoStack stack;
    DocumentUndo undo{document, &ScenarioRules::undoMerge};
};

TEST_F(ScenarioUndoMergeTest, UndoRevertsOnlyItsOwnActivity)
{
    document.scenario = twoActivities(u"a"_s, u"b"_s);
    undo.replace(twoActivities(u"a mine"_s, u"b"_s), stack);
    QCoreApplication::processEvents();
    document.scenario = twoActivities(u"a mine"_s, u"b remote"_s);
    stack.undo();
    EXPECT_EQ(title(document.scenario, 0), u"a"_s);
    EXPECT_EQ(title(document.scenario, 1), u"b remote"_s);
    stack.redo();
    EXPECT_EQ(title(document.scenario, 0), u"a mine"_s);
    EXPECT_EQ(title(document.scenario, 1), u"b remote"_s);
}

TEST_F(ScenarioUndoMergeTest, ACollisionKeepsTheMergedInValue)
{
    document.scenario = twoActivities(u"first"_s, u"b"_s);
    undo.replace(twoActivities(u"second"_s, u"b"_s), stack);
    QCoreApplication::processEvents();
    // The own edit went from "first" to "second", but the title is now "third". Undo no longer
    // finds the value it wrote, so it leaves the title alone.
    document.scenario = twoActivities(u"third"_s, u"b"_s);
    stack.undo();
    EXPECT_EQ(title(document.scenario, 0), u"third"_s);
}

TEST(ScenarioRulesTest, ViewStateAloneIsTheSameContent)
{
    const Scenario base = twoActivities(u"a"_s, u"b"_s);
    Scenario collapsed = base;
    collapsed.fields.insert(u"intentionsCollapsed"_s, true);
    JSONObject meta = collapsed.meta();
    meta.insert(u"boardLayout"_s, u"grid"_s);
    collapsed.fields.insert(u"meta"_s, meta);
    EXPECT_TRUE(ScenarioRules::sameContent(base, collapsed));
    EXPECT_FALSE(ScenarioRules::sameContent(base, twoActivities(u"x"_s, u"b"_s)));
}

} // namespace
