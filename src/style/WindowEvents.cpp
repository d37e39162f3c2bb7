/*
 * Sends application events to handlers registered per window, through a single filter object that
 * is created on first use and belongs to the application. Each watch call adds a watcher to a
 * shared list; eventFilter selects those whose owner is in the event's window and calls them in
 * the order they were added.
 */
#include "style/WindowEvents.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace lumetra {

struct WindowEvents::Watcher
{
    QPointer<QWidget> owner;
    QList<QEvent::Type> types;
    Handler handler;
};

WindowEvents::WindowEvents(QObject *application)
    : QObject(application)
{
    setObjectName(u"windowEvents"_s);
    application->installEventFilter(this);
}

WindowEvents::~WindowEvents() = default;

WindowEvents &WindowEvents::installed()
{
    // Owned by the application, found there rather than kept in a static.
    QCoreApplication *application = QCoreApplication::instance();
    // The object name set in the constructor is the key of this search, so the two must stay the
    // same.
    if (auto *found =
            application->findChild<WindowEvents *>(u"windowEvents"_s, Qt::FindDirectChildrenOnly))
        return *found;
    return *new WindowEvents(application);
}

void WindowEvents::watch(QWidget *owner, QList<QEvent::Type> types, Handler handler)
{
    WindowEvents &events = installed();
    for (QEvent::Type type : std::as_const(types)) {
        // The union of the types asked for so far, which lets eventFilter turn most events away
        // early. Types stay in it when their watchers go, at the cost of a fruitless walk through
        // the list.
        if (!events.m_types.contains(type))
            events.m_types.append(type);
    }
    auto watcher = std::make_shared<Watcher>(Watcher{owner, std::move(types), std::move(handler)});
    events.m_watchers.push_back(watcher);
    // The QPointer is already null when destroyed is emitted, so the entry is found by the
    // watcher's address instead of its owner.
    connect(owner, &QObject::destroyed, &events, [&events, gone = watcher.get()] {
        std::erase_if(events.m_watchers,
                      [gone](const std::shared_ptr<Watcher> &w) { return w.get() == gone; });
    });
}

void WindowEvents::unwatch(QWidget *owner)
{
    WindowEvents &events = installed();
    std::erase_if(events.m_watchers,
                  [owner](const std::shared_ptr<Watcher> &w) { return w->owner == owner; });
}

bool WindowEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || !m_types.contains(event->type()))
        return false;
    const QWidget *window = static_cast<QWidget *>(watched)->window();
    // A handler may add or remove watchers; the ones of this event are held until it is done.
    std::vector<std::shared_ptr<Watcher>> reached;
    for (const std::shared_ptr<Watcher> &watcher : m_watchers) {
        if (watcher->owner && watcher->types.contains(event->type()) &&
            watcher->owner->window() == window)
            reached.push_back(watcher);
    }
    for (const std::shared_ptr<Watcher> &watcher : reached) {
        // The owner is tested again because a handler called earlier in this loop may have
        // destroyed it. The first handler to return true keeps the event from the remaining ones
        // and from its target.
        if (watcher->owner && watcher->handler(watched, event))
            return true;
    }
    return false;
}

} // namespace lumetra
