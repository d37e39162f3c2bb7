/*
 * Drives real editor windows to check how the assistant is wired into them: the button offered for
 * a text field, the context its sheet receives, and the conversation shared by the assistant pane
 * and the inspector. The tests open a scenario built in memory through the fixture, then act on
 * widgets or on the window's state and read the result back. In the conversation test the replies
 * come from a scripted responder, which has to be placed in the window's hooks before the window
 * is opened.
 */
#include "ai/accounts/views/AISettingsView.h"
#include "assistant/engine/views/FieldAIButton.h"
#include "assistant/panel/views/AssistantView.h"
#include "editor/DocumentController.h"
#include "editor/ScenarioRules.h"
#include "richtext/views/ExpandableText.h"
#include "richtext/views/MarkdownEditorSheet.h"
#include "shell/EditorMarkdownHooks.h"
#include "shell/EditorWindow.h"
#include "support/AssistantTestStores.h"
#include "support/assistant/panel/ScriptedRespond.h"
#include "support/shell/EditorWindowFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Gives the scenario one moment holding one blank activity, so first() is valid on both lists. The
// meta object is edited as a local value and has to be inserted back into the fields to take
// effect.
Scenario titled(const QString &name)
{
    Scenario scenario = Scenario::blank();
    JSONObject meta = scenario.meta();
    meta.insert(u"name"_s, name);
    scenario.fields.insert(u"meta"_s, meta);
    Moment moment = Moment::blank(u"Ouverture"_s);
    moment.setActivities({Activity::blank()});
    scenario.setMoments({moment});
    return scenario;
}

class EditorAssistantTest : public EditorWindowFixture
{
protected:
    // Fixes the launch arguments to the program name alone, so no option influences these windows.
    // The hooks are moved on into the window.
    EditorWindow *open(const Scenario &scenario, bool startWithAI, EditorWindow::Hooks hooks)
    {
        return openWindow(scenario, startWithAI, {u"lumetra"_s}, std::move(hooks));
    }
};

} // namespace

// The button has no enabled condition of its own: a read-only window offers it too.
TEST_F(EditorAssistantTest, FieldAssistantIsOfferedInEveryWindow)
{
    EditorWindow *window = open(titled(u"Plan"_s), false, {});
    // Declared before the hooks built from its services, so it is destroyed after them.
    test::AssistantTestStores stores;
    EditorMarkdownHooks hooks(appServices.help, {}, &window->state().binding(), stores.services());
    QWidget editor;
    const MarkdownEditorHooks::Draft draft{[] { return QString(); }, [](const QString &) {}};
    // The buttons are declared after the editor widget and so die first. A widget deleted before
    // its parent leaves the parent's child list, which keeps the two owners from deleting it
    // twice.
    std::unique_ptr<QWidget> button(
        hooks.createFieldAIButton(u"Consignes"_s, draft, u"instructions"_s, &editor));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(qobject_cast<FieldAIButton *>(button.get()), nullptr);
    // A null result is a normal answer here, so callers have to check for it before using the
    // button.
    EXPECT_EQ(hooks.createFieldAIButton(u"Titre"_s, draft, u"titre"_s, &editor), nullptr);

    window->state().setReadOnly(true);
    std::unique_ptr<QWidget> readOnly(
        hooks.createFieldAIButton(u"Consignes"_s, draft, u"instructions"_s, &editor));
    ASSERT_NE(readOnly, nullptr);
    // Regression: one already shown went away when the window became read-only.
    editor.show();
    // A child widget reports itself visible once its ancestors are shown as well, hence the editor
    // being shown first.
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(readOnly->isEnabled());
}

// The expanded editor of a field inside a moment's activity gives the field assistant that
// moment and activity, taken from the scenario as it stands at the tap.
TEST_F(EditorAssistantTest, FieldAssistantOfAnExpandedFieldSeesItsMomentAndActivity)
{
    const Scenario scenario = titled(u"Plan"_s);
    EditorWindow *window = open(scenario, false, {});
    const Moment moment = scenario.moments().first();
    const Activity activity = moment.activities().first();
    // Plain widgets take the place of the cards. What ties the field to the scenario is the id
    // property on each one and the nesting: field, activity card, moment card.
    auto *momentCard = new QWidget(window->detail()->currentWidget());
    momentCard->setProperty("fieldAIMomentID", moment.id());
    auto *activityCard = new QWidget(momentCard);
    activityCard->setProperty("fieldAIActivityID", activity.id());
    auto *field =
        new ExpandableText(u"Consignes pour les élèves"_s, u"instructions"_s, {}, activityCard);
    window->show();
    QApplication::processEvents();
    field->setExpanded(true);
    QApplication::processEvents();
    auto *editor = window->findChild<MarkdownEditorSheet *>();
    ASSERT_TRUE(editor);
    auto *button = editor->findChild<FieldAIButton *>();
    ASSERT_TRUE(button);
    button->click();
    ASSERT_NE(button->sheet(), nullptr);
    // This refers into the sheet, so the sheet must stay alive until the last use of the context.
    const FieldAIContext &context = button->sheet()->context();
    ASSERT_TRUE(context.moment && context.activity);
    EXPECT_EQ(context.moment->id(), moment.id());
    EXPECT_EQ(context.activity->id(), activity.id());
    EXPECT_EQ(context.scenario, window->state().binding().scenario());
    // Its settings sheet holds the assistant settings, as the panel's does.
    for (QPushButton *settings : button->sheet()->findChildren<QPushButton *>()) {
        if (settings->text() == u"Réglages"_s)
            settings->click();
    }
    EXPECT_NE(button->sheet()->findChild<AISettingsView *>(), nullptr);
    // Becoming read-only leaves the button and its open sheet as they were.
    window->state().setReadOnly(true);
    QApplication::processEvents();
    EXPECT_NE(button->sheet(), nullptr);
    EXPECT_TRUE(button->isVisible());
    // The assistant sheet is closed before the expanded editor that holds its button, with events
    // processed in between so that the first closing is finished.
    button->sheet()->reject();
    QApplication::processEvents();
    editor->doneButton()->click();
    QApplication::processEvents();
}

// One model feeds both views, so a single message must give one bubble in each. Applying the
// proposal changes the scenario, clears startWithAI and moves to the board, yet one undo must
// restore the earlier scenario.
TEST_F(EditorAssistantTest, PaneAndInspectorShareTheConversationAndApplyingLeavesTheCreation)
{
    test::ScriptedRespond script;
    EditorWindow::Hooks hooks;
    hooks.assistantRespond = script.respond();
    EditorWindow *window = open(titled(u"Plan"_s), true, std::move(hooks));
    ASSERT_NE(window->assistant(), nullptr);
    auto *pane = qobject_cast<AssistantView *>(window->pane(StudioPane::Assistant)->widget());
    auto *inspector = qobject_cast<AssistantView *>(window->inspector());
    ASSERT_TRUE(pane && inspector);

    AssistantModel &model = *window->assistant();
    const Scenario open = window->state().binding().scenario();
    const AIConfiguration configuration{u"ollama"_s, u"http://127.0.0.1:11434"_s, u"m"_s,
                                        AIEffort::low};
    ASSERT_TRUE(model.send(u"Propose"_s, open, configuration));
    // The responder may be called after send returns, so the test waits for the recorded call
    // before answering number 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !script.calls.isEmpty(); }));
    EXPECT_EQ(pane->bubbles().size(), 1);
    EXPECT_EQ(inspector->bubbles().size(), 1);
    script.answer(0, AssistantReply{u"Voici."_s, titled(u"Plan revu"_s)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }));
    // isVisibleTo asks about visibility relative to the inspector, so the result does not depend
    // on the inspector being on screen.
    EXPECT_TRUE(inspector->proposalCard()->isVisibleTo(inspector));

    // Starting from the assistant pane makes the later check for the board prove a change.
    window->state().navigation().setPane(StudioPane::Assistant);
    pane->applyProposal();
    EXPECT_EQ(window->state().binding().scenario().name(), u"Plan revu"_s);
    EXPECT_FALSE(window->document()->document().startWithAI);
    EXPECT_EQ(window->state().navigation().pane(), StudioPane::Board);
    window->state().binding().undoStack()->undo();
    EXPECT_EQ(window->state().binding().scenario(), open);
}
