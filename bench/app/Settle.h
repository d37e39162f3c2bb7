#pragma once

// Waits for a window to settle before a benchmark times it: no build left pending and the
// process no longer using the processor (under 5 % over a 200 ms window).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <ctime>
#include <functional>

namespace lumetra::bench {

inline double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

inline double processSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
inline double threadSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

struct Settled
{
    bool settled = false;
    double seconds = 0;
};

// Seconds until settled (from the call), or settled false after timeoutSeconds.
inline Settled settle(const std::function<bool()> &pending, double timeoutSeconds = 120)
{
    constexpr double window = 0.2;
    constexpr double idleShare = 0.05;
    QElapsedTimer wall;
    wall.start();
    double idleSince = -1;
    double cpuAtIdle = 0;
    while (double(wall.nsecsElapsed()) / 1e9 < timeoutSeconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double now = double(wall.nsecsElapsed()) / 1e9;
        if (pending()) {
            idleSince = -1;
            continue;
        }
        if (idleSince < 0) {
            idleSince = now;
            cpuAtIdle = processSeconds();
        } else if (now - idleSince >= window) {
            if (processSeconds() - cpuAtIdle <= idleShare * (now - idleSince))
                return {true, idleSince};
            idleSince = -1;
        }
        QThread::msleep(2);
    }
    return {false, double(wall.nsecsElapsed()) / 1e9};
}

} // namespace lumetra::bench
