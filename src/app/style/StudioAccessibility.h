#pragma once

namespace lumetra::StudioAccessibility {

// Installs, once, the accessible views of the design system's widgets: resting texts and the
// expandable content as buttons with a default action, decorative icons and strips hidden.
// Main thread.
void ensureInstalled();

} // namespace lumetra::StudioAccessibility
