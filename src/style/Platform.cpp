/*
 * Reads two background colours from a palette and finds the application icon, trying the bundled
 * resource first and the window icon next.
 */
#include "style/Platform.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace lumetra::Platform {

QColor platformSurface(const QPalette &palette) { return palette.color(QPalette::Base); }

QColor platformCanvas(const QPalette &palette) { return palette.color(QPalette::Window); }

QImage appIcon()
{
    const QString resource = u":/AppIcon.png"_s;
    if (QFile::exists(resource)) {
        QImage image(resource);
        // A resource that exists but cannot be decoded falls through to the window icon.
        if (!image.isNull())
            return image;
    }
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        QList<QSize> sizes = icon.availableSizes();
        // This size is asked for when the icon lists none; otherwise the largest area wins.
        QSize best(512, 512);
        if (!sizes.isEmpty()) {
            best = sizes.first();
            for (const QSize &s : sizes)
                if (s.width() * s.height() > best.width() * best.height())
                    best = s;
        }
        return icon.pixmap(best).toImage();
    }
    return {};
}

} // namespace lumetra::Platform
