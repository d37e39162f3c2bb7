#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>

namespace lumetra::Platform {

// The control and window background colours of a palette (light or dark): read from the palette
// a view paints with, they follow its appearance without any work of the views.
QColor platformSurface(const QPalette &palette);
QColor platformCanvas(const QPalette &palette);

// Main thread: the image ":/AppIcon.png" when the resources hold it, else the application's
// window icon, else an empty image.
QImage appIcon();

} // namespace lumetra::Platform
