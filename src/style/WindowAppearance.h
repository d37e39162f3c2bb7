#pragma once

#include "style/StudioStyle.h"

#include <QPalette>

#include <functional>

class QWidget;

namespace lumetra::WindowAppearance {

// Main thread. Gives the window, every widget in it and every window it opens (sheets, dialogs,
// menus, popups, message boxes, tooltips) the palette of the appearance, whatever the application
// palette is. Qt hands a palette neither to child windows nor through widgets that carry a style
// sheet, so each widget under the window gets the palette itself before it is first polished.
void force(QWidget *window, Appearance appearance);

// The palette forced on the window the widget is in or was opened from, if any.
const QPalette *forcedPalette(const QWidget *widget);

// The palette of the widget whose paint event is being delivered, for drawing that is handed no
// widget (icon engines asked for a pixmap); the application palette outside painting.
QPalette painting();

// The style sheet with each "palette(role)" replaced by the palette's colour. Qt reads those from
// the application palette, whatever the widget's.
QString withColours(QString sheet, const QPalette &palette);

// Runs `apply` now and again whenever the widget's palette changes (its window adopting it, an
// appearance forced on the window, a new application palette), never from inside itself. For
// colours that are baked into a widget (style sheets, tinted palettes) rather than read while
// painting.
void follow(QWidget *widget, std::function<void()> apply);
// The widget's own colour for the role, kept to the token of its window as `follow` keeps it.
void tint(QWidget *widget, QPalette::ColorRole role, QColor (*token)(const QWidget *));

} // namespace lumetra::WindowAppearance
