#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace lumetra {

// A single-shot timer that fires once `interval` has passed since its last restart, for a
// deadline pushed back very often (every chunk of a transfer, every upload of a sync). Starting
// a QTimer costs time linear in the thread's live timers; a restart here only reads the clock,
// and the timer is started again only when it fires early. Thread of its parent.
class DeadlineTimer : public QObject
{
    Q_OBJECT

public:
    explicit DeadlineTimer(QObject *parent = nullptr);

    void setInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds interval() const { return m_interval; }
    // Fires `interval` from now, however often it is called meanwhile.
    void restart();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

signals:
    void timeout();

private:
    void fired();

    QTimer m_timer;
    QElapsedTimer m_since;
    std::chrono::milliseconds m_interval{0};
};

} // namespace lumetra
