#pragma once

#include <QEvent>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace lumetra {

// One application event filter shared by every window's watchers: an event reaches only the
// watchers of the window its widget is in, and only for the types they named, so that many open
// windows and boards do not each filter every event of the process. Main thread.
class WindowEvents : public QObject
{
    Q_OBJECT
public:
    // Returns true to stop the event, as an event filter does.
    using Handler = std::function<bool(QObject *watched, QEvent *event)>;

    // Calls `handler` for the events of `types` sent to widgets of `owner`'s window (the window
    // of the moment, should `owner` be moved), until `owner` is destroyed.
    static void watch(QWidget *owner, QList<QEvent::Type> types, Handler handler);
    // Ends `owner`'s watching now, for an owner whose destructor takes apart what it reads.
    static void unwatch(QWidget *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Watcher;

    explicit WindowEvents(QObject *application);
    ~WindowEvents() override;
    static WindowEvents &installed();

    std::vector<std::shared_ptr<Watcher>> m_watchers;
    QList<QEvent::Type> m_types;
};

} // namespace lumetra
