#pragma once

#include "platform/CancelToken.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace lumetra {

// One token refresh in flight for a session: every caller that needs the refresh while it runs
// joins it instead of sending a request of its own (a refresh token is good for one use), and
// its result or failure reaches all of them. Main thread.
template <typename Result>
class OAuthRefreshFlight : public std::enable_shared_from_this<OAuthRefreshFlight<Result>>
{
public:
    // `startedFor` names what the refresh renews (its refresh token), so that a caller holding
    // newer tokens does not join it.
    static std::shared_ptr<OAuthRefreshFlight> create(QString startedFor = {})
    {
        return std::shared_ptr<OAuthRefreshFlight>(new OAuthRefreshFlight(std::move(startedFor)));
    }

    // Runs `work` to its end, then resumes every joiner, then runs the release set meanwhile
    // unless a joiner claimed the result. The flight holds itself while it runs: nobody needs to
    // keep it.
    void launch(QCoro::Task<Result> work)
    {
        // Not kept: a task dropped while it runs frees its frame when it finishes, and the frame
        // holds the flight until then (keeping the task in the flight would be a cycle).
        [[maybe_unused]] QCoro::Task<void> running = run(this->shared_from_this(), std::move(work));
    }

    // Suspends until the flight has ended; at once when it has.
    auto join()
    {
        struct Join
        {
            OAuthRefreshFlight *flight;
            bool await_ready() const noexcept { return flight->m_done; }
            void await_suspend(std::coroutine_handle<> handle) { flight->m_waiters.append(handle); }
            void await_resume() const noexcept {}
        };
        return Join{this};
    }

    const QString &startedFor() const { return m_startedFor; }
    bool done() const { return m_done; }
    const std::optional<Result> &result() const { return m_result; }
    std::exception_ptr error() const { return m_error; }
    // The work sees the stop through this token; joiners still get what the work ends with.
    CancelToken &cancel() { return m_cancel; }

    // A joiner has taken charge of what the result holds (stored it, or will revoke it).
    void claim() { m_claimed = true; }
    bool claimed() const { return m_claimed; }
    // What to do with an unclaimed result once every joiner has seen it (revoke the refresh token
    // it brought). The work sets it; it must not capture what may be gone by then.
    void setRelease(std::function<QCoro::Task<void>()> release) { m_release = std::move(release); }

private:
    explicit OAuthRefreshFlight(QString startedFor)
        : m_startedFor(std::move(startedFor))
    {
    }

    static QCoro::Task<void> run(std::shared_ptr<OAuthRefreshFlight> self, QCoro::Task<Result> work)
    {
        try {
            self->m_result = co_await std::move(work);
        } catch (...) {
            self->m_error = std::current_exception();
        }
        self->m_done = true;
        for (std::coroutine_handle<> waiter : std::exchange(self->m_waiters, {}))
            waiter.resume();
        if (self->m_release && !self->m_claimed) {
            try {
                co_await self->m_release();
            } catch (...) {
            }
        }
    }

    QString m_startedFor;
    CancelToken m_cancel;
    bool m_done = false;
    std::optional<Result> m_result;
    std::exception_ptr m_error;
    bool m_claimed = false;
    std::function<QCoro::Task<void>()> m_release;
    QList<std::coroutine_handle<>> m_waiters;
};

} // namespace lumetra
