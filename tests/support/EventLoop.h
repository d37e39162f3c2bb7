#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace lumetra::test {

// Runs the event loop until `done` holds or `milliseconds` have passed; whether it held. The
// default is generous (a web page's first load under a busy CI): only a failing test waits it out.
inline bool waitUntil(const std::function<bool()> &done, int milliseconds = 20000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for `milliseconds`, for what must still not have happened by then.
inline void spin(int milliseconds)
{
    waitUntil([] { return false; }, milliseconds);
}

} // namespace lumetra::test
