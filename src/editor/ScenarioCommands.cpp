/*
 * Builds the table of menu items and runs the chosen one. An item carries either a window
 * identifier, passed to the opener, or a function that receives an editor's record. Those
 * functions come from call() and layout(), which test the record's member first, so an action left
 * unset does nothing. The table holds no editor: the record is supplied when trigger() runs, and
 * one table can serve whichever editor is focused then.
 */
#include "editor/ScenarioCommands.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The member is a template argument, so the lambda captures nothing.
// call<&EditorActions::addMoment>(), for example, gives a function that runs actions.addMoment()
// when it is set. It fits members callable without arguments.
template <auto Member> std::function<void(const EditorActions &)> call()
{
    return [](const EditorActions &actions) {
        if (actions.*Member)
            (actions.*Member)();
    };
}

// setLayout needs an argument, which call() cannot pass. The name is captured by value because the
// function outlives this call.
std::function<void(const EditorActions &)> layout(const QString &name)
{
    return [name](const EditorActions &actions) {
        if (actions.setLayout)
            actions.setLayout(name);
    };
}

} // namespace

QList<ScenarioCommand> ScenarioCommands::items()
{
    using M = ScenarioCommand::Menu;
    using I = ScenarioCommand::Id;
    const auto ctrl = Qt::CTRL;
    const auto shift = Qt::SHIFT;
    const auto alt = Qt::ALT;
    QList<ScenarioCommand> list;
    // Values follow the field order of ScenarioCommand, so a field inserted in the middle of the
    // struct shifts them all. The empty last value makes needsActions() false.
    list.append(
        {I::New, M::File, u"Nouveau…"_s, QKeySequence(ctrl | Qt::Key_N), false, u"welcome"_s, {}});
    // Hands the opener the same identifier as the item above; the Id is what tells the two apart.
    list.append({I::Home,
                 M::File,
                 u"Accueil"_s,
                 QKeySequence(ctrl | shift | Qt::Key_0),
                 false,
                 u"welcome"_s,
                 {}});
    // The true asks for a separator before the item, and the empty key sequence leaves it without
    // a shortcut.
    list.append({I::Account,
                 M::File,
                 u"Mon compte et mes scénarios…"_s,
                 QKeySequence(),
                 true,
                 u"site-account"_s,
                 {}});
    list.append({I::ListLayout,
                 M::View,
                 u"Afficher en liste"_s,
                 QKeySequence(ctrl | Qt::Key_1),
                 true,
                 {},
                 layout(u"list"_s)});
    list.append({I::ColumnsLayout,
                 M::View,
                 u"Afficher en colonnes"_s,
                 QKeySequence(ctrl | Qt::Key_2),
                 false,
                 {},
                 layout(u"columns"_s)});
    list.append({I::GridLayout,
                 M::View,
                 u"Afficher en grille"_s,
                 QKeySequence(ctrl | Qt::Key_3),
                 false,
                 {},
                 layout(u"grid"_s)});
    list.append({I::Assistant,
                 M::View,
                 u"Assistant IA"_s,
                 QKeySequence(ctrl | alt | Qt::Key_I),
                 true,
                 {},
                 call<&EditorActions::toggleAssistant>()});
    list.append({I::AddMoment,
                 M::Scenario,
                 u"Ajouter un moment"_s,
                 QKeySequence(ctrl | shift | Qt::Key_N),
                 false,
                 {},
                 call<&EditorActions::addMoment>()});
    list.append({I::ImportTemplate,
                 M::Scenario,
                 u"Importer un modèle…"_s,
                 QKeySequence(ctrl | shift | Qt::Key_M),
                 true,
                 {},
                 call<&EditorActions::openModels>()});
    list.append({I::ImportScenario,
                 M::Scenario,
                 u"Importer un scénario…"_s,
                 QKeySequence(ctrl | shift | Qt::Key_I),
                 false,
                 {},
                 call<&EditorActions::importFile>()});
    list.append({I::Export,
                 M::Scenario,
                 u"Exporter…"_s,
                 QKeySequence(ctrl | shift | Qt::Key_E),
                 true,
                 {},
                 call<&EditorActions::exportScenario>()});
    list.append({I::Organize,
                 M::Scenario,
                 u"Classer…"_s,
                 QKeySequence(),
                 false,
                 {},
                 call<&EditorActions::organize>()});
    list.append({I::SearchSite,
                 M::Scenario,
                 u"Rechercher sur le site…"_s,
                 QKeySequence(ctrl | alt | Qt::Key_F),
                 true,
                 {},
                 call<&EditorActions::searchSite>()});
    return list;
}

void ScenarioCommands::trigger(const ScenarioCommand &command,
                               const std::optional<EditorActions> &actions,
                               const std::function<void(const QString &)> &openWindow)
{
    // The identifier takes precedence: once it is set, run is not consulted, even when there is no
    // opener.
    if (!command.windowId.isEmpty()) {
        if (openWindow)
            openWindow(command.windowId);
        return;
    }
    // Both tests are needed: calling an empty std::function throws, and dereferencing an empty
    // optional is undefined.
    if (command.run && actions)
        command.run(*actions);
}

} // namespace lumetra
