/*
 * Paints the application icon centred and as large as the widget allows, leaving the widget blank
 * when there is no icon, and lets mouse events through.
 */
#include "style/BrandMark.h"

#include "style/Platform.h"
#include "style/StudioAccessibility.h"

#include <QPainter>

namespace lumetra {

BrandMark::BrandMark(QWidget *parent)
    : QWidget(parent)
{
    StudioAccessibility::ensureInstalled();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BrandMark::paintEvent(QPaintEvent *)
{
    const QImage image = Platform::appIcon();
    if (image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // In a 100 by 60 widget a square icon becomes 60 by 60, starting at x = 20.
    const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    p.drawImage(
        QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
        image);
}

} // namespace lumetra
