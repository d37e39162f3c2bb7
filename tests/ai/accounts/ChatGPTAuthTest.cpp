#include "ai/accounts/ChatGPTAuth.h"

#include "RedirectingAccess.h"
#include "ai/accounts/ChatGPTProtocol.h"
#include "ai/accounts/OAuthServiceError.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::FakeHttpServer;

namespace {

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

QByteArray discoveryJSON()
{
    const QByteArray issuer = ChatGPTProtocol::issuer().toUtf8();
    return "{\"issuer\":\"" + issuer + "\",\"authorization_endpoint\":\"" + issuer +
           "/oauth/authorize\",\"token_endpoint\":\"" + issuer + "/oauth/token\",\"jwks_uri\":\"" +
           issuer + "/jwks\",\"revocation_endpoint\":\"" + issuer + "/oauth/revoke\"}";
}

ChatGPTCredential registration(const QString &id, int secondsLeft)
{
    return ChatGPTCredential{id,
                             u"sub-"_s + id,
                             id + u"@example.test"_s,
                             u"at-"_s + id,
                             u"rt-"_s + id,
                             std::nullopt,
                             {u"resource.invoke"_s, u"chatgpt.tokens.use.direct"_s},
                             t0.addSecs(secondsLeft)};
}

struct Fixture
{
    explicit Fixture(int secondsLeft)
    {
        ChatGPTVault vault;
        vault.store(registration(u"a"_s, secondsLeft));
        vault.store(registration(u"b"_s, 3600));
        vault.selectedClientID = u"a"_s;
        stored = QString::fromUtf8(vault.encode());
        auth = std::make_unique<ChatGPTAuth>(
            &settings, ChatGPTOAuthClient(AISessionConfiguration{&access, nullptr, 1.0}),
            [this](const QString &) { return stored; },
            [this](const QString &text, const QString &) {
                if (failWrites)
                    throw ScenarioError::invalid(u"keyring"_s);
                stored = text;
            });
        auth->setClock([] { return t0; });
    }
    int tokenRequests() const
    {
        int count = 0;
        for (const FakeHttpServer::Request &r : server.requests())
            count += r.target == "/oauth/token";
        return count;
    }
    QTemporaryDir dir;
    QSettings settings{dir.filePath(u"s.ini"_s), QSettings::IniFormat};
    FakeHttpServer server;
    test::RedirectingAccess access{server.port()};
    QString stored;
    bool failWrites = false;
    std::unique_ptr<ChatGPTAuth> auth;
};

FakeHttpServer::Script json(int status, const QByteArray &body)
{
    return FakeHttpServer::response(status, body, {{"Content-Type", "application/json"}});
}

QString failureOf(QCoro::Task<QString> task)
{
    try {
        test::runTask(std::move(task));
    } catch (const CancellationError &) {
        return u"cancelled"_s;
    } catch (const UserError &error) {
        return error.message();
    }
    return u"no error"_s;
}

} // namespace

TEST(ChatGPTAuth, TokenWithMoreThanAMinuteLeftNeedsNoRequest)
{
    Fixture f(61);
    EXPECT_EQ(test::runTask(f.auth->bearerToken()), u"at-a"_s);
    EXPECT_EQ(f.server.requests().size(), 0);
    ASSERT_TRUE(f.auth->activeAccount());
    EXPECT_EQ(f.auth->activeAccount()->id, u"a"_s);
}

TEST(ChatGPTAuth, ConcurrentCallersShareOneRefresh)
{
    Fixture f(60);
    f.server.enqueue(json(200, discoveryJSON()));
    f.server.enqueue(json(200, "{\"access_token\":\"at-new\",\"token_type\":\"bearer\","
                               "\"expires_in\":3600,\"scope\":\"resource.invoke  "
                               "chatgpt.tokens.use.direct \"}"));
    QString first, second;
    auto one = [&]() -> QCoro::Task<void> { first = co_await f.auth->bearerToken(); };
    auto two = [&]() -> QCoro::Task<void> { second = co_await f.auth->bearerToken(); };
    QCoro::Task<void> a = one();
    QCoro::Task<void> b = two();
    test::runTask(std::move(a));
    test::runTask(std::move(b));
    EXPECT_EQ(first, u"at-new"_s);
    EXPECT_EQ(second, u"at-new"_s);
    EXPECT_EQ(f.tokenRequests(), 1);
    ASSERT_EQ(f.auth->accounts().size(), 2);
    EXPECT_EQ(f.auth->accounts().at(1).id, u"a"_s);
    const ChatGPTVault saved = ChatGPTVault::decode(f.stored.toUtf8());
    const ChatGPTCredential &refreshed = saved.registrations.last();
    EXPECT_EQ(refreshed.refreshToken, u"rt-a"_s); // none returned: the old one stays
    EXPECT_EQ(refreshed.scopes,
              (QStringList{u"resource.invoke"_s, u"chatgpt.tokens.use.direct"_s}));
    EXPECT_EQ(refreshed.expiresAt, t0.addSecs(3600));
    const QByteArray body = f.server.requests().at(1).body;
    EXPECT_TRUE(body.contains("refresh_token=rt-a"));
    EXPECT_TRUE(body.contains("client_id=a"));
}

TEST(ChatGPTAuth, FatalRefreshClearsTheTokens)
{
    Fixture f(10);
    f.server.enqueue(json(200, discoveryJSON()));
    f.server.enqueue(json(400, "{\"error\":\"invalid_grant\"}"));
    EXPECT_EQ(failureOf(f.auth->bearerToken()),
              u"Votre connexion ChatGPT a expiré. Connectez-vous à nouveau."_s);
    ASSERT_TRUE(f.auth->activeAccount());
    EXPECT_FALSE(f.auth->activeAccount()->connected);
    EXPECT_EQ(f.auth->accounts().size(), 2);
    EXPECT_EQ(failureOf(f.auth->bearerToken()),
              u"Connectez ChatGPT et autorisez l’utilisation de votre abonnement dans les "
              u"réglages."_s);
}

TEST(ChatGPTAuth, ServerErrorDuringRefreshKeepsTheTokens)
{
    Fixture f(10);
    f.server.enqueue(json(200, discoveryJSON()));
    f.server.enqueue(json(503, "{}"));
    EXPECT_NE(failureOf(f.auth->bearerToken()), u"no error"_s);
    EXPECT_TRUE(f.auth->activeAccount()->connected);
}

TEST(ChatGPTAuth, ApiErrorReports)
{
    struct Case
    {
        const char *what;
        std::exception_ptr error;
        std::optional<QString> clientID;
        bool stillConnected;
    };
    const Case cases[] = {
        {"401 for another registration",
         std::make_exception_ptr(OAuthServiceError(401, std::nullopt)), u"b"_s, true},
        {"401 without client", std::make_exception_ptr(OAuthServiceError(401, std::nullopt)),
         std::nullopt, false},
        {"403 access_denied", std::make_exception_ptr(OAuthServiceError(403, u"access_denied"_s)),
         u"a"_s, true},
        {"stream error token_expired",
         std::make_exception_ptr(OAuthServiceError(200, u"token_expired"_s)), u"a"_s, false},
        {"other error", std::make_exception_ptr(ScenarioError::invalid(u"x"_s)), u"a"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(3600);
        f.auth->handleAPIError(c.error, c.clientID);
        EXPECT_EQ(f.auth->activeAccount()->connected, c.stillConnected);
    }
}

TEST(ChatGPTAuth, SignOutRevokesThenClears)
{
    {
        Fixture f(3600);
        f.server.enqueue(json(200, discoveryJSON()));
        f.server.enqueue(FakeHttpServer::response(200, ""));
        EXPECT_EQ(test::runTask(f.auth->signOut()), std::nullopt);
        EXPECT_EQ(f.server.requests().at(1).body,
                  "client_id=a&token=rt-a&token_type_hint=refresh_token");
        EXPECT_FALSE(f.auth->activeAccount()->connected);
        EXPECT_EQ(f.auth->activeAccount()->email, u"a@example.test"_s);
        EXPECT_FALSE(f.auth->signingIn());
    }
    {
        Fixture f(3600);
        f.server.enqueue(json(503, "{}"));
        EXPECT_EQ(test::runTask(f.auth->signOut()),
                  u"Déconnexion locale effectuée. La révocation distante n’a pas été confirmée ; "
                  u"vous pouvez retirer l’accès dans les réglages ChatGPT."_s);
        EXPECT_FALSE(f.auth->activeAccount()->connected);
    }
    {
        Fixture f(3600);
        f.failWrites = true;
        f.server.enqueue(json(200, discoveryJSON()));
        f.server.enqueue(FakeHttpServer::response(200, ""));
        EXPECT_THROW(test::runTask(f.auth->signOut()), UserError);
        EXPECT_FALSE(f.auth->activeAccount()->connected);
        EXPECT_EQ(f.auth->storageError(),
                  u"Les jetons ont été retirés de la session, mais le Trousseau n’a pas pu être "
                  u"mis à jour."_s);
        EXPECT_FALSE(f.auth->signingIn());
    }
}

TEST(ChatGPTAuth, SelectionAndHostIdentifier)
{
    Fixture f(3600);
    f.auth->selectAccount(u"nobody"_s);
    EXPECT_EQ(f.auth->activeAccount()->id, u"a"_s);
    f.auth->selectAccount(u"b"_s);
    EXPECT_EQ(f.auth->activeAccount()->id, u"b"_s);
    EXPECT_EQ(ChatGPTVault::decode(f.stored.toUtf8()).selectedClientID, u"b"_s);

    f.settings.setValue(u"ai.chatgpt.hostID"_s, u"not-a-urn"_s);
    const QString host = f.auth->hostID();
    EXPECT_TRUE(host.startsWith(u"urn:uuid:"_s));
    EXPECT_EQ(host, host.toLower());
    EXPECT_EQ(f.auth->hostID(), host);
}
