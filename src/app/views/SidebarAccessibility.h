#pragma once

class QListWidget;

namespace lumetra::SidebarAccessibility {

// How a row of the sidebar list reads and acts for assistive technologies.
enum class RowKind { Header, Pane, Moment };

// Exposes the sidebar's list with its rows as a screen reader needs them: pane rows as list
// items, moment rows as buttons named by their title, each acting as a click does through
// `activate`. Installed once; `list` is then recognised by its object name. Main thread.
void install();

} // namespace lumetra::SidebarAccessibility
