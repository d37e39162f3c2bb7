/*
 * Paints a rounded square in the colour of a type string with that type's icon in white at its
 * centre. The side is given once, at construction, and sets the fixed widget size, the corner
 * radius and the icon size, so a change of type needs a repaint but no new layout.
 */
#include "style/TypeBadge.h"

#include "style/FA.h"
#include "style/StudioStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lumetra {

TypeBadge::TypeBadge(const QString &type, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
    , m_size(size)
{
    setFixedSize(sizeHint());
}

void TypeBadge::setType(const QString &type)
{
    if (type == m_type)
        return;
    m_type = type;
    update();
}

QSize TypeBadge::sizeHint() const
{
    // Rounded up so that a fractional side is not cut off: 22.5 gives a 23 pixel widget, of which
    // paintEvent fills 22.5.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void TypeBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, m_size, m_size);
    const QColor top = StudioStyle::color(m_type);
    QColor bottom = top;
    bottom.setAlphaF(0.78f);
    QLinearGradient gradient(square.topLeft(), square.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    QPainterPath path;
    path.addRoundedRect(square, cornerRadius(), cornerRadius());
    p.fillPath(path, gradient);
    const QImage icon = FA::render(m_type, iconPointSize(), Qt::white, devicePixelRatioF());
    // Centring needs logical units: an image 44 pixels wide with a ratio of 2 covers 22.
    const QSizeF logical = QSizeF(icon.size()) / icon.devicePixelRatio();
    p.drawImage(
        QRectF(square.center() - QPointF(logical.width() / 2, logical.height() / 2), logical),
        icon);
}

} // namespace lumetra
