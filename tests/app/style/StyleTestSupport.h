#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QThread>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace lumetra::test {

// Runs the event loop until `done` holds or the time is up; returns whether it held.
template <typename F> bool waitUntil(F done, int milliseconds = 2000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

inline void spin(int milliseconds)
{
    waitUntil([] { return false; }, milliseconds);
}

} // namespace lumetra::test
