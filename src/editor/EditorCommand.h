#pragma once

namespace lumetra {

// The commands of an editor window's toolbar. Views and tests find an action by its command,
// never by its label, which changes with the language.
enum class EditorCommand {
    Home,
    ListLayout,
    ColumnsLayout,
    GridLayout,
    Details,
    Models,
    Import,
    ShowScenario,
    Assistant,
    Organize,
    Export,
    Account,
};

} // namespace lumetra
