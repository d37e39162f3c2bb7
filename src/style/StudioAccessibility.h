#pragma once

class QComboBox;
class QToolButton;

namespace lumetra::StudioAccessibility {

// Installs, once, the accessible views of the design system's widgets: resting texts and the
// expandable content as buttons with a default action, the brand mark, named icons and type
// strips as graphics (the strip's types and minutes as its description), and top-level widgets
// marked with the "lumetraWindow" property as windows.
// Main thread.
void ensureInstalled();

// A button whose whole purpose is its menu shows the menu's items as its own children, so
// assistive tools reach them without opening the menu. Call once the menu is set.
void exposeMenuItems(QToolButton *button);

// A pop-up is named by its accessible name (its label), its choice being its value: left to
// itself, a pop-up on this platform takes its current choice as its name ("À définir").
void nameByLabel(QComboBox *box);

} // namespace lumetra::StudioAccessibility
