/*
 * Paints a filled shape behind a widget's content and an outline over it, without subclassing the
 * widget. The decorator is a child of the widget and filters its events: on Paint it fills the
 * background, while a child overlay, raised again as children arrive, draws the stroke. Both take
 * their radius from radiusFor, so the two shapes match.
 */
#include "style/SurfaceDecorator.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace lumetra {

namespace {

class StrokeOverlay : public QWidget
{
public:
    StrokeOverlay(QWidget *parent, SurfaceDecorator *decorator)
        : QWidget(parent)
        , m_decorator(decorator)
    {
        // The overlay covers the whole widget, so the mouse has to pass through it to the content.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("SurfaceStroke"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_decorator || !m_decorator->look().stroke)
            return;
        const auto &look = m_decorator->look();
        QColor color = look.stroke(*parentWidget());
        if (color.alpha() == 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half the line so the outline never grows the frame.
        const qreal half = look.strokeWidth / 2;
        const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
        // The line's centre runs half a width further in: a radius of 16 with a width of 1 gives
        // 15.5.
        const qreal radius = std::max<qreal>(m_decorator->radiusFor(size()) - half, 0);
        p.setPen(QPen(color, look.strokeWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
    }

private:
    // Both objects are children of the same widget, so the decorator can be deleted first; the
    // pointer then turns null.
    QPointer<SurfaceDecorator> m_decorator;
};

} // namespace

SurfaceDecorator::SurfaceDecorator(QWidget *widget, Look look)
    : QObject(widget)
    , m_look(std::move(look))
{
    setObjectName(QStringLiteral("SurfaceDecorator"));
    m_overlay = new StrokeOverlay(widget, this);
    m_overlay->setGeometry(widget->rect());
    m_overlay->show();
    m_overlay->raise();
    widget->installEventFilter(this);
}

SurfaceDecorator *SurfaceDecorator::apply(QWidget *widget, Look look)
{
    if (SurfaceDecorator *existing = of(widget)) {
        // Swapping the look keeps one overlay and one filter; a second decorator would paint over
        // the first.
        existing->m_look = std::move(look);
        widget->update();
        if (existing->m_overlay)
            existing->m_overlay->update();
        return existing;
    }
    return new SurfaceDecorator(widget, std::move(look));
}

SurfaceDecorator *SurfaceDecorator::of(const QWidget *widget)
{
    // Direct children only, or a nested widget's decorator would be taken for this one's.
    return widget->findChild<SurfaceDecorator *>(QString(), Qt::FindDirectChildrenOnly);
}

qreal SurfaceDecorator::radiusFor(const QSizeF &size) const
{
    if (m_look.shape == Shape::Capsule)
        return std::min(size.width(), size.height()) / 2;
    // A radius above half a side is cut: 16 on a 40 by 12 widget becomes 6.
    return std::min({m_look.radius, size.width() / 2, size.height() / 2});
}

void SurfaceDecorator::paintBackground(QWidget &widget)
{
    if (!m_look.fill)
        return;
    const QColor color = m_look.fill(widget);
    if (color.alpha() == 0)
        return;
    // This painter ends on return, before the widget opens its own; a widget takes one painter at
    // a time.
    QPainter p(&widget);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const qreal r = radiusFor(widget.size());
    path.addRoundedRect(QRectF(widget.rect()), r, r);
    p.fillPath(path, color);
}

bool SurfaceDecorator::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        // Runs before the widget's own painting, so the surface lies under its content.
        paintBackground(*widget);
        break;
    case QEvent::Resize:
        if (m_overlay)
            m_overlay->setGeometry(widget->rect());
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        // A child added later would otherwise stack above the outline.
        if (m_overlay)
            m_overlay->raise();
        break;
    case QEvent::PaletteChange:
        if (m_overlay)
            m_overlay->update();
        break;
    default:
        break;
    }
    return false;
}

} // namespace lumetra
