/*
 * Paints a small icon button whose backing fades with the pointer. Enter, leave and disabling go
 * through setHovering, whose animation writes m_hoverProgress and asks for a repaint; paintEvent
 * reads that value for the strength of the backing. Clicks from the base class are passed on to
 * the stored action, if there is one.
 */
#include "style/IconButton.h"

#include "style/FA.h"
#include "style/FocusRing.h"
#include "style/StudioStyle.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace lumetra {

IconButton::IconButton(const QString &title, const QString &icon, qreal size,
                       std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_icon(icon)
    , m_size(size)
    , m_action(std::move(action))
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(side, side);
    setCursor(Qt::ArrowCursor);
    // Reachable by Tab, while a mouse click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    // Escaped because tooltips render text that looks like markup as rich text; the accessible
    // name takes the title as it is.
    setToolTip(title.toHtmlEscaped());
    setAccessibleName(title);
    setAttribute(Qt::WA_Hover);
    m_animation->setDuration(120);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_hoverProgress = v.toReal();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void IconButton::setIcon(const QString &icon)
{
    m_icon = icon;
    update();
}

void IconButton::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_animation->stop();
    // A fade that is reversed midway goes on from the strength it has reached.
    m_animation->setStartValue(m_hoverProgress);
    m_animation->setEndValue(hovering ? 1.0 : 0.0);
    m_animation->start();
}

void IconButton::enterEvent(QEnterEvent *event)
{
    if (isEnabled())
        setHovering(true);
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void IconButton::changeEvent(QEvent *event)
{
    // A button disabled under the pointer fades its backing out without waiting for the pointer to
    // leave.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setHovering(false);
    QAbstractButton::changeEvent(event);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Appearance a = StudioStyle::appearanceOf(palette());
    if (m_hoverProgress > 0) {
        QColor backing = StudioStyle::primary(a);
        // Full hover gives an alpha of 0.09, and pressing raises it to 0.09 * 1.6 = 0.144. The
        // progress scales both, so a press from the keyboard without hover shows no backing.
        backing.setAlphaF(float(0.09 * m_hoverProgress * (isDown() ? 1.6 : 1.0)));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        p.fillPath(path, backing);
    }
    if (hasFocus())
        FocusRing::paint(p, QRectF(rect()), cornerRadius, palette());
    const QColor color = isEnabled() ? StudioStyle::secondary(a) : StudioStyle::tertiary(a);
    const QImage image = FA::render(m_icon, m_size, color, devicePixelRatioF());
    // The image is sized in device pixels; dividing by its ratio gives widget units for centring.
    // An image 24 pixels wide at ratio 2 is 12 wide and starts at (26 - 12) / 2 = 7.
    const QSizeF logical = QSizeF(image.size()) / image.devicePixelRatio();
    p.drawImage(QRectF(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2),
                       logical),
                image);
}

} // namespace lumetra
