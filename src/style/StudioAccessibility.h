#pragma once

namespace lumetra::StudioAccessibility {

// Installs, once, the accessible views of the design system's widgets: resting texts and the
// expandable content as buttons with a default action, the brand mark, named icons and type
// strips as graphics (the strip's types and minutes as its description), and top-level widgets
// marked with the "lumetraWindow" property as windows.
// Main thread.
void ensureInstalled();

} // namespace lumetra::StudioAccessibility
