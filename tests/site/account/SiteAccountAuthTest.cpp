// The session store's rules against the web service's double, on its virtual clock.
#include "site/account/SiteAccountAuth.h"

#include "site/account/SiteBrowserAuthorization.h"
#include "support/MemorySecretStore.h"
#include "support/TestWake.h"
#include "support/site/account/SiteFixture.h"

#include <QSettings>
#include <QTemporaryDir>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// The pair under which a session lies in the keyring; the tests use it to plant records and to
// read them back.
const QString keyService = QString::fromLatin1(SiteAccountAuth::keyringService);
const QString keyAccount = QString::fromLatin1(SiteAccountAuth::keyringAccount);

// Counts the keyring writes; `failWrites` refuses them while reads still work.
class CountingSecrets : public MemorySecretStore
{
public:
    // A refused write is counted too, and it leaves the stored item as it was because the base
    // class is not called.
    int write(const QString &service, const QString &account, const QByteArray &data) override
    {
        ++writes;
        return failWrites ? 5 : MemorySecretStore::write(service, account, data);
    }
    int writes = 0;
    bool failWrites = false;
};

// The session store under test borrows the settings, keyring and browser held here, so each test
// keeps it in a local that ends before the fixture does.
class SiteAccountAuthTest : public SiteFixture
{
protected:
    // Asks the double for its time on each call, so that expiry is judged by the same clock on
    // both sides. Seconds become whole milliseconds: 12.5 gives 12500.
    QDateTime now()
    {
        const double seconds = site.command(u"time"_s).toObject().value(u"now"_s).number().value();
        return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
    }

    // A stored session of `user` with fresh tokens of the double, its access token
    // `accessLeft` seconds from expiring.
    StoredSiteSession issued(qint64 user, qint64 accessLeft = 900, QString name = u"ana"_s)
    {
        // The tokens really exist at the double and count as live there. `accessLeft` changes only
        // the expiry in the client's record, so a session can look nearly expired without the
        // service knowing.
        const auto [access, refresh] = site.issueTokens(user);
        SiteOAuthTokens tokens{access, refresh, now().addSecs(accessLeft), now().addDays(30),
                               SiteOAuthConfiguration::scopes()};
        return StoredSiteSession{site.issuer(), SiteUser{user, name, name + u"@example.test"_s},
                                 tokens};
    }

    void store(const StoredSiteSession &session)
    {
        // Goes past write(), so planting a record neither raises the counter nor fails under
        // `failWrites`. It has to come before make(), as the tests read the loaded session
        // straight after construction.
        secrets.items.insert({keyService, keyAccount}, session.encode());
    }

    std::unique_ptr<SiteAccountAuth> make()
    {
        // The configuration is taken by value because the coroutine may suspend at the browser
        // wait: a by-value parameter lives on in the coroutine frame, where a reference could
        // dangle.
        return std::make_unique<SiteAccountAuth>(
            SiteOAuthClient(configuration(), session), &settings, &secrets,
            [this](SiteOAuthConfiguration configuration) -> QCoro::Task<SiteOAuthGrant> {
                // With `holdBrowser` set, a sign-in stops here until the test calls
                // browserWake.notify(), which leaves room for other calls in between.
                if (holdBrowser)
                    co_await browserWake.next();
                // The same browser serves every sign-in of a test, so the statuses of the previous
                // one are dropped first.
                browser.statuses.clear();
                co_return co_await SiteBrowserAuthorization::authorize(configuration, &browser);
            },
            [this] { return now(); });
    }

    // Counts over all users of the double, the fixture's own token for ana included; expected
    // numbers below therefore start from 1 unless the site was reset.
    int liveRefreshTokens()
    {
        return int(site.command(u"tokens"_s).toObject().value(u"refresh"_s).number().value());
    }

    // The refresh is served at once and its answer arrives `ms` later.
    void delayTokenEndpoint(int ms)
    {
        site.fault(u"oauth-token.php"_s, {{u"kind"_s, u"lateReply"_s}, {u"ms"_s, ms}});
    }

    QTemporaryDir folder;
    // An INI file in the temporary folder keeps the flags away from the user's settings. `folder`
    // is declared first, so it is removed only after `settings` is gone.
    QSettings settings{folder.filePath(u"settings.ini"_s), QSettings::IniFormat};
    CountingSecrets secrets;
    DoubleBrowser browser{access.get()};
    bool holdBrowser = false;
    Wake browserWake;
};

// An empty keyring gives no session. Each row then spoils one thing in a good record: a wrong
// issuer, user id or token shape rejects the whole record, while unusable tokens cost only the
// connection and the user stays known. The limit is exact: a refresh token expiring now is already
// unusable, one expiring in a second still works.
TEST_F(SiteAccountAuthTest, LoadingKeepsOnlyUsableSessions)
{
    EXPECT_FALSE(make()->session());

    StoredSiteSession good = issued(ana);
    const struct
    {
        QString name;
        std::function<void(StoredSiteSession &)> change;
        // Value of the reconnection flag before loading; when true, even valid tokens are not
        // taken up.
        bool abandoned;
        // Whether the user is still known after loading, with or without tokens.
        bool known;
        bool connected;
    } cases[] = {
        {u"valid"_s, [](StoredSiteSession &) {}, false, true, true},
        {u"refresh expires now"_s,
         [this](StoredSiteSession &s) { s.tokens->refreshExpiresAt = now(); }, false, true, false},
        {u"refresh expired yesterday"_s,
         [this](StoredSiteSession &s) { s.tokens->refreshExpiresAt = now().addDays(-1); }, false,
         true, false},
        {u"refresh expires in 1 s"_s,
         [this](StoredSiteSession &s) { s.tokens->refreshExpiresAt = now().addSecs(1); }, false,
         true, true},
        {u"access expired"_s,
         [this](StoredSiteSession &s) { s.tokens->accessExpiresAt = now().addSecs(-5); }, false,
         true, true},
        {u"abandoned tokens"_s, [](StoredSiteSession &) {}, true, true, false},
        {u"no tokens"_s, [](StoredSiteSession &s) { s.tokens.reset(); }, false, true, false},
        {u"other issuer"_s,
         [](StoredSiteSession &s) { s.issuer = QUrl(u"https://other.example.test"_s); }, false,
         false, false},
        {u"user id 0"_s, [](StoredSiteSession &s) { s.user.id = 0; }, false, false, false},
        {u"malformed token"_s, [](StoredSiteSession &s) { s.tokens->access = u"x"_s; }, false,
         false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A fresh copy for each row, so that changes do not add up.
        StoredSiteSession stored = good;
        c.change(stored);
        store(stored);
        settings.setValue(QString::fromLatin1(SiteAccountAuth::reconnectionKey), c.abandoned);
        // Reset just before construction, so the check below covers loading alone: dropping tokens
        // happens in memory and writes nothing back.
        secrets.writes = 0;
        const auto auth = make();
        EXPECT_EQ(bool(auth->session()), c.known);
        EXPECT_EQ(auth->connected(), c.connected);
        // Tokens that can no longer be refreshed are dropped, not kept for a later use.
        EXPECT_EQ(auth->session() && auth->session()->tokens, c.connected);
        // A message appears exactly when the record was rejected; an expired or abandoned session
        // loads without one.
        EXPECT_EQ(auth->storageMessage().isEmpty(), c.known);
        EXPECT_EQ(secrets.writes, 0);
        EXPECT_EQ(settings.value(QString::fromLatin1(SiteAccountAuth::reconnectionKey)).toBool(),
                  c.abandoned);
    }
    // Well-formed JSON is not enough: this record has a user with nothing but an id, and no
    // tokens.
    secrets.items.insert({keyService, keyAccount}, R"({"issuer":"x","user":{"id":1}})");
    EXPECT_FALSE(make()->session());
    StoredSiteSession nullTokens = good;
    nullTokens.tokens.reset();
    QByteArray bytes = nullTokens.encode();
    // Swaps the closing brace for an explicit null, as {"a":1} would become {"a":1,"tokens":null}.
    // It must read the same as a record without tokens.
    bytes.chop(1);
    secrets.items.insert({keyService, keyAccount}, bytes + R"(,"tokens":null})");
    EXPECT_EQ(make()->session(), nullTokens);
}

TEST_F(SiteAccountAuthTest, RefreshStartsSixtySecondsBeforeExpiry)
{
    // At 61 seconds left the stored token is returned and no request goes out; at 60, and at 10
    // seconds past expiry, one refresh is made first.
    for (const qint64 left : {61, 60, -10}) {
        SCOPED_TRACE(left);
        const StoredSiteSession stored = issued(ana, left);
        store(stored);
        const auto auth = make();
        // Starts the request log afresh, so that only what follows is counted.
        site.requests(true);
        const QString access = runTask(auth->bearerToken(stored.accountKey()));
        EXPECT_EQ(access == stored.tokens->access, left > 60);
        EXPECT_EQ(requestsTo(u"oauth-token.php"_s).size(), left > 60 ? 0 : 1);
        EXPECT_EQ(auth->session()->user.username, u"ana"_s);
    }
}

TEST_F(SiteAccountAuthTest, ConcurrentCallersShareOneRefreshAndOneWrite)
{
    const StoredSiteSession stored = issued(ana, 30);
    store(stored);
    const auto auth = make();
    site.requests(true);
    secrets.writes = 0;
    // The late answer keeps the first refresh under way while the second and third callers arrive.
    delayTokenEndpoint(100);
    QStringList tokens;
    auto call = [&]() -> QCoro::Task<void> {
        tokens.append(co_await auth->bearerToken(stored.accountKey()));
    };
    // The closure is a temporary that lives until the end of this statement, which suffices
    // because runTask() finishes the coroutine within it.
    runTask([&]() -> QCoro::Task<void> {
        // A QCoro task starts running when it is created, so all three calls are under way before
        // the first is awaited. Awaiting each call as it is made would test them one after
        // another.
        QCoro::Task<void> a = call(), b = call(), c = call();
        co_await a;
        co_await b;
        co_await c;
    }());
    ASSERT_EQ(tokens.size(), 3);
    EXPECT_EQ(tokens.count(tokens.first()), 3);
    EXPECT_NE(tokens.first(), stored.tokens->access);
    EXPECT_EQ(requestsTo(u"oauth-token.php"_s).size(), 1);
    EXPECT_EQ(secrets.writes, 1);
    EXPECT_TRUE(auth->stored());
    // Keyring and memory must hold the same new tokens, or a restart would load ones already
    // replaced.
    EXPECT_EQ(StoredSiteSession::decode(secrets.items.value({keyService, keyAccount})),
              *auth->session());
}

TEST_F(SiteAccountAuthTest, SignOutDuringARefreshRevokesWhatTheRefreshBrings)
{
    const StoredSiteSession stored = issued(ana, 30);
    store(stored);
    const auto auth = make();
    delayTokenEndpoint(150);
    QString waiting;
    // A value signOut() would not return, so that an empty notice proves it was assigned.
    QString notice = u"unset"_s;
    runTask([&]() -> QCoro::Task<void> {
        // The refresh is already running when signOut() is called; its answer, 150 ms late, comes
        // back to a session that has been signed out.
        QCoro::Task<QString> pending = auth->bearerToken(stored.accountKey());
        notice = co_await auth->signOut();
        waiting = outcomeOf(std::move(pending));
    }());
    EXPECT_EQ(waiting, u"cancelled"_s);
    EXPECT_EQ(notice, QString());
    EXPECT_FALSE(auth->connected());
    // Signing out gives up the tokens, not the user: the account stays known in memory, and the
    // keyring record remains without tokens.
    EXPECT_EQ(auth->session()->user.id, ana);
    EXPECT_FALSE(StoredSiteSession::decode(secrets.items.value({keyService, keyAccount})).tokens);
    // ana's tokens of the fixture stay; the refreshed ones are gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return liveRefreshTokens() == 1; }, 3000));
}

// A changed identity or a refused grant ends the connection, an unavailable service does not, and
// the user stays known in all three. With a changed identity the refresh itself succeeds, but the
// new tokens are revoked, leaving 0 live. In the other two rows the double answers with an error
// in place of a refresh, so the issued token remains, leaving 1.
TEST_F(SiteAccountAuthTest, RefreshFailuresEndTheSessionOnlyWhenTheServiceRefusedIt)
{
    const struct
    {
        QString name;
        JSONObject fault;
        // Where the fault is placed: the token endpoint, or the identity lookup that follows a
        // successful refresh.
        QString endpoint;
        QString result;
        bool connected;
        int live;
    } cases[] = {
        {u"identity changed"_s,
         {{u"kind"_s, u"patch"_s}, {u"set"_s, JSONObject{{u"user.id"_s, 999}}}},
         u"me.php"_s,
         u"auth:identityChanged"_s,
         false,
         0},
        {u"refresh refused"_s,
         {{u"kind"_s, u"reply"_s},
          {u"status"_s, 400},
          {u"contentType"_s, u"application/json"_s},
          {u"json"_s, JSONObject{{u"error"_s, u"invalid_grant"_s}}}},
         u"oauth-token.php"_s,
         u"auth:reconnect"_s,
         false,
         1},
        {u"service down"_s,
         {{u"kind"_s, u"reply"_s},
          {u"status"_s, 503},
          {u"contentType"_s, u"application/json"_s},
          {u"json"_s, JSONObject{}}},
         u"oauth-token.php"_s,
         u"auth:unavailable"_s,
         true,
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Clears the fixture's own tokens too, so that each row counts from the single token
        // issued below. The user has to be added again, and `ana` takes the new id.
        site.reset();
        ana = site.addUser(u"ana"_s, u"ana@example.test"_s);
        const StoredSiteSession stored = issued(ana, 30);
        store(stored);
        const auto auth = make();
        site.fault(c.endpoint, c.fault);
        EXPECT_EQ(outcomeOf(auth->bearerToken(stored.accountKey())), c.result);
        EXPECT_EQ(auth->connected(), c.connected);
        EXPECT_EQ(auth->session()->user.id, ana);
        // Whatever the refresh brought and nobody keeps is revoked.
        EXPECT_TRUE(QTest::qWaitFor([&] { return liveRefreshTokens() == c.live; }, 3000));
    }
}

TEST_F(SiteAccountAuthTest, OnlyARefusalOfTheCurrentTokenInvalidates)
{
    const StoredSiteSession stored = issued(ana, 30);
    store(stored);
    const auto auth = make();
    const QString key = stored.accountKey();

    // Neither call concerns the current session: one names a token it does not hold, the other the
    // right token under another account's key.
    auth->handleUnauthorized(u"lat_older"_s, key);
    auth->handleUnauthorized(stored.tokens->access,
                             StoredSiteSession::accountKey(site.issuer(), 77));
    EXPECT_TRUE(auth->connected());

    delayTokenEndpoint(100);
    runTask([&]() -> QCoro::Task<void> {
        // The refused token is the one being replaced, so the refusal is ignored while the refresh
        // runs, and the session goes on with the new token.
        QCoro::Task<QString> pending = auth->bearerToken(key);
        auth->handleUnauthorized(stored.tokens->access, key);
        EXPECT_TRUE(auth->connected());
        co_await pending;
    }());
    // Asking for another account's token fails for that caller alone and leaves the session
    // connected.
    EXPECT_EQ(outcomeOf(auth->bearerToken(StoredSiteSession::accountKey(site.issuer(), 77))),
              u"wrongAccount"_s);
    EXPECT_TRUE(auth->connected());
    // Token and account both match now, so the connection ends, and the next caller is told to
    // reconnect.
    auth->handleUnauthorized(auth->session()->tokens->access, key);
    EXPECT_FALSE(auth->connected());
    EXPECT_EQ(outcomeOf(auth->bearerToken(key)), u"auth:reconnect"_s);
}

TEST_F(SiteAccountAuthTest, SignInReplacesTheSessionAndRevokesTheOldOne)
{
    const qint64 bea = site.addUser(u"bea"_s, u"bea@example.test"_s);
    store(issued(ana));
    const auto auth = make();
    // Sets who consents at the double, so the browser step brings bea's tokens while ana's session
    // is still stored.
    site.command(u"authorize"_s, {{u"user"_s, bea}});
    runTask(auth->signIn());
    EXPECT_EQ(auth->user()->username, u"bea"_s);
    EXPECT_TRUE(auth->connected());
    EXPECT_TRUE(auth->stored());
    // The fixture's own tokens of ana, and bea's new ones.
    EXPECT_EQ(liveRefreshTokens(), 2);

    // Signing out revokes bea's tokens, and the next sign-in finds none to replace. It must
    // therefore send no revocation, and the live count is back at 2 with the new ones.
    runTask(auth->signOut());
    site.requests(true);
    runTask(auth->signIn());
    EXPECT_TRUE(requestsTo(u"oauth-revoke.php"_s).isEmpty());
    EXPECT_EQ(liveRefreshTokens(), 2);
}

TEST_F(SiteAccountAuthTest, SignInOutlivesAnInvalidationAndAnOldRefreshDuringTheBrowserWait)
{
    const StoredSiteSession stored = issued(ana, 30);
    store(stored);
    const auto auth = make();
    site.command(u"authorize"_s, {{u"user"_s, ana}});
    holdBrowser = true;
    // The old session's refresh is answered only once the sign-in has finished.
    site.fault(u"oauth-token.php"_s, {{u"kind"_s, u"holdReply"_s},
                                      {u"gate"_s, u"refresh"_s},
                                      {u"bodyHas"_s, u"grant_type=refresh_token"_s}});
    QString old;
    runTask([&]() -> QCoro::Task<void> {
        // The order matters: the sign-in waits at the browser, the old session's refresh starts,
        // the browser goes on and the sign-in finishes. Only then is the refresh answered, and its
        // caller gets a cancellation instead of tokens of a replaced session.
        QCoro::Task<void> signIn = auth->signIn();
        QCoro::Task<QString> refresh = auth->bearerToken(stored.accountKey());
        browserWake.notify();
        co_await signIn;
        site.command(u"release"_s, {{u"gate"_s, u"refresh"_s}});
        old = outcomeOf(std::move(refresh));
    }());
    EXPECT_EQ(old, u"cancelled"_s);
    ASSERT_TRUE(auth->connected());
    const QString access = auth->session()->tokens->access;
    // The late answer has not overwritten the sign-in's tokens, and the fresh one is handed out as
    // it is.
    EXPECT_EQ(runTask(auth->bearerToken(stored.accountKey())), access);
    // The fixture's tokens and the sign-in's; the late refresh's are revoked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return liveRefreshTokens() == 2; }, 3000));

    // An invalidation during the wait does not throw the sign-in away.
    runTask([&]() -> QCoro::Task<void> {
        // `holdBrowser` is still set, so this sign-in waits as well. The refusal ends the current
        // session meanwhile, and the sign-in then connects with a new token.
        QCoro::Task<void> signIn = auth->signIn();
        auth->handleUnauthorized(access, stored.accountKey());
        EXPECT_FALSE(auth->connected());
        browserWake.notify();
        co_await signIn;
    }());
    EXPECT_TRUE(auth->connected());
    EXPECT_NE(auth->session()->tokens->access, access);
}

TEST_F(SiteAccountAuthTest, KeyringFailuresAreReportedAndNothingClaimsToBeStored)
{
    const auto auth = make();
    site.command(u"authorize"_s, {{u"user"_s, ana}});
    secrets.failWrites = true;
    // Tokens that cannot be stored are not kept for this run either: the sign-in fails, no session
    // remains, and the new tokens are revoked, leaving the fixture's one.
    EXPECT_EQ(outcomeOf(auth->signIn()), u"auth:keychain"_s);
    EXPECT_FALSE(auth->session());
    EXPECT_FALSE(auth->storageMessage().isEmpty());
    EXPECT_EQ(liveRefreshTokens(), 1);

    secrets.failWrites = false;
    runTask(auth->signIn());
    EXPECT_TRUE(auth->storageMessage().isEmpty());
    // Now both halves of a sign-out fail: the keyring refuses the record without tokens, and the
    // service refuses the revocation.
    secrets.failWrites = true;
    site.fault(u"oauth-revoke.php"_s, {{u"kind"_s, u"reply"_s},
                                       {u"status"_s, 500},
                                       {u"contentType"_s, u"application/json"_s},
                                       {u"json"_s, JSONObject{}}});
    const QString notice = runTask(auth->signOut());
    EXPECT_TRUE(notice.contains(u"révocation distante"_s)) << notice.toStdString();
    EXPECT_FALSE(auth->stored());
    EXPECT_FALSE(auth->connected());
    // The refused write left the tokens in the keyring, so this flag is what makes the next start
    // ignore them, as in the abandoned row of the loading test.
    EXPECT_TRUE(settings.value(QString::fromLatin1(SiteAccountAuth::reconnectionKey)).toBool());
}

// With nothing to give up, neither the keyring nor the service is touched, yet the reconnection
// flag is still set.
TEST_F(SiteAccountAuthTest, SignOutWithoutSessionWritesAndRevokesNothing)
{
    const auto auth = make();
    site.requests(true);
    EXPECT_EQ(runTask(auth->signOut()), QString());
    EXPECT_EQ(secrets.writes, 0);
    EXPECT_TRUE(site.requests().isEmpty());
    EXPECT_TRUE(settings.value(QString::fromLatin1(SiteAccountAuth::reconnectionKey)).toBool());
}

} // namespace
