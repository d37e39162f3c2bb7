#pragma once

#include "editor/EditorPane.h"

#include <memory>

namespace lumetra {

// The panes of the editor window, one per StudioPane. A new pane plugs in here: its factory
// returns the pane made over the context, and the window does the rest.
namespace EditorPanes {

// Null for the assistant pane, which the window makes over its own conversation.
std::unique_ptr<EditorPane> make(StudioPane pane, const PaneContext &context);

} // namespace EditorPanes

} // namespace lumetra
