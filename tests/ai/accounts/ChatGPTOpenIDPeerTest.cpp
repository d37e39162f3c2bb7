// The ChatGPT account against a real OpenID provider (tests/support/peers/oidc-peer.mjs) and a
// local Responses endpoint.
#include "ai/accounts/ChatGPTAPI.h"
#include "ai/accounts/ChatGPTAuth.h"
#include "ai/accounts/ChatGPTProtocol.h"
#include "ai/accounts/OAuthServiceError.h"
#include "model/UserError.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"
#include "support/ai/accounts/AccountCalls.h"
#include "support/ai/accounts/RedirectingAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::failureOf;
using test::FakeHttpServer;

namespace {

// The provider's node process, for one test.
class OpenIDPeer
{
public:
    // The script gets the issuer as its argument and prints the port it listens on as its first
    // output line. If node is absent or the script dies early, readLine() returns an empty array,
    // toUInt() gives 0 and port stays 0, which the first test asserts against.
    OpenIDPeer()
    {
        // Errors of the script go straight to the test's own stderr. Stdout then carries only the
        // lines that readLine() parses.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setWorkingDirectory(QStringLiteral(LUMETRA_SOURCE_DIR));
        m_process.start(u"node"_s, {QStringLiteral(LUMETRA_SOURCE_DIR) +
                                        u"/tests/support/peers/oidc-peer.mjs"_s,
                                    ChatGPTProtocol::issuer()});
        m_process.waitForStarted(5000);
        port = quint16(readLine().toUInt());
    }
    // Closing the write channel gives the script end of input, its cue to leave by itself. If it
    // still runs after 5 seconds it is killed, and the last wait collects it, because a QProcess
    // must not be destroyed while its process runs.
    ~OpenIDPeer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    OpenIDPeer(const OpenIDPeer &) = delete;
    OpenIDPeer &operator=(const OpenIDPeer &) = delete;

    // Spoils the next ID token the provider hands out.
    bool tamper(const char *kind)
    {
        // One command line is answered by one reply line. The reply has to be read here, or the
        // next readLine() would return the answer to an earlier command. The write is only
        // buffered; waiting for the reply is what pushes it out.
        m_process.write(QByteArray("tamper ") + kind + '\n');
        return readLine() == "ok";
    }

    quint16 port = 0;

private:
    // Blocks until a whole line is there. The loop also ends when 10 seconds pass without output
    // or when the process has ended; the result is then whatever was buffered, possibly nothing,
    // so callers compare or convert it instead of assuming a line.
    QByteArray readLine()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        return m_process.readLine().trimmed();
    }
    QProcess m_process;
};

// A browser as the teacher's: asks the provider's authorization page, follows its redirect to the
// loopback listener and shows what the listener answered. When the page does not redirect, the
// sign-in is abandoned instead of waiting for a callback that cannot come.
class PeerBrowser : public SignInBrowser
{
public:
    PeerBrowser(quint16 providerPort, CancelToken *abandon)
        : m_network(providerPort)
        , m_abandon(abandon)
    {
    }
    // Returns at once; both requests run in the finished handlers, so nothing happens until an
    // event loop turns. The fields below are filled as the replies come in.
    bool open(const QUrl &url) override
    {
        opened = url;
        QNetworkReply *page = m_network.get(QNetworkRequest(url));
        QObject::connect(page, &QNetworkReply::finished, page, [this, page] {
            page->deleteLater();
            redirectStatus = page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QUrl location = QUrl::fromEncoded(page->rawHeader("Location"));
            // A 302 gives 302 / 100 = 3 and goes on. A failed connection has no status attribute,
            // so the status reads 0 and the sign-in is cancelled, as it is for a login page
            // answered with 200 or a redirect without a Location header.
            if (redirectStatus / 100 != 3 || !location.isValid()) {
                m_abandon->cancel();
                return;
            }
            redirectedTo = location;
            QNetworkReply *back = m_network.get(QNetworkRequest(location));
            QObject::connect(back, &QNetworkReply::finished, back, [this, back] {
                back->deleteLater();
                // Status and body are set in the same handler, so once landingStatus is nonzero,
                // landing is filled too.
                landingStatus = back->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                landing = back->readAll();
            });
        });
        return true;
    }
    void bringBack() override { ++broughtBack; }
    // The listener answers before it hands over the callback; the page may still be on its way.
    int landed()
    {
        QElapsedTimer clock;
        clock.start();
        while (landingStatus == 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return landingStatus;
    }

    QUrl opened;
    int redirectStatus = 0;
    QUrl redirectedTo;
    int landingStatus = 0;
    QByteArray landing;
    int broughtBack = 0;

private:
    test::RedirectingAccess m_network;
    // Borrowed from the fixture, whose token must outlive this browser.
    CancelToken *m_abandon = nullptr;
};

// Ties a provider process, a local API server and an account manager together for one test. The
// manager's storage is the string stored and its time is the real clock plus ahead, so a test can
// simulate a relaunch with renew() or the passing of an hour by setting a number.
struct Fixture
{
    Fixture() { renew(); }

    // A manager as after a launch, over what was stored.
    void renew()
    {
        // Loading and saving both go through stored, whatever key the manager passes as the other
        // argument. What one manager saved is therefore what the next one loads.
        auth = std::make_unique<ChatGPTAuth>(
            &settings, ChatGPTOAuthClient(session()), [this](const QString &) { return stored; },
            [this](const QString &text, const QString &) { stored = text; });
        auto owned = std::make_unique<PeerBrowser>(peer.port, &cancel);
        // The plain pointer is taken before ownership moves to the manager. Each renew() replaces
        // it, so a browser pointer or its counters must not be kept across that call.
        browser = owned.get();
        auth->setBrowser(std::move(owned));
        // The lambda reads ahead at each call, so changing the field moves the time of a manager
        // that already exists.
        auth->setClock([this] { return QDateTime::currentDateTimeUtc().addSecs(ahead); });
    }
    NetworkSession session() { return NetworkSession{&access, &cancel, 1.0}; }
    // Decodes the stored text afresh, so it shows what was saved and not what the manager holds in
    // memory. The result is a temporary: callers copy the credential out of it within the same
    // expression.
    ChatGPTVault vault() const { return ChatGPTVault::decode(stored.toUtf8()); }

    QString ask(const QString &token)
    {
        // The answer is queued before the request is made. It splits the text over two deltas,
        // which the client has to join into "Un débat en groupes". The literal is cut after \xa9
        // because a hex escape would otherwise swallow the following "ba" as further digits.
        api.enqueue(FakeHttpServer::response(
            200,
            "data: {\"type\":\"response.output_text.delta\",\"delta\":\"Un d\xc3\xa9"
            "bat \"}\n\n"
            "data: {\"type\":\"response.output_text.delta\",\"delta\":\"en groupes\"}\n\n"
            "data: {\"type\":\"response.completed\",\"response\":{}}\n\n",
            {{"Content-Type", "text/event-stream"}}));
        return test::runTask(ChatGPTAPI::response(u"gpt-x"_s, AIEffort::medium, u"Tu aides."_s,
                                                  u"Une activité ?"_s, token, session()));
    }
    // Refreshes at the provider with a given refresh token, as the product does.
    QString refreshWith(const QString &refreshToken)
    {
        const ChatGPTOAuthClient client(session());
        try {
            const ChatGPTDiscovery discovery = test::runTask(client.discovery());
            test::runTask(client.refresh(u"lumetra-app"_s, refreshToken, discovery));
        } catch (const OAuthServiceError &error) {
            return error.code().value_or(QString());
        }
        return u"accepted"_s;
    }

    // The declaration order matters: access needs both ports, settings needs dir, and the manager
    // is created in the constructor body once all members exist. As auth is declared after the
    // fields its lambdas and session point to, it is destroyed before them.
    OpenIDPeer peer;
    FakeHttpServer api;
    test::RedirectingAccess access{peer.port, api.port()};
    CancelToken cancel;
    QTemporaryDir dir;
    QSettings settings{dir.filePath(u"s.ini"_s), QSettings::IniFormat};
    QString stored;
    // Seconds added to the real time in the manager's clock.
    qint64 ahead = 0;
    std::unique_ptr<ChatGPTAuth> auth;
    PeerBrowser *browser = nullptr;
};

// These messages are compared character by character, typographic apostrophes included, so
// rewording the product's text means changing them here too.
const QString kUnverified =
    u"L’identité ChatGPT n’a pas pu être vérifiée. Recommencez la connexion."_s;
// Reported once, at the moment the session is found to have ended; later calls get kNotConnected
// because no tokens are left.
const QString kExpired = u"Votre connexion ChatGPT a expiré. Connectez-vous à nouveau."_s;
const QString kNotConnected =
    u"Connectez ChatGPT et autorisez l’utilisation de votre abonnement dans les réglages."_s;

} // namespace

// Follows one account through its whole life. The stages share one fixture and build on each
// other, so moving one changes what the next starts from.
TEST(ChatGPTOpenIDPeer, SignInAnswerRefreshAndSignOut)
{
    Fixture f;
    ASSERT_GT(f.peer.port, 0);
    test::runTask(f.auth->signIn(false, false));
    EXPECT_EQ(f.browser->redirectStatus, 302);
    EXPECT_EQ(f.browser->redirectedTo.host(), u"127.0.0.1"_s);
    EXPECT_EQ(f.browser->landed(), 200);
    EXPECT_EQ(f.browser->landing,
              "Retour reçu. Vous pouvez revenir à Lumetra pour terminer la connexion.");
    EXPECT_EQ(f.browser->broughtBack, 1);
    ASSERT_TRUE(f.auth->activeAccount());
    EXPECT_EQ(f.auth->activeAccount()->id, u"lumetra-app"_s);
    EXPECT_TRUE(f.auth->activeAccount()->canUsePlan);
    // Kept as the picture before the refresh: the later checks compare the tokens and expiry with
    // it, and replay its refresh token.
    const ChatGPTCredential signedIn = *f.vault().selected();
    EXPECT_EQ(signedIn.subject, u"johndoe"_s);

    // The answer is asked with the provider's access token.
    const QString first = test::runTask(f.auth->bearerToken());
    EXPECT_EQ(first, signedIn.accessToken);
    EXPECT_EQ(f.ask(first), u"Un débat en groupes"_s);
    ASSERT_EQ(f.api.requests().size(), 1);
    EXPECT_EQ(f.api.requests().at(0).target, "/v1/responses");
    EXPECT_EQ(f.api.requests().at(0).header("Authorization"), "Bearer " + first.toUtf8());

    // Half a minute before the hour the provider's tokens live: refreshed through the provider,
    // whose ID token is verified again, and whose refresh token replaces the used one.
    f.ahead = 3600 - 30;
    const QString second = test::runTask(f.auth->bearerToken());
    EXPECT_NE(second, first);
    const ChatGPTCredential refreshed = *f.vault().selected();
    EXPECT_EQ(refreshed.accessToken, second);
    EXPECT_NE(refreshed.refreshToken, signedIn.refreshToken);
    EXPECT_NE(refreshed.idToken, signedIn.idToken);
    EXPECT_GT(refreshed.expiresAt, signedIn.expiresAt);
    EXPECT_EQ(f.refreshWith(*signedIn.refreshToken), u"invalid_grant"_s);
    // The clock has not moved since the refresh, so the manager hands out the stored token again
    // instead of refreshing a second time.
    EXPECT_EQ(test::runTask(f.auth->bearerToken()), second);
    EXPECT_EQ(f.ask(second), u"Un débat en groupes"_s);
    EXPECT_EQ(f.api.requests().at(1).header("Authorization"), "Bearer " + second.toUtf8());

    // Signing out revokes the current refresh token at the provider.
    EXPECT_EQ(test::runTask(f.auth->signOut()), std::nullopt);
    // Signing out keeps the account entry and only marks it disconnected. That is why the later
    // sign-in ends with one account and not two.
    EXPECT_FALSE(f.auth->activeAccount()->connected);
    EXPECT_EQ(f.refreshWith(*refreshed.refreshToken), u"invalid_grant"_s);
    EXPECT_EQ(failureOf(f.auth->bearerToken()), kNotConnected);

    // Signing in again with the saved registration brings it back.
    test::runTask(f.auth->signIn(true, false));
    // The saved identifier is sent, where a new registration would send the placeholder
    // "dynamic_agent_client".
    EXPECT_EQ(QUrlQuery(f.browser->opened).queryItemValue(u"client_id"_s), u"lumetra-app"_s);
    EXPECT_TRUE(f.auth->activeAccount()->connected);
    EXPECT_EQ(f.auth->accounts().size(), 1);
}

// Each scope has its own fixture, and so its own provider process, because both end with a dead
// session.
TEST(ChatGPTOpenIDPeer, SessionThatTheProviderOrTheAPIEndsNeedsANewSignIn)
{
    {
        SCOPED_TRACE("refresh token revoked at the provider");
        Fixture f;
        test::runTask(f.auth->signIn(false, false));
        const ChatGPTCredential signedIn = *f.vault().selected();
        const ChatGPTOAuthClient client(f.session());
        const ChatGPTDiscovery discovery = test::runTask(client.discovery());
        // Revoked through a separate client, so the manager is not told. It goes on handing out
        // the stored access token, and learns of the revocation only when a refresh falls due at
        // 3570 seconds.
        test::runTask(client.revoke(signedIn.clientID, *signedIn.refreshToken, discovery));
        EXPECT_EQ(test::runTask(f.auth->bearerToken()), signedIn.accessToken);

        f.ahead = 3600 - 30;
        EXPECT_EQ(failureOf(f.auth->bearerToken()), kExpired);
        ASSERT_EQ(f.auth->accounts().size(), 1);
        EXPECT_FALSE(f.auth->activeAccount()->connected);
        EXPECT_EQ(f.vault().selected()->refreshToken, std::nullopt);
        EXPECT_EQ(failureOf(f.auth->bearerToken()), kNotConnected);
    }
    {
        SCOPED_TRACE("API answers that the token has expired");
        Fixture f;
        test::runTask(f.auth->signIn(false, false));
        const QString token = test::runTask(f.auth->bearerToken());
        f.api.enqueue(FakeHttpServer::response(
            401, "{\"error\":{\"code\":\"token_expired\",\"message\":\"expired\"}}",
            {{"Content-Type", "application/json"}}));
        try {
            test::runTask(ChatGPTAPI::response(u"gpt-x"_s, AIEffort::low, u"Tu aides."_s,
                                               u"Une activité ?"_s, token, f.session()));
            ADD_FAILURE() << "the expired token was accepted";
        } catch (const OAuthServiceError &error) {
            EXPECT_EQ(error.message(), kExpired);
            // The API call itself does not touch the account; the caller has to pass the error on.
            // This must happen inside the catch block, since std::current_exception() is null
            // outside it.
            f.auth->handleAPIError(std::current_exception(), u"lumetra-app"_s);
        }
        EXPECT_FALSE(f.auth->activeAccount()->connected);
        EXPECT_EQ(failureOf(f.auth->bearerToken()), kNotConnected);
        // The vault read at the next launch has no tokens either.
        f.renew();
        EXPECT_FALSE(f.auth->activeAccount()->connected);
    }
}

TEST(ChatGPTOpenIDPeer, TamperedIDTokensAreRefusedAtSignIn)
{
    struct Case
    {
        const char *kind;
        QString message;
    };
    // The "untouched" case is the control: it takes the same path with nothing spoiled and must
    // succeed, so the other failures can be put down to the spoiled token.
    const Case cases[] = {
        {"untouched", u"no error"_s},
        {"signature", kUnverified},
        {"alphabet", u"La connexion a renvoyé un jeton invalide."_s},
        {"key", kUnverified},
        {"kid", kUnverified},
        {"alg-none", kUnverified},
        {"issuer", kUnverified},
        {"audience", kUnverified},
        {"expiry", kUnverified},
        {"nonce", kUnverified},
    };
    Fixture f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Cleared before the new manager is made; otherwise the account and registration of the
        // accepted case would still be counted in the cases after it.
        f.stored.clear();
        f.renew();
        ASSERT_TRUE(f.peer.tamper(c.kind));
        EXPECT_EQ(failureOf(f.auth->signIn(false, false)), c.message);
        // The listener has already answered 200 by the time the ID token is checked, so the
        // browser sees the same page for refused sign-ins.
        EXPECT_EQ(f.browser->landed(), 200);
        EXPECT_FALSE(f.auth->signingIn());
        const bool accepted = c.message == u"no error"_s;
        EXPECT_EQ(f.auth->accounts().size(), accepted ? 1 : 0);
        EXPECT_EQ(f.vault().registrations.size(), accepted ? 1 : 0);
        EXPECT_EQ(f.browser->broughtBack, accepted ? 1 : 0);
        // The callback was received before the exchange, so a new registration is pending.
        EXPECT_EQ(f.vault().pendingClientID,
                  accepted ? std::nullopt : std::optional(u"lumetra-app"_s));
    }
}

// Unlike a refresh the provider refuses, one that brings back a bad ID token must leave the stored
// credential whole and the account connected.
TEST(ChatGPTOpenIDPeer, TamperedIDTokenOfARefreshKeepsTheTokens)
{
    struct Case
    {
        const char *kind;
        QString message;
    };
    const Case cases[] = {
        {"subject", u"L’identité du compte ChatGPT a changé. Reconnectez-vous."_s},
        {"signature", kUnverified},
        {"audience", kUnverified},
        {"issuer", kUnverified},
    };
    Fixture f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // A refresh token is spent once the provider answers, so each case signs in anew.
        f.stored.clear();
        // Back to real time before signing in. Left at 3570 from the previous case, the assignment
        // after the sign-in would not move the clock, and no refresh would fall due.
        f.ahead = 0;
        f.renew();
        test::runTask(f.auth->signIn(false, false));
        const ChatGPTCredential before = *f.vault().selected();
        f.ahead = 3600 - 30;
        // Has to follow the sign-in, which would otherwise receive the spoiled token itself.
        ASSERT_TRUE(f.peer.tamper(c.kind));
        EXPECT_EQ(failureOf(f.auth->bearerToken()), c.message);
        EXPECT_EQ(*f.vault().selected(), before);
        EXPECT_TRUE(f.auth->activeAccount()->connected);
    }
}
