#pragma once

// One real key event on the focused widget of a window, timed as the teacher feels it: handled
// (the key event delivered, its edit applied), drawn (the window's next paint done) and idle (the
// event loop found nothing more to do for 50 ms), with the main thread's processor time until
// idle. Every event the application receives counts as work, so a timer or a posted refresh that
// runs after the paint is not left out.
#include "Settle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <vector>

namespace lumetra::bench {

struct KeyTime
{
    double handledMs = 0;
    double drawnMs = 0;
    double idleMs = 0;
    double cpuMs = 0;
};

// Counts what the application receives, and sees the window's paints.
class EventWatch : public QObject
{
public:
    explicit EventWatch(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~EventWatch() override { qApp->removeEventFilter(this); }

    qint64 events = 0;
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        ++events;
        if (event->type() == QEvent::UpdateRequest && watched == m_window)
            painted = true;
        return false;
    }

private:
    QWidget *m_window;
};

// Types `key` (with `text`) into `target` and runs the event loop until idle.
inline KeyTime typeKey(QWidget *window, QWidget *target, Qt::Key key, char text = 0)
{
    constexpr double quietMs = 50;
    constexpr double boundMs = 5000;
    EventWatch watch(window);
    KeyTime time;
    QElapsedTimer clock;
    const double cpuStart = threadSeconds();
    clock.start();
    if (text)
        QTest::keyClick(target, text);
    else
        QTest::keyClick(target, key);
    auto elapsed = [&] { return double(clock.nsecsElapsed()) / 1e6; };
    time.handledMs = elapsed();
    double busyUntil = time.handledMs;
    double cpuBusy = threadSeconds();
    time.drawnMs = -1;
    while (elapsed() < boundMs) {
        const qint64 before = watch.events;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double now = elapsed();
        if (time.drawnMs < 0 && watch.painted)
            time.drawnMs = now;
        if (watch.events != before) {
            busyUntil = now;
            cpuBusy = threadSeconds();
        } else if (now - busyUntil >= quietMs) {
            break;
        } else {
            QThread::usleep(200);
        }
    }
    if (time.drawnMs < 0)
        time.drawnMs = busyUntil;
    time.idleMs = busyUntil;
    time.cpuMs = (cpuBusy - cpuStart) * 1e3;
    return time;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace lumetra::bench
