// The token endpoints' replies as both sign-ins read them.
#include "platform/OAuthReply.h"

#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <QNetworkAccessManager>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::FakeHttpServer;

namespace {

// Stands for a server's own error type, which must reach the caller as it was given.
class ShapeError : public UserError
{
public:
    ShapeError()
        : UserError(u"shape"_s)
    {
    }
};

// The fields are built inside the try block, so a body that cannot be parsed and a field of the
// wrong kind both come out as "malformed". Only ShapeError is caught: any other exception escapes
// and fails the test, which proves that the given error is the one thrown.
QString shapeOf(const QByteArray &body, const std::function<void(const OAuthFields &)> &read)
{
    try {
        read(OAuthFields(body, std::make_exception_ptr(ShapeError())));
        return u"ok"_s;
    } catch (const ShapeError &) {
        return u"malformed"_s;
    }
}

struct Server
{
    FakeHttpServer server;
    QNetworkAccessManager manager;
    CancelToken cancel;

    // The session points at this object's manager and cancel token, so the Server must outlive the
    // returned task. The limit is the largest body accepted, in bytes.
    QCoro::Task<OAuthReply> read(qint64 limit = 1000)
    {
        return OAuthReply::read(
            OAuthReply::formPost(server.url(u"/token"_s), {{u"grant_type"_s, u"x"_s}}),
            NetworkSession{&manager, &cancel, 1.0}, limit);
    }
};

} // namespace

TEST(OAuthReply, ReadsStatusMediaTypeAndErrorCodes)
{
    Server s;
    s.server.enqueue(
        FakeHttpServer::response(400, "{\"error\":{\"code\":\"refresh_token_reused\"}}",
                                 {{"Content-Type", "Application/JSON ; charset=utf-8"}}));
    // An HTTP error status comes back as a reply and not as an exception, so its body can be
    // examined.
    const OAuthReply nested = test::runTask(s.read());
    EXPECT_EQ(nested.status, 400);
    EXPECT_FALSE(nested.succeeded());
    EXPECT_TRUE(nested.isJSON());
    // A code nested in an error object is reported only when asked for with true.
    EXPECT_EQ(nested.errorCode(), std::nullopt);
    EXPECT_EQ(nested.errorCode(true), u"refresh_token_reused"_s);
    ASSERT_TRUE(s.server.waitForRequests(1));
    const FakeHttpServer::Request &post = s.server.requests().first();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.body, "grant_type=x");

    // The body is JSON but labelled text/html: isJSON() follows the header, while errorCode()
    // reads the body whatever its label.
    s.server.enqueue(FakeHttpServer::response(400, "{\"error\":\"invalid_grant\"}",
                                              {{"Content-Type", "text/html"}}));
    const OAuthReply flat = test::runTask(s.read());
    EXPECT_FALSE(flat.isJSON());
    EXPECT_EQ(flat.errorCode(), u"invalid_grant"_s);
    // Asking for the nested form still accepts the flat one.
    EXPECT_EQ(flat.errorCode(true), u"invalid_grant"_s);

    s.server.enqueue(FakeHttpServer::response(502, "<h1>bad gateway</h1>"));
    // A body that is not JSON simply has no error code; nothing is thrown.
    EXPECT_EQ(test::runTask(s.read()).errorCode(true), std::nullopt);
}

TEST(OAuthReply, BodiesOverTheCapAndCancelledReadsFail)
{
    Server s;
    s.server.enqueue(FakeHttpServer::response(200, QByteArray(10, 'x')));
    // The cap is inclusive: with a limit of 10, ten bytes pass and the eleven sent next fail.
    EXPECT_EQ(test::runTask(s.read(10)).body.size(), 10);
    s.server.enqueue(FakeHttpServer::response(200, QByteArray(11, 'x')));
    EXPECT_THROW(test::runTask(s.read(10)), UserError);

    s.server.enqueue({FakeHttpServer::wait(2000)});
    // Fires long before the server's two-second wait is over. This case comes last because the
    // token is shared by every read of this Server and stays cancelled.
    QTimer::singleShot(20, &s.cancel, &CancelToken::cancel);
    EXPECT_THROW(test::runTask(s.read()), CancellationError);
}

TEST(OAuthFields, EveryShapeFaultThrowsTheServersOwnError)
{
    // One body serves most cases. The "bad" value opens a bracketed host without closing it, which
    // QUrl rejects, while z separates a null field from a missing one.
    const QByteArray body =
        R"({"s":"text","n":1.5,"b":true,"z":null,"u":"https://x.test/a","bad":"http://[x"})";
    const struct
    {
        const char *what;
        QByteArray body;
        // Left empty where the body itself is at fault, since the OAuthFields constructor must
        // throw before any field is read.
        std::function<void(const OAuthFields &)> read;
        QString result;
    } cases[] = {
        {"good", body,
         [](const OAuthFields &f) {
             EXPECT_EQ(f.string(u"s"_s), u"text"_s);
             EXPECT_EQ(f.number(u"n"_s), 1.5);
             EXPECT_TRUE(f.boolean(u"b"_s));
             // Null and missing both count as absent for an optional field, but a value of another
             // type is still a fault, as the "number as optional text" case shows.
             EXPECT_EQ(f.optionalString(u"z"_s), std::nullopt);
             EXPECT_EQ(f.optionalString(u"missing"_s), std::nullopt);
             EXPECT_EQ(f.url(u"u"_s), QUrl(u"https://x.test/a"_s));
         },
         u"ok"_s},
        {"not JSON", "<html>", [](const OAuthFields &) {}, u"malformed"_s},
        {"not UTF-8", "{\"s\":\"\xff\"}", [](const OAuthFields &) {}, u"malformed"_s},
        {"an array", "[1]", [](const OAuthFields &) {}, u"malformed"_s},
        {"missing", body, [](const OAuthFields &f) { f.string(u"missing"_s); }, u"malformed"_s},
        {"number as text", body, [](const OAuthFields &f) { f.string(u"n"_s); }, u"malformed"_s},
        {"text as number", body, [](const OAuthFields &f) { f.number(u"s"_s); }, u"malformed"_s},
        {"null as boolean", body, [](const OAuthFields &f) { f.boolean(u"z"_s); }, u"malformed"_s},
        {"number as optional text", body, [](const OAuthFields &f) { f.optionalString(u"n"_s); },
         u"malformed"_s},
        {"bad address", body, [](const OAuthFields &f) { f.url(u"bad"_s); }, u"malformed"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shapeOf(c.body, c.read), c.result);
    }
}
