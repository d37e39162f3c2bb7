/*
 * Paints one antialiased rounded rectangle beneath its children, calling the stored fill function
 * at each paint, so a new palette needs only a repaint.
 */
#include "assistant/panel/views/Backing.h"

#include <QPainter>

namespace lumetra {

Backing::Backing(std::function<QColor()> fill, qreal radius, bool capsule, QWidget *parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
    , m_radius(radius)
    , m_capsule(capsule)
{
}

void Backing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill());
    const QRectF r(rect());
    // A capsule ignores m_radius: a height of 30 gives a radius of 15.
    const qreal radius = m_capsule ? r.height() / 2 : m_radius;
    painter.drawRoundedRect(r, radius, radius);
}

} // namespace lumetra
