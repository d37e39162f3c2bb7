#pragma once

#include <QObject>

#include <coroutine>
#include <utility>
#include <vector>

namespace lumetra::test {

// Where scripted coroutines of a test wait until the test (a timer, a cancel) calls notify().
// They are resumed from the event loop, never inside notify().
class Wake
{
public:
    struct Awaiter
    {
        Wake *wake;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { wake->m_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };

    Awaiter next() { return Awaiter{this}; }
    void notify()
    {
        for (std::coroutine_handle<> handle : std::exchange(m_waiting, {}))
            QMetaObject::invokeMethod(
                &m_context, [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    // Dies with the wake, so that a timer or connection made on it goes too.
    QObject *context() { return &m_context; }

private:
    QObject m_context;
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace lumetra::test
