#include "richtext/TaskScheduler.h"

#include <QCoreApplication>
#include <QTimer>

namespace lumetra {

namespace {

// The timer outlives a cancelled task and fires into nothing, so a task may be dropped from
// inside its own call.
class TimerTask : public DelayedTask
{
public:
    TimerTask(std::chrono::milliseconds delay, std::function<void()> run)
        : m_alive(std::make_shared<bool>(true))
    {
        QTimer::singleShot(delay, Qt::PreciseTimer, QCoreApplication::instance(),
                           [alive = m_alive, run = std::move(run)] {
                               if (*alive)
                                   run();
                           });
    }
    ~TimerTask() override { *m_alive = false; }

private:
    std::shared_ptr<bool> m_alive;
};

class TimerScheduler : public TaskScheduler
{
public:
    std::unique_ptr<DelayedTask> after(std::chrono::milliseconds delay,
                                       std::function<void()> run) override
    {
        return std::make_unique<TimerTask>(delay, std::move(run));
    }
};

} // namespace

TaskScheduler &TaskScheduler::timers()
{
    static TimerScheduler scheduler;
    return scheduler;
}

} // namespace lumetra
