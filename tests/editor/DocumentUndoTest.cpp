/*
 * Checks how DocumentUndo turns whole-scenario replacements into steps on a QUndoStack, and what
 * those steps do when the document has changed outside the stack. The tests edit through
 * undo.replace, let the event loop turn with endTurn where a step has to close, then walk the
 * stack and compare the fake document's scenario. Assigning document.scenario directly plays the
 * part of a change the stack never saw.
 */
#include "editor/DocumentUndo.h"

#include "support/editor/EditorDocuments.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

class FakeDocument : public ScenarioHolder
{
public:
    Scenario currentScenario() const override { return scenario; }
    void writeScenario(const Scenario &next) override
    {
        scenario = next;
        // Counts only writes made through writeScenario; a direct assignment to scenario leaves it
        // alone.
        ++writes;
    }
    Scenario scenario;
    int writes = 0;
};

Scenario with(const Scenario &s, const QString &key, JSONValue value)
{
    Scenario copy = s;
    copy.fields.insert(key, std::move(value));
    return copy;
}

// Replacements made before this call fold into one step; the next one after it starts a new step.
void endTurn() { QCoreApplication::processEvents(); }

class DocumentUndoTest : public ::testing::Test
{
protected:
    DocumentUndoTest()
    {
        document.scenario = Scenario(JSONObject{{u"a"_s, u"old"_s}, {u"b"_s, 1}});
    }
    FakeDocument document;
    QUndoStack stack;
    // Must stay below document, since members are built in declaration order and this one is
    // handed the document.
    DocumentUndo undo{document, keyMerge};
};

TEST_F(DocumentUndoTest, UndoRestoresAndRedoReapplies)
{
    const Scenario before = document.scenario;
    const Scenario after = with(before, u"a"_s, u"new"_s);
    undo.replace(after, stack);
    EXPECT_EQ(document.scenario, after);
    endTurn();
    stack.undo();
    EXPECT_EQ(document.scenario, before);
    stack.redo();
    EXPECT_EQ(document.scenario, after);
}

TEST_F(DocumentUndoTest, UndoKeepsAChangeMergedInMeanwhile)
{
    undo.replace(with(document.scenario, u"a"_s, u"mine"_s), stack);
    endTurn();
    // A remote merge changes another key behind the stack's back.
    document.scenario = with(document.scenario, u"b"_s, 2);
    stack.undo();
    EXPECT_EQ(document.scenario.fields.value(u"a"_s), JSONValue(u"old"_s));
    EXPECT_EQ(document.scenario.fields.value(u"b"_s), JSONValue(2));
    stack.redo();
    EXPECT_EQ(document.scenario.fields.value(u"a"_s), JSONValue(u"mine"_s));
    EXPECT_EQ(document.scenario.fields.value(u"b"_s), JSONValue(2));
}

TEST_F(DocumentUndoTest, ACollisionKeepsTheMergedInValue)
{
    undo.replace(with(document.scenario, u"a"_s, u"second"_s), stack);
    endTurn();
    // The step to undo is old -> second, but the field now holds third, so undo has to leave it.
    document.scenario = with(document.scenario, u"a"_s, u"third"_s);
    stack.undo();
    EXPECT_EQ(document.scenario.fields.value(u"a"_s), JSONValue(u"third"_s));
}

TEST_F(DocumentUndoTest, AnEqualScenarioRegistersAndWritesNothing)
{
    undo.replace(document.scenario, stack);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(document.writes, 0);
}

TEST_F(DocumentUndoTest, StepAlreadyRevertedElsewhereLeavesNoRedo)
{
    const Scenario before = document.scenario;
    undo.replace(with(before, u"a"_s, u"new"_s), stack);
    endTurn();
    document.scenario = before;
    // Read after the direct assignment, so an unchanged count means the undo itself wrote nothing.
    const int writes = document.writes;
    stack.undo();
    EXPECT_EQ(document.scenario, before);
    EXPECT_EQ(document.writes, writes);
    EXPECT_FALSE(stack.canRedo());
}

TEST_F(DocumentUndoTest, ChangesOfOneTurnAreOneStep)
{
    const Scenario before = document.scenario;
    undo.replace(with(before, u"a"_s, u"n"_s), stack);
    undo.replace(with(document.scenario, u"a"_s, u"ne"_s), stack);
    undo.replace(with(document.scenario, u"a"_s, u"new"_s), stack);
    endTurn();
    // The three edits of "a" are one step and this edit of "b" is another, hence a count of 2 and
    // two undos to get back.
    undo.replace(with(document.scenario, u"b"_s, 5), stack);
    EXPECT_EQ(stack.count(), 2);
    endTurn();
    stack.undo();
    stack.undo();
    EXPECT_EQ(document.scenario, before);
}

TEST_F(DocumentUndoTest, AnEditTakenBackInTheSameTurnLeavesNoStep)
{
    const Scenario before = document.scenario;
    undo.replace(with(before, u"a"_s, u"x"_s), stack);
    // Still in the same turn, so this cancels the pending step and removes it from the stack.
    undo.replace(before, stack);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(document.scenario, before);
}

} // namespace
