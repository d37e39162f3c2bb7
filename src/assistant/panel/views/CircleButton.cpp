/*
 * Paints a filled circle with a centred icon and takes mouse hits only within that circle. The
 * setters store their values and schedule a repaint, and paintEvent() renders the icon anew from
 * them.
 */
#include "assistant/panel/views/CircleButton.h"

#include "style/FA.h"

#include <QPainter>

namespace lumetra {

CircleButton::CircleButton(const QString &icon, qreal iconSize, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_iconSize(iconSize)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void CircleButton::setIcon(const QString &icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void CircleButton::setColors(const QColor &fill, const QColor &iconColor)
{
    m_fill = fill;
    m_iconColor = iconColor;
    update();
}

void CircleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(QRectF(rect()));
    const QImage image = FA::render(m_icon, m_iconSize, m_iconColor, devicePixelRatioF());
    // The image is measured in device pixels, so its size is divided by the ratio: 24 pixels at
    // ratio 2 make 12, drawn at (28 - 12) / 2 = 8.
    const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
    painter.drawImage(
        QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), image);
}

bool CircleButton::hitButton(const QPoint &pos) const
{
    // Compares squared distances: the corner (0, 0) lies 14 and 14 from the centre, and 392
    // exceeds 196, so it misses.
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= (side / 2.0) * (side / 2.0);
}

} // namespace lumetra
