#include "board/views/CardRepaints.h"

#include <QChildEvent>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace lumetra {

namespace {

// The shadow the board paints beneath a card reaches this far beyond its frame.
constexpr int shadowReach = 16;

// An overlay covers the card; `before` is the card's size before a resize that the overlays
// have not followed yet.
bool isOverlay(const QWidget *card, const QObject *child, const QSize &before = {})
{
    if (!child->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(child);
    return !widget->isWindow() && widget->testAttribute(Qt::WA_TransparentForMouseEvents) &&
           (widget->geometry() == card->rect() ||
            (before.isValid() && widget->geometry() == QRect(QPoint(), before)));
}

} // namespace

CardRepaints::CardRepaints(QWidget *card, int cornerRadius)
    : QObject(card)
    , m_card(card)
    , m_radius(cornerRadius)
{
    card->installEventFilter(this);
}

CardRepaints *CardRepaints::install(QWidget *card, int cornerRadius)
{
    return new CardRepaints(card, cornerRadius);
}

void CardRepaints::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Its content hangs from the top: a taller card paints what it gained, not all of it.
    m_card->setAttribute(Qt::WA_StaticContents, active);
    keepStatic();
}

QWidget *CardRepaints::lowestOverlay() const
{
    for (QObject *child : m_card->children())
        if (isOverlay(m_card, child))
            return static_cast<QWidget *>(child);
    return nullptr;
}

void CardRepaints::keepStatic(const QSize &before)
{
    for (QObject *child : m_card->children())
        if (isOverlay(m_card, child, before))
            static_cast<QWidget *>(child)->setAttribute(Qt::WA_StaticContents, m_active);
}

bool CardRepaints::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_card || !m_active)
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (!child->isWidgetType() || isOverlay(m_card, child) ||
            static_cast<QWidget *>(child)->isWindow())
            return false;
        QWidget *lowest = lowestOverlay();
        if (!lowest)
            return false;
        // Beneath the overlays before it is shown, the new widget leaves them where they are:
        // the decorations would raise them above it, repainting the card.
        const QObjectList &children = m_card->children();
        if (children.indexOf(child) > children.indexOf(lowest))
            static_cast<QWidget *>(child)->stackUnder(lowest);
        return true;
    }
    case QEvent::Resize: {
        const auto *resize = static_cast<QResizeEvent *>(event);
        const QSize before = resize->oldSize();
        // Seen before the overlays follow the card, at its old size: an overlay made after the
        // card was made active (the co-editors' outline, on its first show) was never kept
        // static, and each change of height repainted all of the card on screen.
        keepStatic(before);
        const QSize now = resize->size();
        QWidget *parent = m_card->parentWidget();
        const QRect frame = m_card->geometry();
        if (!parent || !before.isValid()) {
            m_card->update();
            return false;
        }
        if (before.width() != now.width()) {
            // Narrower or wider, all of it is drawn anew, and the shadow around either frame.
            parent->update(frame.united(QRect(frame.topLeft(), before))
                               .adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach));
            return false;
        }
        // Static, the card and its overlays paint only the strip they gained, and the parent
        // what they left. The band of the bottom edge, where it was and is, is painted again
        // through the parent, which paints the shadow around it and the card's corners over it.
        const int edge = std::min(before.height(), now.height()) - m_radius - 2;
        parent->update(frame.left() - shadowReach, frame.top() + edge,
                       frame.width() + 2 * shadowReach,
                       std::abs(now.height() - before.height()) + m_radius + 2 + shadowReach);
        return false;
    }
    default:
        return false;
    }
}

} // namespace lumetra
