/*
 * Checks that reading an HTTP response body respects size limits, time limits and cancellation,
 * against a fake server that plays scripted answers. A test queues a script, sends a request
 * through the fixture's session and reduces the outcome to a value or a short text, so that
 * success, transport errors and cancellation compare alike. Whole bodies, raw chunks and decoded
 * lines are the ways of reading covered. Scripts are queued before the request is sent, and
 * elapsed-time checks show that the client ended the wait, not the server.
 */
#include "platform/BoundedResponse.h"

#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A body over the limit fails with this text; comparing it sets that case apart from transport
// errors and cancellation.
const QString kTooLarge = u"La réponse du serveur est trop volumineuse."_s;

class BoundedResponseTest : public ::testing::Test
{
protected:
    BoundedResponseTest()
    {
        // Manager and token belong to the fixture and the session refers to them, so a test can
        // swap the token or delete the manager midway.
        session.manager = manager;
        session.cancel = &token;
    }
    // Deleting a null pointer does nothing, which matters for the test that has already destroyed
    // the manager.
    ~BoundedResponseTest() override { delete manager; }

    // Time limits stay at their defaults; tests that need others set them on the returned request.
    HttpRequest get(const QString &path = u"/body"_s) const
    {
        HttpRequest request;
        request.request.setUrl(server.url(path));
        return request;
    }

    // Runs the coroutine and gives back its result or the message it failed with.
    template <typename T> static std::variant<T, QString> outcome(QCoro::Task<T> task)
    {
        // Each kind of failure gets its own form, and a transport error keeps its code: in these
        // tests 0 is a failed transfer and 1 a time-out. T must not be QString, or the variant
        // could not tell a result from a message.
        try {
            return runTask(std::move(task));
        } catch (const CancellationError &) {
            return u"<cancelled>"_s;
        } catch (const TransportError &error) {
            return u"<transport "_s + QString::number(int(error.code())) + u'>';
        } catch (const UserError &error) {
            return error.message();
        }
    }

    // The request is taken by value, so the coroutine keeps its own copy while it is suspended.
    QCoro::Task<QStringList> allLines(HttpRequest request, qint64 limit)
    {
        BoundedResponse::ChunkedStream stream =
            co_await BoundedResponse::openStream(request, session);
        // The transfer is moved out of the stream, so from here on it is read through the line
        // reader.
        BoundedResponse::Lines lines(std::move(stream.transfer), limit);
        QStringList out;
        while (std::optional<QString> line = co_await lines.next())
            out << *line;
        co_return out;
    }

    FakeHttpServer server;
    QNetworkAccessManager *manager = makeNetworkAccess(nullptr);
    CancelToken token;
    NetworkSession session;
};

// Drops the body and keeps how the request ended: the failure's text, or "<ok>".
QString failure(const std::variant<BoundedResponse::Body, QString> &result)
{
    if (std::holds_alternative<QString>(result))
        return std::get<QString>(result);
    return u"<ok>"_s;
}

} // namespace

TEST_F(BoundedResponseTest, WholeBodyUpToTheLimitAndNotOneByteMore)
{
    const QByteArray body(1000, 'x');
    // The limit is inclusive: 1000 bytes pass at 1000 and fail at 999, and a limit of 0 lets an
    // empty body through but not one byte. A 404 still counts as success here, since its body is
    // handed over like any other. In the chunked case the framing is removed, which leaves the 11
    // bytes "hello world".
    const struct
    {
        FakeHttpServer::Script script;
        qint64 limit;
        QString expected;
    } cases[] = {
        {FakeHttpServer::response(200, body), 1000, u"<ok>"_s},
        {FakeHttpServer::response(200, body), 999, kTooLarge},
        {FakeHttpServer::inPieces(FakeHttpServer::response(200, body, {}, false), 97), 999,
         kTooLarge},
        {FakeHttpServer::inPieces(FakeHttpServer::response(200, body, {}, false), 97), 1000,
         u"<ok>"_s},
        {FakeHttpServer::response(200, {}), 0, u"<ok>"_s},
        {FakeHttpServer::response(200, "a"), 0, kTooLarge},
        {FakeHttpServer::response(404, "missing"), 100, u"<ok>"_s},
        // Chunked framing with the size lines split at every byte.
        {FakeHttpServer::inPieces(
             FakeHttpServer::response(200, FakeHttpServer::chunked({"hello ", "world"}),
                                      {{"Transfer-Encoding", "chunked"}}),
             1),
         100, u"<ok>"_s},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(index++);
        server.enqueue(c.script);
        const auto result = outcome(BoundedResponse::data(get(), session, c.limit));
        EXPECT_EQ(failure(result), c.expected);
        if (const auto *body = std::get_if<BoundedResponse::Body>(&result)) {
            const QByteArray &data = body->data;
            // Accepts any of the bodies the cases send. A body cut short would match none of them.
            EXPECT_TRUE(data.size() == 1000 || data.isEmpty() || data == "missing" ||
                        data == "hello world")
                << data.left(40).toStdString();
        }
    }
}

TEST_F(BoundedResponseTest, DeclaredLengthOverTheLimitFailsBeforeTheBody)
{
    // The head promises 10 MB and the body never comes: only the declared length can end it.
    server.enqueue({FakeHttpServer::write("HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\nabc"),
                    FakeHttpServer::wait(5000)});
    QElapsedTimer clock;
    clock.start();
    // The declared 10,000,000 is one byte over this limit. The server would stay silent for 5 s,
    // so ending within 2 s shows that the head was enough.
    EXPECT_EQ(failure(outcome(BoundedResponse::data(get(), session, 9'999'999))), kTooLarge);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(BoundedResponseTest, BrokenTransfersNeverReturnAPartialBody)
{
    // In the first two cases 10 of 100 promised bytes arrive. That is far below the limit of 1000,
    // yet the outcome must be an error, or a caller could take the part for the whole.
    const struct
    {
        const char *name;
        FakeHttpServer::Script script;
        QString expected;
    } cases[] = {
        {"lying length",
         {FakeHttpServer::write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b"),
          FakeHttpServer::close()},
         u"<transport 0>"_s},
        {"reset mid-body",
         {FakeHttpServer::write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b"),
          FakeHttpServer::wait(20), FakeHttpServer::reset()},
         u"<transport 0>"_s},
        // Whatever came before the close, no response did: the service could not be reached.
        {"closed before any head", {FakeHttpServer::close()}, u"<transport 0>"_s},
        {"garbage head",
         {FakeHttpServer::write("SMTP ready\r\n\r\n"), FakeHttpServer::close()},
         u"<transport 0>"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(c.script);
        EXPECT_EQ(failure(outcome(BoundedResponse::data(get(), session, 1000))), c.expected);
    }
}

TEST_F(BoundedResponseTest, RedirectIsHandedBackNotFollowed)
{
    server.enqueue(FakeHttpServer::response(302, {}, {{"Location", "/elsewhere"}}));
    const auto result = outcome(BoundedResponse::data(get(), session, 100));
    ASSERT_EQ(failure(result), u"<ok>"_s);
    EXPECT_EQ(std::get<BoundedResponse::Body>(result).head.status, 302);
    EXPECT_EQ(std::get<BoundedResponse::Body>(result).head.location, QByteArray("/elsewhere"));
    // A single request on the server proves that the target was not fetched; the caller gets the
    // status and location and can decide.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(BoundedResponseTest, RefusedConnectionIsATransportFailure)
{
    HttpRequest request;
    request.request.setUrl(refusedAddress(u"/x"_s));
    // The same code 0 as for a broken transfer.
    EXPECT_EQ(failure(outcome(BoundedResponse::data(request, session, 100))), u"<transport 0>"_s);
}

TEST_F(BoundedResponseTest, OurOwnIdleAndTotalTimeOuts)
{
    // A 300 s idle limit run at a thousandth of the time: 300 ms.
    session.timeScale = 0.001;
    HttpRequest idle = get();
    idle.idleTimeout = 300s;
    idle.totalTimeout = 1800s;
    server.enqueue({FakeHttpServer::write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab"),
                    FakeHttpServer::wait(1500), FakeHttpServer::write("cd")});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failure(outcome(BoundedResponse::data(idle, session, 100))), u"<transport 1>"_s);
    // The total limit scales to 1800 ms and the server resumes after 1500, so ending before 1200
    // leaves the idle limit as the cause.
    EXPECT_LT(clock.elapsed(), 1200);

    // A slow trickle keeps the idle timer alive but not the total one.
    HttpRequest total = get();
    // Pauses of 50 ms stay under the 300 ms idle limit, but 60 bytes in pieces of 4 need 15
    // pieces, about 750 ms, which is over the 400 ms total.
    total.idleTimeout = 300s;
    total.totalTimeout = 400s;
    server.enqueue(
        FakeHttpServer::inPieces(FakeHttpServer::response(200, QByteArray(60, 'z')), 4, 50));
    EXPECT_EQ(failure(outcome(BoundedResponse::data(total, session, 100))), u"<transport 1>"_s);

    // Each piece pushes the idle limit back: a body that takes twice the limit, in pieces that
    // come well within it, arrives whole.
    HttpRequest steady = get();
    // 40 bytes in pieces of 4 make 10 pieces at 80 ms, 800 ms in all: over the 400 ms idle limit
    // but below the 1800 ms total.
    steady.idleTimeout = 400s;
    steady.totalTimeout = 1800s;
    FakeHttpServer::Script steadily{
        FakeHttpServer::write("HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n")};
    // The head is sent whole and just the body is split, so the pauses fall between body bytes.
    steadily.append(FakeHttpServer::inPieces({FakeHttpServer::write(QByteArray(40, 'z'))}, 4, 80));
    server.enqueue(steadily);
    EXPECT_EQ(failure(outcome(BoundedResponse::data(steady, session, 100))), u"<ok>"_s);
}

TEST_F(BoundedResponseTest, CancelStopsAtOnce)
{
    server.enqueue({FakeHttpServer::wait(5000)});
    // The token is also the timer's context object, so the call is dropped if the token is
    // destroyed first.
    QTimer::singleShot(50, &token, &CancelToken::cancel);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failure(outcome(BoundedResponse::data(get(), session, 100))), u"<cancelled>"_s);
    EXPECT_LT(clock.elapsed(), 1000);

    // Mid-body, after data already arrived.
    CancelToken second;
    // The first token has already been cancelled, so the second request needs a fresh one.
    session.cancel = &second;
    server.enqueue({FakeHttpServer::write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"),
                    FakeHttpServer::wait(5000)});
    QTimer::singleShot(100, &second, &CancelToken::cancel);
    EXPECT_EQ(failure(outcome(BoundedResponse::data(get(), session, 1000))), u"<cancelled>"_s);
}

// A request still waiting when its session's network access goes is cancelled with it, and its
// coroutine frame freed, rather than kept until a time-out or the exit.
TEST_F(BoundedResponseTest, ARequestWaitingWhenItsNetworkGoesIsCancelledAndFreed)
{
    // Lives inside the coroutine, so its destructor shows when the coroutine's locals are
    // destroyed. The counter itself is kept outside, where it can still be read afterwards.
    struct Counted
    {
        int *count;
        ~Counted() { ++*count; }
    };
    int destroyed = 0;
    QString ended;
    server.enqueue({FakeHttpServer::wait(5000)});
    // Kept in a variable because the coroutine reaches its captures through the lambda object,
    // which must outlive each suspension.
    const auto waiting = [&]() -> QCoro::Task<void> {
        const Counted counted{&destroyed};
        try {
            co_await BoundedResponse::data(get(), session, 100);
            ended = u"<ok>"_s;
        } catch (const CancellationError &) {
            ended = u"<cancelled>"_s;
        }
    };
    // A QCoro task starts at once and runs to its first suspension, so the request is already
    // waiting when the next line checks the counter.
    QCoro::Task<void> running = waiting();
    ASSERT_EQ(destroyed, 0);
    // Leaves null in the fixture, so the manager is not deleted a second time at the end.
    delete std::exchange(manager, nullptr);
    // The 2 s allowed here are shorter than the server's 5 s of silence, so an answer cannot be
    // what ended the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return destroyed == 1; }, 2000));
    // Shows that the coroutine was resumed with a cancellation and not merely destroyed.
    EXPECT_EQ(ended, u"<cancelled>"_s);
}

TEST_F(BoundedResponseTest, LinesAtEveryByteSplit)
{
    // A line ends at \n and a \r is dropped wherever it stands, so "a\rb\n" is the one line "ab".
    // A last line without an end still counts, but a lone \r after the last end gives none. The
    // byte 0xFF is not valid UTF-8 and becomes U+FFFD.
    const struct
    {
        QByteArray body;
        QStringList lines;
    } cases[] = {
        {"a\r\nb", {u"a"_s, u"b"_s}},
        {"a\rb\n", {u"ab"_s}},
        {"a\n\nb", {u"a"_s, u""_s, u"b"_s}},
        {"a\n\r", {u"a"_s}},
        {"\n", {u""_s}},
        {"", {}},
        {"caf\xc3\xa9 \xff!\n", {u"café \uFFFD!"_s}},
    };
    for (const auto &c : cases) {
        // In pieces of one byte, \r\n and the two bytes of "é" arrive apart, so the reader has to
        // carry its state from one piece to the next.
        for (int piece : {1, 2, 1000}) {
            SCOPED_TRACE(c.body.toStdString() + " / " + std::to_string(piece));
            server.enqueue(FakeHttpServer::inPieces(FakeHttpServer::response(200, c.body), piece));
            const auto result = outcome(allLines(get(), 1000));
            // The streamed part is evaluated only on failure, when the variant does hold the
            // message.
            ASSERT_TRUE(std::holds_alternative<QStringList>(result))
                << std::get<QString>(result).toStdString();
            EXPECT_EQ(std::get<QStringList>(result), c.lines);
        }
    }
}

TEST_F(BoundedResponseTest, LinesLimitCountsLineEndsOverTheWholeBody)
{
    server.enqueue(FakeHttpServer::response(200, "ab\ncd\n"));
    auto read = [&]() -> QCoro::Task<QStringList> {
        BoundedResponse::ChunkedStream stream =
            co_await BoundedResponse::openStream(get(), session);
        // Six bytes against a limit of 4: "ab\n" uses three, "c" is the fourth and "d" goes over.
        // The first line is still handed out before the error.
        BoundedResponse::Lines lines(std::move(stream.transfer), 4);
        QStringList seen;
        try {
            while (std::optional<QString> line = co_await lines.next())
                seen << *line;
        } catch (const UserError &error) {
            // The count reads 4 after the failure, the limit and not the six bytes sent.
            seen << error.message() << QString::number(lines.received());
        }
        co_return seen;
    };
    EXPECT_EQ(runTask(read()), (QStringList{u"ab"_s, kTooLarge, u"4"_s}));
}

TEST_F(BoundedResponseTest, StreamHandsOverChunksBeforeAFailureAndCancelsOnce)
{
    server.enqueue({FakeHttpServer::write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst "),
                    FakeHttpServer::wait(30), FakeHttpServer::write("second"),
                    FakeHttpServer::wait(30), FakeHttpServer::reset()});
    auto read = [&]() -> QCoro::Task<QString> {
        BoundedResponse::ChunkedStream stream =
            co_await BoundedResponse::openStream(get(), session);
        QByteArray seen;
        // Where one chunk ends depends on the network, so the pieces are joined and not compared
        // one by one. The 12 bytes sent before the reset must be delivered before the exception.
        try {
            while (std::optional<QByteArray> chunk = co_await stream.transfer->nextChunk())
                seen += *chunk;
        } catch (const TransportError &) {
            seen += "|failed";
        }
        // Stopping a finished transfer, twice, changes nothing.
        stream.transfer->cancel();
        stream.transfer->cancel();
        co_return QString::fromLatin1(seen);
    };
    EXPECT_EQ(runTask(read()), u"first second|failed"_s);

    server.enqueue(FakeHttpServer::response(200, "done"));
    auto readAll = [&]() -> QCoro::Task<QString> {
        BoundedResponse::ChunkedStream stream =
            co_await BoundedResponse::openStream(get(), session);
        QByteArray seen;
        while (std::optional<QByteArray> chunk = co_await stream.transfer->nextChunk())
            seen += *chunk;
        // The same after a transfer that ended well: a late cancel does not turn success into a
        // failure.
        stream.transfer->cancel();
        co_return QString::fromLatin1(seen);
    };
    EXPECT_EQ(runTask(readAll()), u"done"_s);
}
