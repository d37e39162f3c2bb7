#pragma once

#include <QColor>
#include <QImage>

namespace lumetra::Platform {

// The control and window background colours of the running palette; they follow a change of
// the application palette (light or dark) without any work of the views. Main thread.
QColor platformSurface();
QColor platformCanvas();

// Main thread: the image ":/AppIcon.png" when the resources hold it, else the application's
// window icon, else an empty image.
QImage appIcon();

} // namespace lumetra::Platform
