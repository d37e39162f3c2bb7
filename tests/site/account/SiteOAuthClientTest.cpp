// The token client and the browser sign-in against the web service's double.
#include "site/account/SiteOAuthClient.h"

#include "platform/CancelToken.h"
#include "site/account/SiteBrowserAuthorization.h"
#include "support/site/account/SiteFixture.h"

#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Opens a real TCP connection and waits at most one second for it. The tests read false as "nobody
// listens here any more", so a refused connection and a timeout count the same. The address must
// carry a port: without one, port() is -1 and the cast turns it into 65535.
bool accepts(const QUrl &address)
{
    QTcpSocket socket;
    socket.connectToHost(address.host(), quint16(address.port()));
    return socket.waitForConnected(1000);
}

// client() builds a new object on each call, so what a later call finds, such as a used-up code,
// cannot come from state kept inside an earlier client object.
class SiteOAuthClientTest : public SiteFixture
{
protected:
    SiteOAuthClient client() const { return SiteOAuthClient(configuration(), session); }

    SiteOAuthGrant signIn(DoubleBrowser &browser)
    {
        return runTask(SiteBrowserAuthorization::authorize(configuration(), &browser));
    }

    DoubleBrowser browser{access.get()};
    // Taken once per test, so that expiry dates computed from it can be compared exactly instead
    // of within a tolerance.
    const QDateTime now = QDateTime::currentDateTimeUtc();
};

TEST_F(SiteOAuthClientTest, SignInRunsFromTheBrowserToTheAccount)
{
    site.command(u"authorize"_s, {{u"user"_s, ana}});
    const SiteOAuthGrant grant = signIn(browser);
    EXPECT_EQ(browser.landed(), 200);
    // The statuses are kept in the order received: first the service's redirect, then the answer
    // of the local listener it leads to.
    EXPECT_EQ(browser.statuses.first(), 302);
    EXPECT_EQ(browser.broughtBack, 1);
    // The grant must carry the very address sent in the authorization request, because the
    // exchange repeats it to the service. It travels percent-encoded inside the query, hence
    // FullyDecoded before comparing.
    EXPECT_EQ(
        grant.redirectURI,
        QUrl(QUrlQuery(browser.opened).queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded)));
    // By the time authorize() has handed over the grant, its listener must already be closed.
    EXPECT_FALSE(accepts(grant.redirectURI));

    // The answer gives lifetimes in seconds, and tokens(now) turns them into dates: here 900
    // seconds after now.
    const SiteOAuthTokens tokens = runTask(client().exchange(grant)).tokens(now);
    EXPECT_TRUE(tokens.validFormat());
    EXPECT_EQ(tokens.accessExpiresAt, now.addSecs(900));
    EXPECT_EQ(runTask(client().user(tokens.access)),
              (SiteUser{ana, u"ana"_s, u"ana@example.test"_s}));

    const JSONObject exchange = requestsTo(u"oauth-token.php"_s).first();
    EXPECT_EQ(headerOf(exchange, u"content-type"_s), u"application/x-www-form-urlencoded"_s);
    EXPECT_EQ(headerOf(exchange, u"accept"_s), u"application/json"_s);
    EXPECT_EQ(exchange.value(u"body"_s).toString(),
              u"client_id=lumetra-mac&code="_s + grant.code + u"&code_verifier="_s +
                  grant.verifier + u"&grant_type=authorization_code&redirect_uri=http%3A%2F%2F"_s +
                  u"127.0.0.1%3A"_s + QString::number(grant.redirectURI.port()) +
                  u"%2Fauth%2Fcallback"_s);

    // A code is good for one exchange only.
    EXPECT_EQ(outcomeOf(client().exchange(grant)), u"auth:reconnect"_s);
}

// Each case spoils one thing in an otherwise normal sign-in: the decision, the issuer or the code.
// The issuer is compared exactly, so one added slash is enough to refuse it, and leaving it out is
// refused too. Unlike a wrong state, these callbacks end the attempt, and the listener must be
// gone afterwards.
TEST_F(SiteOAuthClientTest, RefusedOrForgedCallbacksEndTheSignIn)
{
    const struct
    {
        JSONObject settings;
        QString result;
    } cases[] = {
        {{{u"user"_s, ana}, {u"decision"_s, u"deny"_s}}, u"auth:denied"_s},
        {{{u"user"_s, ana}, {u"iss"_s, QString(site.issuer().toString() + u"/"_s)}},
         u"auth:invalidCallback"_s},
        {{{u"user"_s, ana}, {u"iss"_s, nullptr}}, u"auth:invalidCallback"_s},
        {{{u"user"_s, ana}, {u"code"_s, u"short"_s}}, u"auth:invalidCallback"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result.toStdString());
        site.command(u"authorize"_s, c.settings);
        // A new browser for each case, so that its counters and redirect address hold nothing from
        // the case before.
        DoubleBrowser each(access.get());
        EXPECT_EQ(outcomeOf(SiteBrowserAuthorization::authorize(configuration(), &each)), c.result);
        EXPECT_EQ(each.broughtBack, 0);
        EXPECT_FALSE(accepts(each.redirectedTo));
    }
}

// A callback that does not carry the attempt's one state is refused by the listener itself,
// which goes on waiting for the genuine one (here until the teacher cancels).
TEST_F(SiteOAuthClientTest, ForgedStatesAreRefusedAndTheListenerKeepsWaiting)
{
    // The first case replaces the state with a wrong one. The second passes a further state
    // parameter through "extra", so a callback with a repeated state is refused as well.
    const JSONObject cases[] = {
        {{u"user"_s, ana}, {u"state"_s, u"forged"_s}},
        {{u"user"_s, ana}, {u"extra"_s, JSONArray{JSONArray{u"state"_s, u"again"_s}}}},
    };
    for (const JSONObject &settings : cases) {
        site.command(u"authorize"_s, settings);
        DoubleBrowser each(access.get());
        CancelToken cancel;
        QTimer poll;
        // After a refusal authorize() would go on waiting, so the timer cancels it once the
        // browser holds two statuses: the 302 and the listener's 400. The timer is declared last
        // and so destroyed first, which keeps the lambda from running on a dead browser or token.
        QObject::connect(&poll, &QTimer::timeout, &cancel, [&] {
            if (each.statuses.size() == 2)
                cancel.cancel();
        });
        poll.start(10);
        EXPECT_EQ(outcomeOf(SiteBrowserAuthorization::authorize(configuration(), &each, &cancel)),
                  u"cancelled"_s);
        // ASSERT rather than EXPECT, because at(1) below needs two entries.
        ASSERT_EQ(each.statuses.size(), 2);
        EXPECT_EQ(each.statuses.at(1), 400);
        EXPECT_EQ(each.broughtBack, 0);
        EXPECT_FALSE(accepts(each.redirectedTo));
    }
}

// The redirect address handed to the browser already names the listener's port, so the listener
// exists before the browser is asked to open. The failure must therefore close it again, and no
// request may have reached the service.
TEST_F(SiteOAuthClientTest, BrowserThatCannotOpenLeavesNoListenerBehind)
{
    browser.opens = false;
    EXPECT_EQ(outcomeOf(SiteBrowserAuthorization::authorize(configuration(), &browser)),
              u"auth:unavailable"_s);
    const QUrl redirect(
        QUrlQuery(browser.opened).queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
    // An invalid address could not be connected to either, so without this check the next
    // expectation would pass for the wrong reason.
    ASSERT_TRUE(redirect.isValid());
    EXPECT_FALSE(accepts(redirect));
    EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(SiteOAuthClientTest, RefreshRotatesAndRevocationEndsTheTokens)
{
    const auto [access, refresh] = site.issueTokens(ana);
    const SiteOAuthTokens renewed = runTask(client().refresh(refresh)).tokens(now);
    EXPECT_NE(renewed.access, access);
    EXPECT_EQ(requestsTo(u"oauth-token.php"_s).last().value(u"body"_s).toString(),
              u"client_id=lumetra-mac&grant_type=refresh_token&refresh_token="_s + refresh);
    // Refreshing uses up the old pair: the refresh token is refused a second time and the old
    // access token stops working. Errors from the token endpoint carry the "auth:" prefix, while
    // those of an ordinary API call such as user() do not.
    EXPECT_EQ(outcomeOf(client().refresh(refresh)), u"auth:reconnect"_s);
    EXPECT_EQ(outcomeOf(client().user(access)), u"unauthorized"_s);

    runTask(client().revoke(renewed.refresh));
    EXPECT_EQ(requestsTo(u"oauth-revoke.php"_s).last().value(u"body"_s).toString(),
              u"client_id=lumetra-mac&token="_s + renewed.refresh);
    EXPECT_EQ(outcomeOf(client().user(renewed.access)), u"unauthorized"_s);
    EXPECT_EQ(outcomeOf(client().refresh(renewed.refresh)), u"auth:reconnect"_s);
    const QString lapsing = site.issueTokens(ana).second;
    // 2,592,000 seconds are 30 days of 86,400 seconds. A refresh token is already refused when
    // exactly that time has passed.
    site.advance(2'592'000);
    EXPECT_EQ(outcomeOf(client().refresh(lapsing)), u"auth:reconnect"_s);
}

TEST_F(SiteOAuthClientTest, TokenEndpointAnswersMapToTheSignInErrors)
{
    const QString json = u"application/json"_s;
    // A complete, valid answer. It is served below both as text/plain and as JSON with a charset,
    // so only the content type decides between refusal and success.
    const QString tokens =
        u"{\"access_token\":\"lat_"_s + QString(43, u'a') + u"\",\"refresh_token\":\"lrt_"_s +
        QString(43, u'b') +
        u"\",\"token_type\":\"bearer\",\"expires_in\":60,"
        u"\"refresh_expires_in\":600,\"scope\":\"designs:read designs:write\"}"_s;
    // The content type weighs more than the status: a 502 or an invalid_grant sent as text/html is
    // an invalid response, not "unavailable" or "reconnect". Among JSON answers, 500 and 503 mean
    // unavailable, the four listed grant, client, token and scope errors ask to reconnect, and
    // another error or unreadable text is an invalid response.
    const struct
    {
        int status;
        QString contentType;
        QString body;
        QString result;
    } cases[] = {
        {400, json, u"{\"error\":\"invalid_grant\"}"_s, u"auth:reconnect"_s},
        {401, json, u"{\"error\":\"invalid_client\"}"_s, u"auth:reconnect"_s},
        {400, json, u"{\"error\":\"invalid_token\"}"_s, u"auth:reconnect"_s},
        {400, json, u"{\"error\":\"invalid_scope\"}"_s, u"auth:reconnect"_s},
        {400, json, u"{\"error\":\"invalid_request\"}"_s, u"auth:invalidResponse"_s},
        {400, json, u"not json"_s, u"auth:invalidResponse"_s},
        {503, json, u"{\"error\":\"temporarily_unavailable\"}"_s, u"auth:unavailable"_s},
        {500, json, u"{}"_s, u"auth:unavailable"_s},
        {502, u"text/html"_s, u"<h1>Bad gateway</h1>"_s, u"auth:invalidResponse"_s},
        {400, u"text/html"_s, u"{\"error\":\"invalid_grant\"}"_s, u"auth:invalidResponse"_s},
        {200, u"text/plain"_s, tokens, u"auth:invalidResponse"_s},
        {200, json, u"{\"access_token\":1}"_s, u"auth:invalidResponse"_s},
        {200, u"application/json; charset=utf-8"_s, tokens, u"ok"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body.toStdString());
        site.fault(u"oauth-token.php"_s, {{u"kind"_s, u"reply"_s},
                                          {u"status"_s, c.status},
                                          {u"contentType"_s, c.contentType},
                                          {u"body"_s, c.body}});
        EXPECT_EQ(outcomeOf(client().refresh(u"lrt_x"_s)), c.result);
    }

    site.fault(u"oauth-token.php"_s, {{u"kind"_s, u"redirect"_s}});
    EXPECT_EQ(outcomeOf(client().refresh(u"lrt_x"_s)), u"auth:invalidResponse"_s);
    site.fault(
        u"oauth-revoke.php"_s,
        {{u"kind"_s, u"reply"_s}, {u"status"_s, 200}, {u"body"_s, u"{\"success\":false}"_s}});
    EXPECT_EQ(outcomeOf(client().revoke(u"lrt_x"_s)), u"auth:invalidResponse"_s);
    // The two sizes fix the boundary: 65,536 passes and one byte more fails. That failure shows up
    // as a message text instead of a short code.
    site.fault(u"oauth-revoke.php"_s, {{u"kind"_s, u"pad"_s}, {u"bytes"_s, 65'536}});
    EXPECT_EQ(outcomeOf(client().revoke(u"lrt_x"_s)), u"ok"_s);
    site.fault(u"oauth-revoke.php"_s, {{u"kind"_s, u"pad"_s}, {u"bytes"_s, 65'537}});
    EXPECT_EQ(outcomeOf(client().revoke(u"lrt_x"_s)),
              u"La réponse du serveur est trop volumineuse."_s);
}

TEST_F(SiteOAuthClientTest, TokensNeverTravelWithoutTLS)
{
    QUrl plain = site.issuer();
    plain.setScheme(u"http"_s);
    // Same host and port as the working client, only the scheme differs, so the scheme alone
    // causes the refusals below.
    const SiteOAuthClient insecure(SiteOAuthConfiguration{plain}, session);
    EXPECT_EQ(outcomeOf(insecure.refresh(u"lrt_x"_s)), u"auth:invalidResponse"_s);
    EXPECT_EQ(outcomeOf(insecure.revoke(u"lrt_x"_s)), u"auth:invalidResponse"_s);
    EXPECT_EQ(outcomeOf(insecure.exchange(SiteOAuthGrant{u"c"_s, u"v"_s, QUrl()})),
              u"auth:invalidResponse"_s);
    // api() itself throws, before any request is made, which is why outcome() wraps a plain call
    // here. The last expectation is the counterpart: the normal configuration yields the issuer
    // followed by /api/v1.
    EXPECT_EQ(outcome([&] { insecure.api([]() -> QCoro::Task<QString> { co_return {}; }); }),
              u"invalidResponse"_s);
    EXPECT_EQ(outcomeOf(insecure.user(token)), u"invalidResponse"_s);
    EXPECT_EQ(client().api([]() -> QCoro::Task<QString> { co_return {}; }).baseURL(),
              QUrl(site.issuer().toString() + u"/api/v1"_s));
}

} // namespace
