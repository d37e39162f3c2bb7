/*
 * Draws a three-quarter arc whose start angle a timer moves on. The show and hide events start and
 * stop that timer, so a hidden spinner causes no wake-ups.
 */
#include "style/Spinner.h"

#include "style/StudioStyle.h"

#include <QPainter>
#include <QTimer>

namespace lumetra {

Spinner::Spinner(int side, QWidget *parent)
    : QWidget(parent)
    , m_side(side)
    , m_timer(new QTimer(this))
{
    setFixedSize(side, side);
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 60 ms make one turn in about 720 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(StudioStyle::secondary(StudioStyle::appearanceOf(palette())), 1.8);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign makes
    // the arc turn clockwise.
    painter.drawArc(r, -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace lumetra
