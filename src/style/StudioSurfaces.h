#pragma once

#include <QtGlobal>

class QWidget;

namespace lumetra {

// The button, floating-surface and card looks that every view shares. Each applies to any
// widget and keeps no state of its own besides what it installs on the widget.

// Bordered buttons (and menus shown as buttons) inside `widget`; `prominent` fills them with the
// accent colour, for the main action of a group. Takes the colours of the widget's window, and
// takes them again when its palette changes.
void studioButtons(QWidget *widget, bool prominent = false);
// A floating surface: a material-like background in a rounded rectangle with a 1-point hairline
// of the primary colour at 8 % over it. `interactive` has no effect in this look.
void glassSurface(QWidget *widget, qreal radius, bool interactive = false);
// The same in a capsule, for small pills.
void glassCapsule(QWidget *widget, bool interactive = false);
// A card: the surface colour, a 1-point hairline at 7 % and, when `shadow`, a soft shadow of black
// at 7 % (radius 12, offset 0, 4). The shadow never changes the layout.
void studioCard(QWidget *widget, qreal radius = 16, bool shadow = true);

} // namespace lumetra
