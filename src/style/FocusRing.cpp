/*
 * Draws a rounded outline in the accent colour to mark keyboard focus. paint strokes it with a
 * painter the caller supplies, while attach creates an Outline object that does so by itself. That
 * object filters the events of two widgets: focus changes of the focusable one request a repaint,
 * and paint events of the outlined widget's parent draw the ring on top of that parent's own
 * content.
 */
#include "style/FocusRing.h"

#include "style/StudioStyle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace lumetra {

namespace {

class Outline : public QObject
{
public:
    Outline(QWidget *focusable, QWidget *outline, qreal radius)
        : QObject(focusable)
        , m_focusable(focusable)
        , m_outline(outline)
        , m_radius(radius)
    {
        focusable->installEventFilter(this);
        // The outlined widget must already have its parent here, as this is the only place where
        // the filter is put on it.
        if (outline->parentWidget())
            outline->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // m_outline turns null when the outlined widget is deleted before the focusable one.
        if (!m_outline)
            return false;
        QWidget *surface = m_outline->parentWidget();
        if (watched == m_focusable &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && surface)
            surface->update(ringRect().toAlignedRect().adjusted(-1, -1, 1, 1));
        // Painted after the surface's own paint event would be, as the filter runs first.
        if (watched == surface && event->type() == QEvent::Paint && m_focusable->hasFocus()) {
            // The filter steps aside while the event is sent again, or it would catch its own
            // event without end. Returning true afterwards keeps the surface from painting a
            // second time over the ring.
            surface->removeEventFilter(this);
            QCoreApplication::sendEvent(surface, event);
            surface->installEventFilter(this);
            QPainter painter(surface);
            painter.setRenderHint(QPainter::Antialiasing);
            FocusRing::paint(painter, ringRect(), m_radius + 2, surface->palette());
            return true;
        }
        return false;
    }

private:
    QRectF ringRect() const { return QRectF(m_outline->geometry()).adjusted(-2, -2, 2, 2); }

    QWidget *m_focusable;
    QPointer<QWidget> m_outline;
    qreal m_radius;
};

} // namespace

void FocusRing::paint(QPainter &painter, const QRectF &rect, qreal radius, const QPalette &palette)
{
    QColor ring = StudioStyle::accent(StudioStyle::appearanceOf(palette));
    ring.setAlphaF(0.65f);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 2));
    // The 2 wide pen is centred on its path, so insetting by 1 puts the stroke's outer edge on
    // `rect`. For a widget at (10, 10) sized 100 x 30, ringRect gives (8, 8) sized 104 x 34, and
    // the stroke's inner edge touches the widget.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1),
                            std::max<qreal>(0, radius - 1));
    painter.restore();
}

void FocusRing::attach(QWidget *focusable, QWidget *outline, qreal radius)
{
    // Owned by `focusable` through the QObject parent, so it needs no deletion by the caller.
    new Outline(focusable, outline, radius);
}

} // namespace lumetra
