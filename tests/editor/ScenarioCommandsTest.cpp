/*
 * Checks the table of menu commands and the object that tracks which editor they act on. Each
 * command is triggered against actions that merely write down their name, so text, shortcut and
 * effect can be compared in one row. Commands either open a window by its id or need the actions
 * of an editor, and the tests cover both kinds with and without such actions. The last test
 * follows those actions as the focus moves between editors.
 */
#include "editor/ScenarioCommands.h"

#include "editor/FocusedEditorActions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Returns a reference into the given list, so the list must outlive the result. An id that is not
// there throws, which fails the test at once.
const ScenarioCommand &item(const QList<ScenarioCommand> &items, ScenarioCommand::Id id)
{
    for (const ScenarioCommand &command : items) {
        if (command.id == id)
            return command;
    }
    throw std::runtime_error("no such item");
}

// The actions it hands out point back to this recorder, so it must outlive them and must not be
// moved.
struct Recorder
{
    QStringList calls;
    EditorActions actions()
    {
        // The inner function keeps its own copy of the name, since the argument is a temporary
        // that is gone by the time the action is called.
        auto note = [this](const QString &what) { return [this, what] { calls.append(what); }; };
        EditorActions a;
        a.addMoment = note(u"addMoment"_s);
        a.openModels = note(u"openModels"_s);
        a.importFile = note(u"importFile"_s);
        a.exportScenario = note(u"exportScenario"_s);
        a.toggleAssistant = note(u"toggleAssistant"_s);
        a.setLayout = [this](const QString &name) { calls.append(u"layout:"_s + name); };
        a.searchSite = note(u"searchSite"_s);
        a.organize = note(u"organize"_s);
        return a;
    }
};

TEST(ScenarioCommandsTest, ShortcutsAndTargets)
{
    using I = ScenarioCommand::Id;
    struct Case
    {
        I id;
        QString text;
        QKeySequence shortcut;
        QString effect;
    };
    const Case cases[] = {
        {I::New, u"Nouveau…"_s, QKeySequence(u"Ctrl+N"_s), u"open:welcome"_s},
        {I::Home, u"Accueil"_s, QKeySequence(u"Ctrl+Shift+0"_s), u"open:welcome"_s},
        {I::Account, u"Mon compte et mes scénarios…"_s, QKeySequence(), u"open:site-account"_s},
        {I::ListLayout, u"Afficher en liste"_s, QKeySequence(u"Ctrl+1"_s), u"layout:list"_s},
        {I::ColumnsLayout, u"Afficher en colonnes"_s, QKeySequence(u"Ctrl+2"_s),
         u"layout:columns"_s},
        {I::GridLayout, u"Afficher en grille"_s, QKeySequence(u"Ctrl+3"_s), u"layout:grid"_s},
        {I::Assistant, u"Assistant IA"_s, QKeySequence(u"Ctrl+Alt+I"_s), u"toggleAssistant"_s},
        {I::AddMoment, u"Ajouter un moment"_s, QKeySequence(u"Ctrl+Shift+N"_s), u"addMoment"_s},
        {I::ImportTemplate, u"Importer un modèle…"_s, QKeySequence(u"Ctrl+Shift+M"_s),
         u"openModels"_s},
        {I::ImportScenario, u"Importer un scénario…"_s, QKeySequence(u"Ctrl+Shift+I"_s),
         u"importFile"_s},
        {I::Export, u"Exporter…"_s, QKeySequence(u"Ctrl+Shift+E"_s), u"exportScenario"_s},
        {I::Organize, u"Classer…"_s, QKeySequence(), u"organize"_s},
        {I::SearchSite, u"Rechercher sur le site…"_s, QKeySequence(u"Ctrl+Alt+F"_s),
         u"searchSite"_s},
    };
    const QList<ScenarioCommand> items = ScenarioCommands::items();
    // Equal sizes, together with the lookup of each row's id, ensure that a new command cannot be
    // added without a row here.
    ASSERT_EQ(items.size(), qsizetype(std::size(cases)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ScenarioCommand &command = item(items, c.id);
        EXPECT_EQ(command.text, c.text);
        EXPECT_EQ(command.shortcut, c.shortcut);
        Recorder recorder;
        ScenarioCommands::trigger(command, recorder.actions(), [&](const QString &id) {
            recorder.calls.append(u"open:"_s + id);
        });
        // Comparing the whole list also shows that the command had one effect and no second one.
        EXPECT_EQ(recorder.calls, QStringList{c.effect});
        EXPECT_EQ(command.needsActions(), !c.effect.startsWith(u"open:"_s));
    }
}

TEST(ScenarioCommandsTest, ItemsThatNeedARecordDoNothingWithoutOne)
{
    int opened = 0;
    for (const ScenarioCommand &command : ScenarioCommands::items())
        ScenarioCommands::trigger(command, std::nullopt, [&](const QString &) { ++opened; });
    // The three that only open a window: New, Home and Account. The others need an editor's
    // actions and must do nothing without them.
    EXPECT_EQ(opened, 3);
}

TEST(FocusedEditorActionsTest, FollowsTheActiveEditorAndItsWithdrawal)
{
    FocusedEditorActions focused;
    int changes = 0;
    QObject::connect(&focused, &FocusedEditorActions::changed, [&] { ++changes; });
    QObject first, second;
    Recorder one, two;
    focused.setFocused(&first, one.actions());
    focused.setFocused(&second, two.actions());
    ASSERT_TRUE(focused.current());
    focused.current()->addMoment();
    EXPECT_TRUE(one.calls.isEmpty());
    EXPECT_EQ(two.calls, QStringList{u"addMoment"_s});

    focused.withdraw(&first); // not the focused one: nothing changes
    EXPECT_TRUE(focused.current());
    focused.setFocused(nullptr, std::nullopt); // the account window became active
    EXPECT_FALSE(focused.current());
    // Two editors focused and one clearing make three; withdrawing an editor that is not focused
    // must not signal.
    EXPECT_EQ(changes, 3);
}

} // namespace
