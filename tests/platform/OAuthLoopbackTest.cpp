#include "platform/OAuthLoopback.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/RunTask.h"
#include "support/ai/accounts/AccountCalls.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::failureOf;

namespace {

// A browser stand-in speaking raw bytes, so the listener's replies can be compared exactly.
class RawClient
{
public:
    // waitForConnected blocks without running the event loop. That is enough here, because the
    // system completes the handshake for a listening port before the listener has accepted the
    // connection. Check connected() before relying on the socket.
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(u"127.0.0.1"_s, port);
        m_connected = m_socket.waitForConnected(2000);
    }

    bool connected() const { return m_connected; }

    // Pumping after the flush lets the listener read these bytes before the next call sends more,
    // which is what makes several sends arrive as separate segments.
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
        pump(20);
    }

    // Everything the listener sent before it closed; nullopt when it stayed open.
    std::optional<QByteArray> replyUntilClosed(int ms = 3000)
    {
        // Stays empty when the listener closes without answering, so an empty value means a silent
        // close and differs from nullopt.
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            bytes += m_socket.readAll();
            if (m_socket.state() == QAbstractSocket::UnconnectedState) {
                bytes += m_socket.readAll();
                return bytes;
            }
            pump(10);
        }
        return std::nullopt;
    }

    // Runs a nested event loop for about ms milliseconds. A plain sleep would stop the sockets and
    // timers of this thread as well.
    static void pump(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    QTcpSocket m_socket;
    bool m_connected = false;
};

// The length is given by hand instead of taken from the body, so Content-Length is checked against
// an independent byte count. The conflict text has 45 characters, six of them accented and two
// bytes long in UTF-8, which makes 51.
QByteArray expectedReply(const QByteArray &status, const QByteArray &body, int length)
{
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\n"
           "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\n"
           "Connection: close\r\nContent-Length: " +
           QByteArray::number(length) + "\r\n\r\n" + body;
}

const QByteArray ok = expectedReply(
    "200 OK", "Retour reçu. Vous pouvez revenir à Lumetra pour terminer la connexion.", 72);
const QByteArray notFound = expectedReply("404 Not Found", "Retour non reconnu.", 19);
const QByteArray conflict =
    expectedReply("409 Conflict", "Ce retour a déjà été reçu. Revenez à Lumetra.", 51);
const QByteArray wrongState =
    expectedReply("400 Bad Request",
                  "Ce retour ne correspond pas à la connexion en cours. Revenez à Lumetra.", 73);

QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Starts the listener with the state "st4te", which a request must carry to be accepted, and
// returns the port it listens on.
quint16 started(OAuthLoopback &loopback)
{
    const QUrl uri = test::runTask(loopback.start(u"st4te"_s));
    return quint16(uri.port());
}

} // namespace

TEST(OAuthLoopback, DeliversTheCallbackAfterTheExactReply)
{
    OAuthLoopback loopback;
    const QUrl uri = test::runTask(loopback.start(u"x~y"_s));
    ASSERT_GT(uri.port(), 0);
    EXPECT_EQ(uri.toString(),
              u"http://127.0.0.1:"_s + QString::number(uri.port()) + u"/auth/callback"_s);

    RawClient browser(quint16(uri.port()));
    ASSERT_TRUE(browser.connected());
    browser.send(get("/auth/callback?code=a%2Fb%20c&state=x~y"));
    // The browser has its answer before anyone waits for the callback, so the listener must keep
    // the URL for the later waitForCallback().
    EXPECT_EQ(browser.replyUntilClosed(), ok);

    const QUrl callback = test::runTask(loopback.waitForCallback());
    // The encoded form is compared because the escapes must survive: %2F must not turn into a
    // slash on the way.
    EXPECT_EQ(callback.toEncoded(), "http://127.0.0.1:" + QByteArray::number(uri.port()) +
                                        "/auth/callback?code=a%2Fb%20c&state=x~y");

    // The final stop of every caller leaves a delivered URL alone.
    loopback.stop(std::make_exception_ptr(CancellationError()));
    // Waiting again returns the same URL, so the first wait does not use it up.
    EXPECT_EQ(test::runTask(loopback.waitForCallback()), callback);

    // The listener is gone: a new browser cannot reach it any more.
    RawClient late(quint16(uri.port()));
    // Either outcome will do: the connection is refused, or it is closed without a byte. A
    // nullopt, meaning the connection stayed open, fails the check.
    EXPECT_TRUE(!late.connected() || late.replyUntilClosed(500) == QByteArray());
}

TEST(OAuthLoopback, AnswersRequestTargetsByTheRules)
{
    struct Case
    {
        QByteArray request;
        QByteArray reply;
    };
    // The method is case-sensitive, the path must match exactly and the request line must have
    // three parts; each of these failures gives 404, before the state is looked at. Runs of spaces
    // between the parts are accepted and the version is not checked, so the HTTP/9.9 line
    // succeeds, but a leading space is refused. A broken escape such as %zz also gives 404.
    const Case cases[] = {
        {get("/auth/callback"), notFound},
        {get("/auth/callbackx?code=1&state=st4te"), notFound},
        {get("/auth/callback/more?code=1&state=st4te"), notFound},
        {"POST /auth/callback?code=1&state=st4te HTTP/1.1\r\n\r\n", notFound},
        {"get /auth/callback?code=1&state=st4te HTTP/1.1\r\n\r\n", notFound},
        {"GET /auth/callback?code=1\r\n\r\n", notFound},
        {"GET /auth/callback?code=1&state=st4te HTTP/1.1 extra\r\n\r\n", notFound},
        {"GET /auth/callback?code=%zz HTTP/1.1\r\n\r\n", notFound},
        {"GET   /auth/callback?code=1&state=st4te   HTTP/9.9\r\n\r\n", ok},
        {" GET /auth/callback?code=1&state=st4te HTTP/1.1\r\n\r\n", notFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.constData());
        // Every case needs a fresh listener, because an accepted callback ends the one that
        // received it.
        OAuthLoopback loopback;
        RawClient browser(started(loopback));
        browser.send(c.request);
        EXPECT_EQ(browser.replyUntilClosed(), c.reply);
    }
}

// Any local process or page can reach the port: a callback without this sign-in's state gets
// an error page and the listener goes on waiting for the genuine one.
TEST(OAuthLoopback, RefusesAWrongStateAndKeepsWaiting)
{
    OAuthLoopback loopback;
    const quint16 port = started(loopback);
    // The state must appear exactly once under its full name. The fifth request is refused
    // although both of its values are right, and the last because xstate is a different name.
    const QByteArray forged[] = {
        get("/auth/callback?code=evil&state=other"),
        get("/auth/callback?code=evil"),
        get("/auth/callback?code=evil&state="),
        get("/auth/callback?code=evil&state=st4tex"),
        get("/auth/callback?state=st4te&code=evil&state=st4te"),
        get("/auth/callback?code=evil&xstate=st4te"),
    };
    for (const QByteArray &request : forged) {
        SCOPED_TRACE(request.constData());
        RawClient intruder(port);
        intruder.send(request);
        EXPECT_EQ(intruder.replyUntilClosed(), wrongState);
    }
    RawClient browser(port);
    // %34 is the digit 4, so st%34te decodes to st4te: the state is compared after
    // percent-decoding.
    browser.send(get("/auth/callback?code=good&state=st%34te"));
    EXPECT_EQ(browser.replyUntilClosed(), ok);
    EXPECT_TRUE(test::runTask(loopback.waitForCallback()).query().startsWith(u"code=good&"_s));
}

// Bytes that can never be UTF-8 are answered at once instead of holding a connection until its
// deadline; a character merely split between segments waits (AssemblesAHeadSentInSegments).
TEST(OAuthLoopback, RequestThatIsNotUtf8GetsBadRequestAtOnce)
{
    OAuthLoopback loopback;
    const quint16 port = started(loopback);
    // The byte ff can never occur in UTF-8, and c3 must be followed by a continuation byte, which
    // 28 is not. The first request has no line end either, so its answer cannot depend on a
    // complete head.
    for (const QByteArray &bytes : {QByteArray("GET /auth/callback?code=\xff"),
                                    QByteArray("GET /auth/\xc3\x28 HTTP/1.1\r\n\r\n")}) {
        RawClient client(port);
        QElapsedTimer clock;
        clock.start();
        client.send(bytes);
        EXPECT_EQ(client.replyUntilClosed(2000),
                  expectedReply("400 Bad Request", "Retour illisible.", 17));
        EXPECT_LT(clock.elapsed(), 2000);
    }
    // A bad request ends only its own connection; the same listener still accepts the genuine
    // callback.
    RawClient browser(port);
    browser.send(get("/auth/callback?code=1&state=st4te"));
    EXPECT_EQ(browser.replyUntilClosed(), ok);
}

TEST(OAuthLoopback, AssemblesAHeadSentInSegments)
{
    OAuthLoopback loopback;
    RawClient browser(started(loopback));
    const QByteArray request =
        "GET /auth/callback?code=1&state=st4te HTTP/1.1\r\nX-Name: é\r\n\r\n";
    // The letter is the bytes c3 a9. The first send ends after c3, the second holds a9 and the
    // carriage return, and the third starts with the line feed, so both the character and a line
    // end are split.
    const qsizetype split = request.indexOf("é") + 1; // inside the two bytes of the letter
    browser.send(request.left(split));
    browser.send(request.mid(split, 2));
    browser.send(request.mid(split + 2));
    EXPECT_EQ(browser.replyUntilClosed(), ok);
    EXPECT_EQ(test::runTask(loopback.waitForCallback()).query(), u"code=1&state=st4te"_s);
}

TEST(OAuthLoopback, RequestSizeLimit)
{
    {
        OAuthLoopback loopback;
        RawClient browser(started(loopback));
        // One byte over the limit closes the connection without any reply.
        browser.send(QByteArray(OAuthLoopback::maxRequestBytes + 1, 'a'));
        EXPECT_EQ(browser.replyUntilClosed(), QByteArray());
    }
    {
        OAuthLoopback loopback;
        RawClient browser(started(loopback));
        QByteArray head = "GET /auth/callback?code=1&state=st4te HTTP/1.1\r\nX-Pad: ";
        // Four bytes are kept for the closing "\r\n\r\n", so the whole head is exactly
        // maxRequestBytes long, which is still allowed.
        head += QByteArray(OAuthLoopback::maxRequestBytes - head.size() - 4, 'p') + "\r\n\r\n";
        ASSERT_EQ(head.size(), OAuthLoopback::maxRequestBytes);
        browser.send(head);
        EXPECT_EQ(browser.replyUntilClosed(), ok);
    }
}

TEST(OAuthLoopback, SecondCallbackOnAnOpenConnectionIsAConflict)
{
    OAuthLoopback loopback;
    const quint16 port = started(loopback);
    // Both clients connect before the first callback is accepted, because the listener takes no
    // new connections afterwards.
    RawClient first(port);
    RawClient second(port);
    // The blank line that ends the head is held back, so this request stays unanswered until the
    // other callback has been accepted.
    second.send("GET /auth/callback?code=2&state=st4te HTTP/1.1\r\n");
    first.send(get("/auth/callback?code=1&state=st4te"));
    EXPECT_EQ(first.replyUntilClosed(), ok);
    second.send("\r\n");
    EXPECT_EQ(second.replyUntilClosed(), conflict);
    // The conflicting request does not replace the stored callback: code=1 is still the one
    // delivered.
    EXPECT_EQ(test::runTask(loopback.waitForCallback()).query(), u"code=1&state=st4te"_s);
}

TEST(OAuthLoopback, StopAndCancellation)
{
    {
        // A failure stored with no waiter is thrown at once by the next wait.
        OAuthLoopback loopback;
        started(loopback);
        loopback.stop(std::make_exception_ptr(ScenarioError::invalid(u"arrêté"_s)));
        EXPECT_EQ(failureOf(loopback.waitForCallback()), u"arrêté"_s);
        // The first failure stands; a later stop() with another error does not replace it.
        loopback.stop(std::make_exception_ptr(CancellationError()));
        EXPECT_EQ(failureOf(loopback.waitForCallback()), u"arrêté"_s);
    }
    {
        OAuthLoopback loopback;
        started(loopback);
        CancelToken token;
        // Fires while the wait below is already suspended. The second wait meets a token that is
        // cancelled from the outset and fails in the same way.
        QTimer::singleShot(30, &token, &CancelToken::cancel);
        EXPECT_EQ(failureOf(loopback.waitForCallback(&token)), u"cancelled"_s);
        EXPECT_EQ(failureOf(loopback.waitForCallback(&token)), u"cancelled"_s);
    }
    {
        OAuthLoopback loopback;
        CancelToken token;
        token.cancel();
        EXPECT_EQ(failureOf(loopback.start(u"st4te"_s, &token)), u"cancelled"_s);
        // A start that was cancelled beforehand leaves no redirect address behind.
        EXPECT_FALSE(loopback.redirectURI());
    }
}

TEST(OAuthLoopback, DeadlinesCloseIdleConnectionsThenTheSignIn)
{
    OAuthLoopback loopback;
    loopback.setTimeScale(0.002); // 10 s → 20 ms, 600 s → 1.2 s
    const quint16 port = started(loopback);
    RawClient idle(port);
    // The request line is valid but the blank line never follows, so the connection counts as idle
    // and its callback is not delivered.
    idle.send("GET /auth/callback?code=1&state=st4te HTTP/1.1\r\n");
    EXPECT_EQ(idle.replyUntilClosed(), QByteArray());

    // The overall deadline runs from start(), not from the wait.
    RawClient::pump(300);
    EXPECT_EQ(failureOf(loopback.waitForCallback()), u"La connexion a expiré. Recommencez."_s);
}

// A local process that keeps every place of the listener taken: its connections send the first
// byte of a head and nothing more, and each one closed is opened again at once.
class Squatter
{
public:
    Squatter(quint16 port, int count)
        : m_port(port)
    {
        for (int i = 0; i < count; ++i)
            open();
        RawClient::pump(50);
    }
    // Cuts the handlers first, so that a socket closing during destruction can no longer reach
    // open(), which uses this object.
    ~Squatter()
    {
        for (QTcpSocket *socket : m_owner.findChildren<QTcpSocket *>())
            socket->disconnect(&m_owner);
    }

    // Counts connections that were established and then closed; each of them has been replaced by
    // a new one.
    int reopened = 0;

private:
    // Opens one connection and replaces it through its own disconnected handler, so the number
    // held stays the same. The socket is released with deleteLater because the handler runs inside
    // that socket's signal, where deleting it directly would be unsafe.
    void open()
    {
        auto *socket = new QTcpSocket(&m_owner);
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket] { socket->write("G"); });
        QObject::connect(socket, &QTcpSocket::disconnected, &m_owner, [this, socket] {
            socket->deleteLater();
            ++reopened;
            open();
        });
        socket->connectToHost(u"127.0.0.1"_s, m_port);
    }

    quint16 m_port = 0;
    // Parent of the sockets and context of their handlers, so the destructor can find them and cut
    // them off.
    QObject m_owner;
};

TEST(OAuthLoopback, TheCallbackGetsThroughAListenerHeldByIdleConnections)
{
    OAuthLoopback loopback;
    const quint16 port = started(loopback);
    {
        // The oldest waiting connection makes room, closed without a reply.
        RawClient first(port);
        first.send("G");
        // Together with the first client this fills exactly maxConnections places, so the newest
        // client is one too many and the oldest has to go.
        Squatter others(port, OAuthLoopback::maxConnections - 1);
        RawClient newest(port);
        newest.send("G");
        EXPECT_EQ(first.replyUntilClosed(500), QByteArray());
        // Here nullopt is the wanted result: the newest connection is still open.
        EXPECT_EQ(newest.replyUntilClosed(100), std::nullopt);
    }
    // Gives the listener time to notice that the connections of the block above have closed, so
    // they no longer take up places.
    RawClient::pump(50);

    // Every place held, and taken again as soon as it is given up.
    Squatter squatter(port, OAuthLoopback::maxConnections);
    for (int attempt = 0; attempt < 3; ++attempt) {
        RawClient browser(port);
        browser.send(get("/auth/callback?code=1&state=wrong"));
        EXPECT_EQ(browser.replyUntilClosed(), wrongState);
    }
    RawClient browser(port);
    browser.send(get("/auth/callback?code=1&state=st4te"));
    ASSERT_EQ(browser.replyUntilClosed(), ok);
    EXPECT_EQ(test::runTask(loopback.waitForCallback()).query(), u"code=1&state=st4te"_s);
    // Three refused browsers and one accepted one came while every place was held, so at least
    // four squatting connections had to give way.
    EXPECT_GE(squatter.reopened, 4);
}

TEST(OAuthLoopback, AHeadTricklingInIsCutAtItsOwnDeadline)
{
    OAuthLoopback loopback;
    loopback.setTimeScale(0.2); // 3 s → 600 ms, 10 s → 2 s
    const quint16 port = started(loopback);
    RawClient slow(port);
    QElapsedTimer clock;
    clock.start();
    const QByteArray head = get("/auth/callback?code=1&state=st4te");
    std::optional<QByteArray> reply;
    // Sends one byte about every 50 ms and stops before the last, so the head is never complete.
    // All 66 bytes would take over three seconds, far more than the 600 ms deadline. An empty
    // reply still holds a value, so a silent close ends the loop.
    for (qsizetype sent = 0; sent < head.size() - 1 && !reply; ++sent) {
        slow.send(head.mid(sent, 1));
        reply = slow.replyUntilClosed(30);
    }
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, QByteArray());
    // The bounds tell the two deadlines apart: the close must come near 600 ms, with 50 ms of
    // slack, and clearly before the 2 s one. Steady bytes therefore do not extend the time allowed
    // for a head.
    EXPECT_GE(clock.elapsed(), 550);
    EXPECT_LT(clock.elapsed(), 1900);
}

TEST(OAuthLoopback, RepliesInTheUsersLanguage)
{
    // Without the table the reply would differ for a reason unrelated to the listener, so the test
    // stops here first.
    ASSERT_TRUE(L10n::hasEnglishTable());
    L10n::Scope english(u"en"_s);
    OAuthLoopback loopback;
    RawClient browser(started(loopback));
    browser.send(get("/elsewhere?code=1&state=st4te"));
    EXPECT_EQ(browser.replyUntilClosed(),
              expectedReply("404 Not Found", "Unrecognized return.", 20));
}
