// One refresh shared by every caller of a session.
#include "platform/OAuthRefreshFlight.h"

#include "model/UserError.h"
#include "support/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Holds the refresh request until the test answers it.
struct Server
{
    int requests = 0;
    std::coroutine_handle<> pending;
    std::optional<QString> answer;
    QStringList log;

    // Counts the request, then suspends and leaves its handle in pending. Once resumed by reply(),
    // it returns the answer, or throws when there is none, which plays a refused refresh.
    QCoro::Task<QString> refresh()
    {
        ++requests;
        struct Wait
        {
            Server *server;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) { server->pending = handle; }
            void await_resume() const noexcept {}
        };
        co_await Wait{this};
        if (!answer)
            throw UserError(u"refused"_s);
        co_return *answer;
    }
    // Needs a suspended refresh(), since resuming an empty handle is undefined. The answer is
    // stored first because resume() runs the coroutine at once, and pending is emptied beforehand
    // so that a request started during the resume could store its own handle.
    void reply(std::optional<QString> token)
    {
        answer = std::move(token);
        std::exchange(pending, {}).resume();
    }
};

using Flight = OAuthRefreshFlight<QString>;

// The flight is taken by value so that the coroutine's frame holds its own reference while
// suspended. The outcome is read from result() after join(), so a failed refresh shows up as an
// empty result.
QCoro::Task<void> caller(std::shared_ptr<Flight> flight, QStringList *seen)
{
    co_await flight->join();
    if (flight->result())
        seen->append(*flight->result());
    else
        seen->append(u"failed"_s);
}

// The co_return makes this a coroutine although it awaits nothing; it finishes as soon as it is
// called.
QCoro::Task<void> released(QStringList *log)
{
    log->append(u"released"_s);
    co_return;
}

} // namespace

TEST(OAuthRefreshFlight, EveryCallerSharesOneRequestAndItsResult)
{
    for (const std::optional<QString> &answer :
         {std::optional(u"new"_s), std::optional<QString>()}) {
        SCOPED_TRACE(answer.value_or(u"failure"_s).toStdString());
        Server server;
        QStringList seen;
        std::shared_ptr<Flight> flight = Flight::create(u"old"_s);
        flight->launch(server.refresh());
        QCoro::Task<void> first = caller(flight, &seen);
        QCoro::Task<void> second = caller(flight, &seen);
        // Both callers have joined and the refresh is still suspended, so one request serves them
        // and neither has an outcome yet.
        EXPECT_EQ(server.requests, 1);
        EXPECT_TRUE(seen.isEmpty());
        EXPECT_EQ(flight->startedFor(), u"old"_s);
        // The flight lives on its own while it runs.
        const std::weak_ptr<Flight> alive = flight;
        // Drops the test's own reference, leaving only a weak one to observe the flight.
        flight.reset();

        server.reply(answer);
        const QString expected = answer.value_or(u"failed"_s);
        // No event loop runs in between: reply() must have resumed the refresh and both callers
        // before it returned.
        EXPECT_EQ(seen, QStringList({expected, expected}));
        ASSERT_FALSE(alive.expired());
        const std::shared_ptr<Flight> ended = alive.lock();
        EXPECT_TRUE(ended->done());
        EXPECT_EQ(bool(ended->error()), !answer);
        // A caller after the end gets the same at once.
        QCoro::Task<void> late = caller(ended, &seen);
        EXPECT_EQ(seen.size(), 3);
        // The late caller took the stored outcome, so no second request was sent.
        EXPECT_EQ(server.requests, 1);
    }
}

TEST(OAuthRefreshFlight, AnUnclaimedResultIsReleasedAfterEveryCallerHasSeenIt)
{
    for (const bool claimed : {false, true}) {
        SCOPED_TRACE(claimed);
        Server server;
        QStringList log;
        std::shared_ptr<Flight> flight = Flight::create();
        flight->launch(server.refresh());
        // The refresh is still suspended here, so the release is in place before any result
        // exists.
        flight->setRelease([&log] { return released(&log); });
        // Everything is passed as a parameter and nothing captured, because a coroutine's frame
        // copies its parameters but not the lambda's captures.
        const auto joiner = [](std::shared_ptr<Flight> f, QStringList *out,
                               bool claim) -> QCoro::Task<void> {
            co_await f->join();
            out->append(u"joined"_s);
            if (claim)
                f->claim();
        };
        QCoro::Task<void> waiting = joiner(flight, &log, claimed);
        server.reply(u"new"_s);
        // The order matters: whether to release is decided only after the joined caller has run,
        // so a claim made right after join() still prevents it.
        EXPECT_EQ(log,
                  claimed ? QStringList{u"joined"_s} : QStringList({u"joined"_s, u"released"_s}));
    }
}
