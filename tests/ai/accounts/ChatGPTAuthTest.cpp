/*
 * Tests the ChatGPT sign-in state: token refresh, error reports, sign-out, account selection and
 * sign-in through a browser. The server plays queued replies in order, so a refresh needs the
 * discovery document queued before the token reply. The vault lives in a string of the fixture,
 * read and written through two callbacks, and tests decode that string to see what was saved. Time
 * stands still at a fixed instant, which makes expiry limits exact. For sign-in the browser is
 * replaced by one that follows the redirect by itself or by one that never answers.
 */
#include "ai/accounts/ChatGPTAuth.h"

#include "ai/accounts/ChatGPTProtocol.h"
#include "ai/accounts/OAuthServiceError.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"
#include "support/ai/accounts/AccountCalls.h"
#include "support/ai/accounts/RedirectingAccess.h"
#include "support/ai/accounts/SigningKey.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::failureOf;
using test::FakeHttpServer;

namespace {

// The instant the fixture's clock returns. Lifetimes are counted from here, so a result such as t0
// plus 3600 seconds can be compared exactly, whatever the real time is.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// The endpoints are built on the issuer the protocol code itself uses, so the document agrees with
// it. The paths matter to the tests: requests are recognised by "/oauth/token" and "/jwks".
QByteArray discoveryJSON()
{
    const QByteArray issuer = ChatGPTProtocol::issuer().toUtf8();
    return "{\"issuer\":\"" + issuer + "\",\"authorization_endpoint\":\"" + issuer +
           "/oauth/authorize\",\"token_endpoint\":\"" + issuer + "/oauth/token\",\"jwks_uri\":\"" +
           issuer + "/jwks\",\"revocation_endpoint\":\"" + issuer + "/oauth/revoke\"}";
}

// Derives each text from the id, so a result shows whose it is: "a" gives the access token "at-a"
// and the refresh token "rt-a". The values go by position, so a change in the field order of the
// credential must be followed here.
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

// Starts with two registrations: "a", selected, with the given time left, and "b", good for an
// hour. The auth object is declared last and so destroyed first, while the settings, the access
// and the string its callbacks use still exist. Those callbacks capture this fixture's address, so
// it must stay where it was built.
struct Fixture
{
    explicit Fixture(int secondsLeft)
    {
        ChatGPTVault vault;
        vault.store(registration(u"a"_s, secondsLeft));
        vault.store(registration(u"b"_s, 3600));
        vault.selectedClientID = u"a"_s;
        // Filled before the auth object is created, since its read callback hands out this string.
        stored = QString::fromUtf8(vault.encode());
        auth = std::make_unique<ChatGPTAuth>(
            &settings, ChatGPTOAuthClient(NetworkSession{&access, nullptr, 1.0}),
            [this](const QString &) { return stored; },
            [this](const QString &text, const QString &) {
                // Throws before the assignment, so after a failed write the string still holds the
                // previous vault, as a keyring that refused the update would.
                if (failWrites)
                    throw ScenarioError::invalid(u"keyring"_s);
                stored = text;
            });
        auth->setClock([] { return t0; });
    }
    // Counts token requests alone, so discovery, key and revocation requests do not disturb the
    // check for a single refresh.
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

} // namespace

TEST(ChatGPTAuth, TokenWithMoreThanAMinuteLeftNeedsNoRequest)
{
    // One second above the limit. With 61 seconds left the stored token is handed out as it is;
    // the next test starts at 60 and must refresh.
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
    // The scope text has a double blank and one at the end; splitting must not produce empty
    // scopes, as the comparison below shows. The token type is in lower case here and capitalised
    // in the sign-in reply, and both are accepted.
    f.server.enqueue(json(200, "{\"access_token\":\"at-new\",\"token_type\":\"bearer\","
                               "\"expires_in\":3600,\"scope\":\"resource.invoke  "
                               "chatgpt.tokens.use.direct \"}"));
    QString first, second;
    // The lambdas are kept in named variables because a coroutine reads its captures through the
    // lambda object, which must therefore outlive each suspension.
    auto one = [&]() -> QCoro::Task<void> { first = co_await f.auth->bearerToken(); };
    auto two = [&]() -> QCoro::Task<void> { second = co_await f.auth->bearerToken(); };
    // A QCoro task starts running when it is created, so both callers are already waiting for a
    // token before the first is run to its end. Creating the second after that would test two
    // calls in sequence instead.
    QCoro::Task<void> a = one();
    QCoro::Task<void> b = two();
    test::runTask(std::move(a));
    test::runTask(std::move(b));
    EXPECT_EQ(first, u"at-new"_s);
    EXPECT_EQ(second, u"at-new"_s);
    EXPECT_EQ(f.tokenRequests(), 1);
    ASSERT_EQ(f.auth->accounts().size(), 2);
    // Storing a refreshed registration moves it to the end: "a" was first and is now behind "b".
    // That is why the last saved registration is the one to look at below.
    EXPECT_EQ(f.auth->accounts().at(1).id, u"a"_s);
    const ChatGPTVault saved = ChatGPTVault::decode(f.stored.toUtf8());
    const ChatGPTCredential &refreshed = saved.registrations.last();
    EXPECT_EQ(refreshed.refreshToken, u"rt-a"_s); // none returned: the old one stays
    EXPECT_EQ(refreshed.scopes,
              (QStringList{u"resource.invoke"_s, u"chatgpt.tokens.use.direct"_s}));
    EXPECT_EQ(refreshed.expiresAt, t0.addSecs(3600));
    // Request 0 fetched the discovery document, so the refresh itself is request 1.
    const QByteArray body = f.server.requests().at(1).body;
    EXPECT_TRUE(body.contains("refresh_token=rt-a"));
    EXPECT_TRUE(body.contains("client_id=a"));
}

// A server's absurd lifetime gives a long-lived token, never one that wrapped into the past
// and is refreshed on every call.
TEST(ChatGPTAuth, HugeLifetimeIsClamped)
{
    // Each value breaks a different step of the conversion. 1e300 seconds does not fit a 64-bit
    // integer at all. 1e18 fits as seconds, but not once multiplied by 1000 into milliseconds.
    // 9.3e15 becomes 9.3e18 milliseconds, just above the 64-bit limit of about 9.22e18.
    for (const char *lifetime : {"1e300", "1e18", "9.3e15"}) {
        SCOPED_TRACE(lifetime);
        Fixture f(10);
        f.server.enqueue(json(200, discoveryJSON()));
        f.server.enqueue(
            json(200, "{\"access_token\":\"at-new\",\"token_type\":\"bearer\","
                      "\"expires_in\":" +
                          QByteArray(lifetime) +
                          ",\"scope\":\"resource.invoke chatgpt.tokens.use.direct\"}"));
        EXPECT_EQ(test::runTask(f.auth->bearerToken()), u"at-new"_s);
        const ChatGPTCredential &refreshed =
            ChatGPTVault::decode(f.stored.toUtf8()).registrations.last();
        EXPECT_GT(refreshed.expiresAt, t0.addYears(5));
        EXPECT_LE(refreshed.expiresAt, t0.addYears(11));
        // No further reply is queued. An expiry that had wrapped into the past would start another
        // refresh here, and the count would no longer be 1.
        EXPECT_EQ(test::runTask(f.auth->bearerToken()), u"at-new"_s);
        EXPECT_EQ(f.tokenRequests(), 1);
    }
}

TEST(ChatGPTAuth, FatalRefreshClearsTheTokens)
{
    Fixture f(10);
    f.server.enqueue(json(200, discoveryJSON()));
    f.server.enqueue(json(400, "{\"error\":\"invalid_grant\"}"));
    // The refused grant ends the session but not the registration: the account stays in the list
    // and selected, only without its connection.
    EXPECT_EQ(failureOf(f.auth->bearerToken()),
              u"Votre connexion ChatGPT a expiré. Connectez-vous à nouveau."_s);
    ASSERT_TRUE(f.auth->activeAccount());
    EXPECT_FALSE(f.auth->activeAccount()->connected);
    EXPECT_EQ(f.auth->accounts().size(), 2);
    // The second call finds no tokens and says so with a different message. It needs no reply from
    // the server, since there is nothing left to refresh.
    EXPECT_EQ(failureOf(f.auth->bearerToken()),
              u"Connectez ChatGPT et autorisez l’utilisation de votre abonnement dans les "
              u"réglages."_s);
}

TEST(ChatGPTAuth, ServerErrorDuringRefreshKeepsTheTokens)
{
    Fixture f(10);
    f.server.enqueue(json(200, discoveryJSON()));
    f.server.enqueue(json(503, "{}"));
    // The wording is left open; what counts is that the call fails and the account stays
    // connected, so a temporary server fault does not force a new sign-in.
    EXPECT_NE(failureOf(f.auth->bearerToken()), u"no error"_s);
    EXPECT_TRUE(f.auth->activeAccount()->connected);
}

TEST(ChatGPTAuth, ApiErrorReports)
{
    // The active account is "a" in each row, and the flag is its expected state afterwards. A 401
    // reported for "b" leaves it alone, while one without a client counts against the active
    // account. A 403 for denied access does not end the sign-in. An expired token does, even with
    // status 200, because a stream can report it after the HTTP reply has begun successfully.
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
        // An empty result means that the server confirmed the revocation. It uses the refresh
        // token, and the tokens are cleared locally while the registration and its email remain,
        // so the account can still be shown.
        EXPECT_EQ(test::runTask(f.auth->signOut()), std::nullopt);
        EXPECT_EQ(f.server.requests().at(1).body,
                  "client_id=a&token=rt-a&token_type_hint=refresh_token");
        EXPECT_FALSE(f.auth->activeAccount()->connected);
        EXPECT_EQ(f.auth->activeAccount()->email, u"a@example.test"_s);
        EXPECT_FALSE(f.auth->signingIn());
    }
    {
        Fixture f(3600);
        // Already the discovery request fails, so no revocation can be sent. The local sign-out
        // must happen all the same, and the doubt about the remote side comes back as a returned
        // message rather than as an exception.
        f.server.enqueue(json(503, "{}"));
        EXPECT_EQ(test::runTask(f.auth->signOut()),
                  u"Déconnexion locale effectuée. La révocation distante n’a pas été confirmée ; "
                  u"vous pouvez retirer l’accès dans les réglages ChatGPT."_s);
        EXPECT_FALSE(f.auth->activeAccount()->connected);
    }
    {
        Fixture f(3600);
        // The opposite failure: the server accepts the revocation but the vault cannot be written.
        // The call throws, yet the tokens are gone from memory, the storage error stays readable,
        // and the busy state is reset.
        f.failWrites = true;
        f.server.enqueue(json(200, discoveryJSON()));
        f.server.enqueue(FakeHttpServer::response(200, ""));
        EXPECT_THROW(test::runTask(f.auth->signOut()), UserError);
        EXPECT_FALSE(f.auth->activeAccount()->connected);
        EXPECT_EQ(f.auth->storageError(), u"Les jetons ont été retirés de la session, mais le "
                                          u"trousseau du système n’a pas pu être "
                                          u"mis à jour."_s);
        EXPECT_FALSE(f.auth->signingIn());
    }
}

TEST(ChatGPTAuth, SelectionAndHostIdentifier)
{
    Fixture f(3600);
    // An unknown id is ignored and leaves the selection as it was. A valid one is also written to
    // the vault, so that it outlasts this object.
    f.auth->selectAccount(u"nobody"_s);
    EXPECT_EQ(f.auth->activeAccount()->id, u"a"_s);
    f.auth->selectAccount(u"b"_s);
    EXPECT_EQ(f.auth->activeAccount()->id, u"b"_s);
    EXPECT_EQ(ChatGPTVault::decode(f.stored.toUtf8()).selectedClientID, u"b"_s);

    // A stored value of the wrong form must be replaced by a new lower-case identifier. The second
    // call has to return the same one: a host that changed its identifier on each call would look
    // like a new host every time.
    f.settings.setValue(u"ai.chatgpt.hostID"_s, u"not-a-urn"_s);
    const QString host = f.auth->hostID();
    EXPECT_TRUE(host.startsWith(u"urn:uuid:"_s));
    EXPECT_EQ(host, host.toLower());
    EXPECT_EQ(f.auth->hostID(), host);
}

namespace {

// The browser stand-in: reads the authorization request, queues the server's answers that
// depend on it (token reply with an ID token for the request's nonce, the signing keys), then
// follows the redirect to the loopback listener.
struct FakeBrowser : SignInBrowser
{
    FakeBrowser(Fixture &fixture, QString account = u"sub-new"_s)
        : f(fixture)
        , subject(std::move(account))
    {
    }
    Fixture &f;
    QString subject;
    // A plain network manager, not the redirected session: the callback has to reach the loopback
    // listener and not the fake server.
    QNetworkAccessManager network;
    QUrl opened;
    QByteArray callbackReply;
    int broughtBack = 0;

    void bringBack() override { ++broughtBack; }
    bool open(const QUrl &url) override
    {
        opened = url;
        const QUrlQuery query(url);
        // Shared by all sign-ins of the run. The token is signed with it and its public numbers
        // are published below, so both must come from the same key for the signature to verify.
        static const test::Key key(2048);
        // The client id is given by the callback, not by the request. It must agree with the
        // audience of the ID token and becomes the id of the stored registration.
        const QString client = u"app-1"_s;
        // The nonce is copied from the request, which is why this token cannot be prepared in
        // advance. The expiry is counted from the stopped clock, not from real time.
        const JSONObject claims{{u"iss"_s, ChatGPTProtocol::issuer()},
                                {u"sub"_s, subject},
                                {u"aud"_s, client},
                                {u"exp"_s, double(t0.toSecsSinceEpoch() + 3600)},
                                {u"nonce"_s, query.queryItemValue(u"nonce"_s)},
                                {u"email"_s, u"prof@example.test"_s}};
        const QString idToken = test::signedToken(key, u"k1"_s, claims);
        // The queue order follows the sign-in: the code exchange takes the first reply and the
        // signing keys are fetched after it to check the ID token.
        f.server.enqueue(json(200, "{\"access_token\":\"at-1\",\"refresh_token\":\"rt-1\","
                                   "\"id_token\":\"" +
                                       idToken.toUtf8() +
                                       "\",\"token_type\":\"Bearer\",\"expires_in\":3600,"
                                       "\"scope\":\"openid resource.invoke "
                                       "chatgpt.tokens.use.direct\"}"));
        const JSONObject jwk{{u"kid"_s, u"k1"_s},
                             {u"kty"_s, u"RSA"_s},
                             {u"n"_s, ChatGPTProtocol::base64url(key.n)},
                             {u"e"_s, ChatGPTProtocol::base64url(key.e)}};
        f.server.enqueue(
            json(200, JSONValue(JSONObject{{u"keys"_s, JSONArray{jwk}}}).toJson({false})));
        // The redirect address is itself a percent-encoded value inside the query, so it must be
        // fully decoded before it can be used as a URL. The state is sent back unchanged.
        QUrl callback(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
        callback.setQuery(u"code=c-1&state="_s + query.queryItemValue(u"state"_s) +
                          u"&client_id="_s + client);
        // Deferred to the event loop, so that open returns to the sign-in before the redirect
        // comes in. The URL is captured by value because the local variable is gone by then, and
        // the manager as context drops the call if the browser is destroyed first.
        QTimer::singleShot(0, &network, [this, callback] {
            QNetworkReply *reply = network.get(QNetworkRequest(callback));
            QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
                callbackReply = reply->readAll();
                reply->deleteLater();
            });
        });
        return true;
    }
};

} // namespace

TEST(ChatGPTAuth, FullSignInThroughTheBrowser)
{
    Fixture f(3600);
    auto owned = std::make_unique<FakeBrowser>(f);
    // Ownership passes to the auth object; this reference remains for checking what the browser
    // saw, and is valid as long as that browser stays installed.
    FakeBrowser &browser = *owned;
    f.auth->setBrowser(std::move(owned));
    // Only discovery is queued here. The browser adds the other two replies when it is opened, so
    // they line up behind this one.
    f.server.enqueue(json(200, discoveryJSON()));
    test::runTask(f.auth->signIn(false, false));
    EXPECT_EQ(browser.broughtBack, 1);

    const QUrlQuery asked(browser.opened);
    EXPECT_EQ(asked.queryItemValue(u"client_id"_s), u"dynamic_agent_client"_s);
    EXPECT_EQ(asked.queryItemValue(u"code_challenge_method"_s), u"S256"_s);
    EXPECT_TRUE(asked.queryItemValue(u"ext_agent_host_id"_s, QUrl::FullyDecoded)
                    .startsWith(u"urn:uuid:"_s));
    // The sign-in may end before the browser has read the listener's whole answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !browser.callbackReply.isEmpty(); }, 5000));
    EXPECT_EQ(browser.callbackReply,
              "Retour reçu. Vous pouvez revenir à Lumetra pour terminer la connexion.");

    // The exchange body is form-encoded and can be read like a URL query. The client id has
    // changed by now: the browser was opened with the dynamic client, while the exchange uses the
    // "app-1" returned by the callback.
    const QUrlQuery exchange(QString::fromLatin1(f.server.requests().at(1).body));
    EXPECT_EQ(exchange.queryItemValue(u"grant_type"_s), u"authorization_code"_s);
    EXPECT_EQ(exchange.queryItemValue(u"code"_s), u"c-1"_s);
    EXPECT_EQ(exchange.queryItemValue(u"client_id"_s), u"app-1"_s);
    // The verifier sent is the one whose challenge the browser carried.
    const QString verifier = exchange.queryItemValue(u"code_verifier"_s);
    EXPECT_EQ(ChatGPTProtocol::base64url(
                  QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)),
              asked.queryItemValue(u"code_challenge"_s));
    EXPECT_EQ(f.server.requests().at(2).target, "/jwks");

    ASSERT_TRUE(f.auth->activeAccount());
    EXPECT_EQ(*f.auth->activeAccount(),
              (ChatGPTAccountInfo{u"app-1"_s, u"prof@example.test"_s, true, true}));
    // The two registrations of the fixture stay, and the new one is added and selected.
    EXPECT_EQ(f.auth->accounts().size(), 3);
    EXPECT_FALSE(f.auth->signingIn());
    const ChatGPTVault saved = ChatGPTVault::decode(f.stored.toUtf8());
    EXPECT_EQ(saved.pendingClientID, std::nullopt);
    EXPECT_EQ(saved.selected()->refreshToken, u"rt-1"_s);
    // All queued replies are used up, so this token can only come from the credential just
    // obtained.
    EXPECT_EQ(test::runTask(f.auth->bearerToken()), u"at-1"_s);
}

TEST(ChatGPTAuth, SignInAgainWithAnotherAccountIsRefused)
{
    Fixture f(3600);
    // The stored subject for "app-1" is "sub-app-1", so an ID token for "someone-else" has a valid
    // signature and audience but the wrong identity.
    auto owned = std::make_unique<FakeBrowser>(f, u"someone-else"_s);
    FakeBrowser &browser = *owned;
    f.server.enqueue(json(200, discoveryJSON()));
    // The browser answers with client app-1, so the saved registration must be that client for
    // the identity check to be reached.
    ChatGPTVault vault = ChatGPTVault::decode(f.stored.toUtf8());
    vault.store(registration(u"app-1"_s, 3600));
    vault.selectedClientID = u"app-1"_s;
    f.stored = QString::fromUtf8(vault.encode());
    Fixture *fixture = &f;
    // The auth object is built again so that it works from the vault edited above. The clock and
    // the browser belong to the object and have to be set again on the new one.
    fixture->auth = std::make_unique<ChatGPTAuth>(
        &f.settings, ChatGPTOAuthClient(NetworkSession{&f.access, nullptr, 1.0}),
        [fixture](const QString &) { return fixture->stored; },
        [fixture](const QString &text, const QString &) { fixture->stored = text; });
    f.auth->setClock([] { return t0; });
    f.auth->setBrowser(std::move(owned));
    // Compared as a whole at the end: a refused sign-in may change nothing in the vault, neither
    // tokens nor selection nor a pending client.
    const QString before = f.stored;
    try {
        test::runTask(f.auth->signIn(true, false));
        ADD_FAILURE();
    } catch (const UserError &error) {
        EXPECT_EQ(error.message(), u"Ce compte ne correspond pas à la connexion choisie. "
                                   u"Utilisez « Autre compte »."_s);
    }
    EXPECT_EQ(f.stored, before);
    EXPECT_FALSE(f.auth->signingIn());
    EXPECT_EQ(browser.broughtBack, 0);
}

TEST(ChatGPTAuth, CancellingOneSignInEndsItsBrowserWaitAtOnce)
{
    // A browser the teacher never comes back from: only the cancel can end the wait.
    struct SilentBrowser : SignInBrowser
    {
        bool opened = false;
        bool open(const QUrl &) override { return opened = true; }
        void bringBack() override {}
    };
    Fixture f(3600);
    auto owned = std::make_unique<SilentBrowser>();
    SilentBrowser &browser = *owned;
    f.auth->setBrowser(std::move(owned));
    f.server.enqueue(json(200, discoveryJSON()));
    CancelToken cancel;
    QTimer poll;
    // Cancels only after the browser has been opened, so that the wait for the redirect is
    // interrupted and not the discovery request before it. The sign-in blocks this function, so
    // the check has to run from a timer in the event loop.
    QObject::connect(&poll, &QTimer::timeout, &cancel, [&] {
        if (browser.opened)
            cancel.cancel();
    });
    poll.start(10);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(test::runTask(f.auth->signIn(false, false, &cancel)), CancellationError);
    // The bound shows that the cancel itself ended the wait and not some longer time limit.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(browser.opened);
    EXPECT_FALSE(f.auth->signingIn());
    EXPECT_EQ(f.auth->accounts().size(), 2) << "nothing stored";
}
