/*
 * Keeps one QTimer running across many restarts and, when it fires, compares the clock with the
 * latest restart to decide whether the deadline has really passed.
 */
#include "platform/DeadlineTimer.h"

namespace lumetra {

DeadlineTimer::DeadlineTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DeadlineTimer::fired);
}

void DeadlineTimer::setInterval(std::chrono::milliseconds interval)
{
    m_interval = interval;
    // A running wait is cut to what is left since the last restart, or to zero if that has passed.
    if (m_timer.isActive())
        m_timer.start(std::max(std::chrono::milliseconds(0),
                               interval - std::chrono::milliseconds(m_since.elapsed())));
}

void DeadlineTimer::restart()
{
    m_since.start();
    if (!m_timer.isActive())
        m_timer.start(m_interval);
}

void DeadlineTimer::stop() { m_timer.stop(); }

void DeadlineTimer::fired()
{
    // With 60 s and a restart at 50 s, the timer fires at 60, finds 50 s left and reports at 110.
    const std::chrono::milliseconds left =
        m_interval - std::chrono::milliseconds(m_since.elapsed());
    if (left > std::chrono::milliseconds(0)) {
        m_timer.start(left);
        return;
    }
    emit timeout();
}

} // namespace lumetra
