#pragma once

#include "editor/EditorActions.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace lumetra {

// One item of the application's own menus. Items that open a window always work; the others
// call a member of the focused editor's record and are disabled while there is none.
struct ScenarioCommand
{
    enum class Menu { File, View, Scenario };
    // What the item does; menus and tests find items by it, never by their text.
    enum class Id {
        New,
        Home,
        Account,
        ListLayout,
        ColumnsLayout,
        GridLayout,
        Assistant,
        AddMoment,
        ImportTemplate,
        ImportScenario,
        Export,
        Organize,
        SearchSite,
    };

    Id id = Id::New;
    Menu menu = Menu::File;
    // French source text.
    QString text;
    QKeySequence shortcut;
    bool separatorBefore = false;
    // Set for the items that open a window by its identifier.
    QString windowId;
    // Set for the items that need the focused editor's record.
    std::function<void(const EditorActions &)> run;

    bool needsActions() const { return bool(run); }
};

namespace ScenarioCommands {

// The items in menu order: File ("Nouveau…", "Accueil", "Mon compte et mes scénarios…"),
// View (layouts, assistant), then the "Scénario" menu.
QList<ScenarioCommand> items();
// Runs an item with the record read at this moment; an item that needs a record does nothing
// without one.
void trigger(const ScenarioCommand &command, const std::optional<EditorActions> &actions,
             const std::function<void(const QString &windowId)> &openWindow);

} // namespace ScenarioCommands

} // namespace lumetra
