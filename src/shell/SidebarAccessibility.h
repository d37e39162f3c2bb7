#pragma once

namespace lumetra::SidebarAccessibility {

// How a row of the sidebar's lists reads and acts for assistive technologies.
enum class RowKind { Header, Pane, Moment };

// Exposes the sidebar's pane list and moment list with their rows as a screen reader needs
// them: pane rows as list items, moment rows as buttons named by their title, each acting as a
// click does through `EditorSidebar::activate`. Installed once; the lists are then recognised by
// their object names. Main thread.
void install();

} // namespace lumetra::SidebarAccessibility
