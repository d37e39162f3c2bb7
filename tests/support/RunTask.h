#pragma once

#include <QEventLoop>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lumetra::test {

// Runs a coroutine to its end in a nested event loop and rethrows what it threw (QCoro's own
// waitFor never returns when the task throws).
template <typename T> T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr failure;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<void> running = runner();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task)
{
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<void> running = runner();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace lumetra::test
