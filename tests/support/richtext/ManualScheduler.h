/*
 * Replaces real timers with a clock that starts at zero and moves only in advance(). after() files
 * a callback by id with its due time; the returned handle cancels it when destroyed. Handles reach
 * back into the scheduler, which must outlive them.
 */
#pragma once

#include "richtext/TaskScheduler.h"

#include <map>

namespace lumetra::test {

// Delayed calls run by hand as the test advances its clock.
class ManualScheduler : public TaskScheduler
{
public:
    std::unique_ptr<DelayedTask> after(std::chrono::milliseconds delay,
                                       std::function<void()> run) override
    {
        const int id = ++m_next;
        m_pending[id] = {m_now + delay, std::move(run)};
        return std::make_unique<Task>(this, id);
    }

    void advance(std::chrono::milliseconds by)
    {
        const auto until = m_now + by;
        for (;;) {
            // Searched afresh each round, since a callback may add or cancel entries. On equal due
            // times the lower id, scheduled first, wins.
            auto next = m_pending.end();
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
                if (it->second.due <= until &&
                    (next == m_pending.end() || it->second.due < next->second.due))
                    next = it;
            if (next == m_pending.end())
                break;
            // Delays requested inside the callback count from its due time: during advance(100ms),
            // a call due at 30 that schedules 50 more gets it run at 80.
            m_now = next->second.due;
            auto run = std::move(next->second.run);
            // Removed before running, so the callback may destroy its own handle.
            m_pending.erase(next);
            run();
        }
        m_now = until;
    }
    std::size_t pending() const { return m_pending.size(); }

private:
    struct Entry
    {
        std::chrono::milliseconds due;
        std::function<void()> run;
    };
    class Task : public DelayedTask
    {
    public:
        Task(ManualScheduler *owner, int id)
            : m_owner(owner)
            , m_id(id)
        {
        }
        ~Task() override { m_owner->m_pending.erase(m_id); }

    private:
        ManualScheduler *m_owner;
        int m_id;
    };

    std::chrono::milliseconds m_now{0};
    int m_next = 0;
    std::map<int, Entry> m_pending;
};

} // namespace lumetra::test
