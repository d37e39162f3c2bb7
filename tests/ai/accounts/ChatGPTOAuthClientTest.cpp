/*
 * Runs the sign-in client against a local fake HTTP server and checks the requests it sends, the
 * answers it accepts and the errors it raises. Each exchange queues a scripted answer first, then
 * runs the client's task to its end, then looks at the recorded request. The client is given the
 * real issuer's URLs; the access object in the fixture notes the URL asked for and leads the
 * request to the fake server. Other tests need no server: they check the validation of discovery
 * documents and the choice and language of error messages.
 */
#include "ai/accounts/ChatGPTOAuthClient.h"

#include "ai/accounts/ChatGPTProtocol.h"
#include "ai/accounts/OAuthServiceError.h"
#include "model/L10n.h"
#include "model/UserError.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"
#include "support/ai/accounts/AccountCalls.h"
#include "support/ai/accounts/RedirectingAccess.h"

#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::FakeHttpServer;

namespace {

using test::RedirectingAccess;

// Joins the two as text, so the path must begin with a slash.
QUrl onIssuer(const QString &path) { return QUrl(ChatGPTProtocol::issuer() + path); }

// Has to agree with discoveryJSON, whose parsed form is compared with this value. It is also the
// valid document that the endpoint cases alter one field at a time, and it supplies the endpoints
// for refresh and revoke.
ChatGPTDiscovery expectedDiscovery()
{
    return ChatGPTDiscovery{ChatGPTProtocol::issuer(), onIssuer(u"/oauth/authorize"_s),
                            onIssuer(u"/oauth/token"_s), onIssuer(u"/.well-known/jwks.json"_s),
                            onIssuer(u"/oauth/revoke"_s)};
}

// Carries scopes_supported on top of the values compared, so parsing must tolerate members it has
// no use for.
QByteArray discoveryJSON()
{
    const QByteArray issuer = ChatGPTProtocol::issuer().toUtf8();
    return "{\"issuer\":\"" + issuer + "\",\"authorization_endpoint\":\"" + issuer +
           "/oauth/authorize\",\"token_endpoint\":\"" + issuer + "/oauth/token\",\"jwks_uri\":\"" +
           issuer + "/.well-known/jwks.json\",\"revocation_endpoint\":\"" + issuer +
           "/oauth/revoke\",\"scopes_supported\":[\"openid\"]}";
}

// The member order matters. The access object needs the server's port and the client receives a
// pointer to the access object, so they are built from top to bottom and destroyed in reverse, the
// client first.
struct Fixture
{
    FakeHttpServer server;
    RedirectingAccess access{server.port()};
    ChatGPTOAuthClient client{NetworkSession{&access, nullptr, 1.0}};
};

FakeHttpServer::Script json(int status, const QByteArray &body)
{
    return FakeHttpServer::response(status, body, {{"Content-Type", "application/json"}});
}

} // namespace

TEST(ChatGPTDiscovery, OnlyTheExpectedServerIsAccepted)
{
    const QString host = QUrl(ChatGPTProtocol::issuer()).host();
    struct Case
    {
        const char *what;
        QString endpoint;
        bool accepted;
    };
    // The host must match exactly, so a sub-domain fails, and port 443 passes because it is the
    // default for https. The same path is accepted in all four endpoint fields, which shows that
    // validation does not tie a field to its path.
    const Case cases[] = {
        {"plain", u"https://"_s + host + u"/oauth/token"_s, true},
        {"port 443", u"https://"_s + host + u":443/oauth/token"_s, true},
        {"port 8443", u"https://"_s + host + u":8443/oauth/token"_s, false},
        {"user", u"https://me@"_s + host + u"/oauth/token"_s, false},
        {"password", u"https://me:pw@"_s + host + u"/oauth/token"_s, false},
        {"query", u"https://"_s + host + u"/oauth/token?x=1"_s, false},
        {"fragment", u"https://"_s + host + u"/oauth/token#x"_s, false},
        {"http", u"http://"_s + host + u"/oauth/token"_s, false},
        {"other host", u"https://evil.example/oauth/token"_s, false},
        {"sub-domain", u"https://a."_s + host + u"/oauth/token"_s, false},
    };
    for (const Case &c : cases) {
        for (int field = 0; field < 4; ++field) {
            SCOPED_TRACE(std::string(c.what) + " in endpoint " + std::to_string(field));
            // A fresh valid document for each field, so that a single endpoint is altered and the
            // other three cannot cause the refusal.
            ChatGPTDiscovery discovery = expectedDiscovery();
            QUrl *endpoints[] = {&discovery.authorization_endpoint, &discovery.token_endpoint,
                                 &discovery.jwks_uri, &discovery.revocation_endpoint};
            *endpoints[field] = QUrl(c.endpoint);
            if (c.accepted) {
                EXPECT_NO_THROW(discovery.validate());
            } else {
                try {
                    discovery.validate();
                    ADD_FAILURE();
                } catch (const UserError &error) {
                    EXPECT_EQ(error.message(),
                              u"La configuration de connexion ChatGPT n’est pas reconnue."_s);
                }
            }
        }
    }
    ChatGPTDiscovery slash = expectedDiscovery();
    // The issuer is compared as text: one extra slash is enough to refuse it, though the endpoints
    // are unchanged.
    slash.issuer += u'/';
    EXPECT_THROW(slash.validate(), UserError);
}

TEST(OAuthServiceError, MessagesByCodeThenStatus)
{
    const QString expired = u"Votre connexion ChatGPT a expiré. Connectez-vous à nouveau."_s;
    const QString limit =
        u"La limite d’utilisation ChatGPT est atteinte. Consultez « Gérer l’utilisation »."_s;
    struct Case
    {
        int status;
        std::optional<QString> code;
        QString message;
    };
    // invalid_grant gives the expired message even with status 429, which alone means the usage
    // limit. With 401 the expired message also wins over a usage-limit code, while a usage code at
    // 400 gives the limit message. Status 200 is what an error inside the event stream carries,
    // hence the text about an interrupted proposal. For 502 the number itself appears in the
    // message.
    const Case cases[] = {
        {400, u"invalid_grant"_s, expired},
        {429, u"invalid_grant"_s, expired},
        {429, std::nullopt, limit},
        {401, u"subscription_sharing_usage_limit_exceeded"_s, expired},
        {400, u"subscription_sharing_usage_unavailable"_s, limit},
        {200, std::nullopt,
         u"ChatGPT a interrompu la proposition. Réessayez ou vérifiez l’accès à votre abonnement."_s},
        {403, u"other"_s,
         u"ChatGPT n’autorise pas cette demande. Vérifiez l’accès à votre abonnement dans « Gérer "
         u"l’utilisation »."_s},
        {502, std::nullopt,
         u"ChatGPT n’a pas pu traiter la demande (HTTP 502). Réessayez ou reconnectez votre compte."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(OAuthServiceError(c.status, c.code).message(), c.message);
    }
    // A reused refresh token is fatal because of its code; a bare 401 is not.
    EXPECT_TRUE(OAuthServiceError(400, u"refresh_token_reused"_s).isFatal());
    EXPECT_FALSE(OAuthServiceError(401, std::nullopt).isFatal());
}

TEST(ChatGPTOAuthClient, DiscoveryAndTokenExchange)
{
    Fixture f;
    // Queued before the task starts, so the answer is ready when the request arrives.
    f.server.enqueue(json(200, discoveryJSON()));
    EXPECT_EQ(test::runTask(f.client.discovery()), expectedDiscovery());
    EXPECT_EQ(f.access.asked.value(0),
              QUrl(ChatGPTProtocol::issuer() + u"/.well-known/openid-configuration"_s));

    // No refresh or identity token is sent here, and both must come back as nullopt instead of
    // failing the exchange.
    f.server.enqueue(json(200, "{\"access_token\":\"at\",\"token_type\":\"Bearer\","
                               "\"expires_in\":3600,\"scope\":\"openid\"}"));
    const ChatGPTTokens tokens = test::runTask(
        f.client.tokens(onIssuer(u"/oauth/token"_s),
                        {{u"grant_type"_s, u"authorization_code"_s}, {u"code"_s, u"c+1 2"_s}}));
    EXPECT_EQ(tokens,
              (ChatGPTTokens{u"at"_s, std::nullopt, std::nullopt, u"Bearer"_s, 3600, u"openid"_s}));
    // Stops the test if the request never came, since the index below would then be out of range.
    // Recorded requests accumulate over the whole test: discovery is 0, this exchange 1, the
    // refresh 2 and the revocation 3.
    ASSERT_TRUE(f.server.waitForRequests(2));
    const FakeHttpServer::Request &post = f.server.requests().at(1);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/oauth/token");
    EXPECT_EQ(post.header("Content-Type"), "application/x-www-form-urlencoded");
    // The fields come out sorted by name, not in the order written above. The plus sign must be
    // sent as %2B, because a form decoder reads a bare plus as a space; the real space becomes
    // %20.
    EXPECT_EQ(post.body, "code=c%2B1%202&grant_type=authorization_code");

    // A lower-case bearer and a fractional lifetime of 1.5 are both valid.
    f.server.enqueue(json(200, "{\"access_token\":\"at2\",\"refresh_token\":\"rt2\",\"id_token\":"
                               "\"x.y.z\",\"token_type\":\"bearer\",\"expires_in\":1.5,"
                               "\"scope\":\"a b\"}"));
    const ChatGPTTokens refreshed =
        test::runTask(f.client.refresh(u"app-7"_s, u"rt1"_s, expectedDiscovery()));
    EXPECT_EQ(refreshed.refresh_token, u"rt2"_s);
    ASSERT_TRUE(f.server.waitForRequests(3));
    const QUrlQuery form(QString::fromLatin1(f.server.requests().at(2).body));
    EXPECT_EQ(form.queryItemValue(u"grant_type"_s), u"refresh_token"_s);
    EXPECT_EQ(form.queryItemValue(u"client_id"_s), u"app-7"_s);
    EXPECT_EQ(form.queryItemValue(u"refresh_token"_s), u"rt1"_s);
    // Fully decoded because the value is itself a URL; the default decoding may leave some of its
    // characters percent-encoded and the comparison would fail.
    EXPECT_EQ(form.queryItemValue(u"resource"_s, QUrl::FullyDecoded),
              ChatGPTProtocol::apiResource().toString());

    // The body is not JSON, yet the revocation must succeed: the status is enough.
    f.server.enqueue(FakeHttpServer::response(200, "ignored"));
    test::runTask(f.client.revoke(u"app-7"_s, u"rt2"_s, expectedDiscovery()));
    ASSERT_TRUE(f.server.waitForRequests(4));
    EXPECT_EQ(f.server.requests().at(3).target, "/oauth/revoke");
    EXPECT_EQ(f.server.requests().at(3).body,
              "client_id=app-7&token=rt2&token_type_hint=refresh_token");
}

TEST(ChatGPTOAuthClient, RefusedAnswers)
{
    const QString incomplete = u"ChatGPT a renvoyé une connexion incomplète."_s;
    struct Case
    {
        const char *what;
        FakeHttpServer::Script script;
        int status;
        std::optional<QString> code;
        QString message;
    };
    // Rows with an HTTP error expect that status, plus a code if the body holds one, either as the
    // error string itself or as the code inside an error object. An HTML body simply yields no
    // code, and a redirect surfaces as status 302. Rows with status 0 were answered with 200 but
    // their content was refused: the token type must be bearer, the lifetime above zero and the
    // access token not empty.
    const Case cases[] = {
        {"invalid_grant", json(400, "{\"error\":\"invalid_grant\"}"), 400, u"invalid_grant"_s, {}},
        {"nested code",
         json(401, "{\"error\":{\"code\":\"refresh_token_reused\"}}"),
         401,
         u"refresh_token_reused"_s,
         {}},
        {"html 502",
         FakeHttpServer::response(502, "<html>bad gateway</html>"),
         502,
         std::nullopt,
         {}},
        {"redirect not followed",
         FakeHttpServer::response(302, "", {{"Location", "https://elsewhere.example/"}}),
         302,
         std::nullopt,
         {}},
        {"mac token",
         json(200, "{\"access_token\":\"a\",\"token_type\":\"mac\",\"expires_in\":5,"
                   "\"scope\":\"\"}"),
         0, std::nullopt, incomplete},
        {"expires 0",
         json(200, "{\"access_token\":\"a\",\"token_type\":\"bearer\","
                   "\"expires_in\":0,\"scope\":\"\"}"),
         0, std::nullopt, incomplete},
        {"empty access",
         json(200, "{\"access_token\":\"\",\"token_type\":\"bearer\","
                   "\"expires_in\":5,\"scope\":\"\"}"),
         0, std::nullopt, incomplete},
        // A 200 that is not JSON at all: a portal's page, or bytes that are not text.
        {"html 200", FakeHttpServer::response(200, "<html>Wi-Fi login</html>"), 0, std::nullopt,
         u"Réponse ChatGPT invalide."_s},
        {"not UTF-8", json(200, "{\"access_token\":\"\xff\"}"), 0, std::nullopt,
         u"Réponse ChatGPT invalide."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new server and client for each row, so that no queued answer or recorded request
        // carries over to the next.
        Fixture f;
        f.server.enqueue(c.script);
        // The form is left empty because only the scripted answer decides the outcome.
        test::expectFailure(
            [&] { test::runTask(f.client.tokens(onIssuer(u"/oauth/token"_s), {})); }, c.status,
            c.code, c.message);
    }
}

TEST(OAuthServiceError, ReadsInEnglish)
{
    // Held in a named variable so that it lasts until the end of the test; a temporary would be
    // destroyed before the message is built. The tests above expect French without any such
    // object.
    L10n::Scope english(u"en"_s);
    EXPECT_EQ(OAuthServiceError(500, std::nullopt).message(),
              u"ChatGPT could not process the request (HTTP 500). Try again or reconnect your "
              u"account."_s);
}
