#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVariant>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <optional>

namespace lumetra::test {

inline bool waitUntil(const std::function<bool()> &condition, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// runJavaScript does not await promises: scripts here return plain values.
inline QVariant evaluate(QWebEnginePage *page, const QString &script, int milliseconds = 10000)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [result](const QVariant &value) { *result = value; });
    waitUntil([&] { return result->has_value(); }, milliseconds);
    return result->value_or(QVariant());
}

} // namespace lumetra::test
