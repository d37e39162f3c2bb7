/*
 * Runs a refresh callback at once or holds it back until the view can be seen. A held request sets
 * the stale flag and puts an event filter on the view and its ancestors up to the window; the show
 * event that ends the hiding sends the request through again, which removes the filters.
 */
#include "style/RefreshWhenShown.h"

#include <QEvent>
#include <QWidget>

namespace lumetra {

RefreshWhenShown::RefreshWhenShown(QWidget *view, std::function<void()> refresh)
    : QObject(view)
    , m_view(view)
    , m_refresh(std::move(refresh))
{
}

bool RefreshWhenShown::hiddenInWindow(const QWidget *view)
{
    for (const QWidget *up = view; up; up = up->parentWidget()) {
        // A widget that was never shown also reports isHidden(), so only one shown or hidden
        // explicitly counts.
        if (up->isHidden() && up->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
        if (up->isWindow())
            break;
    }
    return false;
}

void RefreshWhenShown::request()
{
    if (!hiddenInWindow(m_view)) {
        // The filters and the flag go first, so show events raised by the callback itself cannot
        // start another refresh.
        unwatch();
        m_stale = false;
        m_refresh();
        return;
    }
    if (!m_stale) {
        m_stale = true;
        watch();
    }
}

void RefreshWhenShown::watch()
{
    // The ancestor that is shown gets ShowToParent even while its window is not on screen.
    for (QWidget *up = m_view; up; up = up->parentWidget()) {
        up->installEventFilter(this);
        m_watched.append(up);
        if (up->isWindow())
            break;
    }
}

void RefreshWhenShown::unwatch()
{
    // An ancestor may have been destroyed while it was watched, which leaves its pointer null.
    for (const QPointer<QWidget> &watched : std::as_const(m_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
}

bool RefreshWhenShown::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::Show:
        if (m_stale && !hiddenInWindow(m_view))
            request();
        break;
    case QEvent::ParentChange:
        // A view moved under other ancestors listens to those.
        if (m_stale && watched == m_view) {
            unwatch();
            watch();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lumetra
