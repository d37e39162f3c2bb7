#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace lumetra {

// A pending delayed call; destroying it cancels the call.
class DelayedTask
{
public:
    virtual ~DelayedTask() = default;
};

// Delayed calls on the main thread; tests give one driven by a manual clock.
class TaskScheduler
{
public:
    virtual ~TaskScheduler() = default;
    virtual std::unique_ptr<DelayedTask> after(std::chrono::milliseconds delay,
                                               std::function<void()> run) = 0;

    // Timers of the calling thread's event loop.
    static TaskScheduler &timers();
};

} // namespace lumetra
