/*
 * Exercises the browser sign-in of an OAuth client from start to stored tokens, without a network.
 * An attempt is built from the site's configuration, a loopback redirect and a clock time; it
 * draws a verifier and a state, puts the state and only a challenge of the verifier into the
 * authorization address, and turns a matching callback into a grant. The later tests take the
 * token endpoint's reply through decoding, checks and the stored form. Times are passed in as
 * arguments, so expiry edges are tested without waiting, and failures are compared as short texts
 * made by outcome().
 */
#include "site/account/SiteSignInAttempt.h"

#include "site/account/SiteOAuthTokens.h"
#include "support/site/account/SiteFixture.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
const SiteOAuthConfiguration site{QUrl(u"https://site.example.test"_s)};
const QUrl redirect(u"http://127.0.0.1:49152/auth/callback"_s);

// The callback takes codes of exactly 43 characters. The same text behind a four-letter prefix
// also makes the 47-character tokens of the later tests.
const QString goodCode = QString(43, u'A');

// After the one accepted address, each row departs from it in a single respect, so a row that
// starts to pass names the check that was lost. The host is compared literally: localhost and the
// IPv6 loopback are refused too.
TEST(SiteSignInAttempt, RedirectAddressMustBeTheLoopbackCallback)
{
    const struct
    {
        QString address;
        QString result;
    } cases[] = {
        {u"http://127.0.0.1:49152/auth/callback"_s, u"ok"_s},
        {u"http://localhost:49152/auth/callback"_s, u"auth:invalidCallback"_s},
        {u"https://127.0.0.1:49152/auth/callback"_s, u"auth:invalidCallback"_s},
        {u"http://127.0.0.1:0/auth/callback"_s, u"auth:invalidCallback"_s},
        {u"http://127.0.0.1/auth/callback"_s, u"auth:invalidCallback"_s},
        {u"http://127.0.0.1:49152/auth/callback/"_s, u"auth:invalidCallback"_s},
        {u"http://127.0.0.1:49152/auth/callback?x=1"_s, u"auth:invalidCallback"_s},
        {u"http://127.0.0.1:49152/auth/callback#f"_s, u"auth:invalidCallback"_s},
        {u"http://u:p@127.0.0.1:49152/auth/callback"_s, u"auth:invalidCallback"_s},
        {u"http://[::1]:49152/auth/callback"_s, u"auth:invalidCallback"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // The lambda only constructs the attempt, so the refusal has to come from the constructor:
        // no attempt with another kind of redirect can exist.
        EXPECT_EQ(outcome([&] { SiteSignInAttempt(site, QUrl(c.address), t0); }), c.result);
    }
}

TEST(SiteSignInAttempt, SecretsAreIndependentBase64urlValues)
{
    const SiteSignInAttempt attempt(site, redirect, t0);
    // Unpadded base64url of 32 bytes is 43 characters long: 256 bits at 6 bits each, rounded up.
    // The pattern is anchored because an unanchored one would also accept a longer text that
    // merely contains such a run.
    const QRegularExpression shape(QRegularExpression::anchoredPattern(u"[A-Za-z0-9_-]{43}"_s));
    EXPECT_TRUE(shape.match(attempt.verifier).hasMatch());
    EXPECT_TRUE(shape.match(attempt.state).hasMatch());
    // The state travels in the authorization address while the verifier is held back until the
    // exchange; equal values would give the verifier away.
    EXPECT_NE(attempt.verifier, attempt.state);
    EXPECT_EQ(attempt.expiresAt, t0.addSecs(600));
    // RFC 7636, appendix B.
    EXPECT_EQ(SiteSignInAttempt::challenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
              u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
}

TEST(SiteSignInAttempt, AuthorizationAddressCarriesTheSevenItemsInOrder)
{
    const SiteSignInAttempt attempt(site, redirect, t0);
    const QUrl url = attempt.authorizationURL();
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), u"https://site.example.test/oauth-authorize.php"_s);
    // A list is compared position by position, so this fixes the order of the items as well as
    // their values.
    const QList<QPair<QString, QString>> expected{
        {u"client_id"_s, u"lumetra-mac"_s},
        {u"response_type"_s, u"code"_s},
        {u"redirect_uri"_s, redirect.toString()},
        {u"code_challenge_method"_s, u"S256"_s},
        {u"code_challenge"_s, SiteSignInAttempt::challenge(attempt.verifier)},
        {u"state"_s, attempt.state},
        {u"scope"_s, u"designs:read designs:write"_s}};
    EXPECT_EQ(QUrlQuery(url).queryItems(QUrl::FullyDecoded), expected);
    // The decoded comparison cannot see how values were escaped. The raw bytes show that the
    // redirect keeps its colons and slashes and that the space between the scopes is written %20,
    // not as a plus sign.
    const QByteArray encoded = url.toEncoded();
    EXPECT_TRUE(encoded.contains("redirect_uri=http://127.0.0.1:49152/auth/callback&"));
    EXPECT_TRUE(encoded.endsWith("scope=designs:read%20designs:write"));
}

// Fills the placeholders of a query with the attempt's own state and the issuer. The rest of the
// query goes in as written, so that a row can hold its own escapes; strict parsing keeps Qt from
// repairing them.
QUrl callbackWith(const SiteSignInAttempt &attempt, const QString &query)
{
    QString text = query;
    text.replace(u"{state}"_s, attempt.state);
    // The issuer is escaped before it goes in, so a row ending in {iss}%2F decodes to the issuer
    // followed by one slash, which must not count as equal.
    text.replace(u"{iss}"_s, QString::fromLatin1(QUrl::toPercentEncoding(site.issuerText())));
    return QUrl::fromEncoded((u"http://127.0.0.1:49152/auth/callback?"_s + text).toUtf8(),
                             QUrl::StrictMode);
}

TEST(SiteSignInAttempt, CallbackChecksTable)
{
    const SiteSignInAttempt attempt(site, redirect, t0);
    const QString code = u"code="_s + goodCode;
    // Order is free and unknown items are ignored, but the state must occur once, with the right
    // value, and the issuer must be present and match. A denial is believed only under the same
    // conditions and without a code beside it; otherwise it is an invalid callback like the rest.
    const struct
    {
        QString query;
        QString result;
    } cases[] = {
        {code + u"&state={state}&iss={iss}"_s, u"ok"_s},
        {u"iss={iss}&unknown=1&state={state}&"_s + code, u"ok"_s},
        {code + u"&state={state}&state={state}&iss={iss}"_s, u"auth:invalidCallback"_s},
        {code + u"&state&iss={iss}"_s, u"auth:invalidCallback"_s},
        {code + u"&state=other&iss={iss}"_s, u"auth:invalidCallback"_s},
        {code + u"&iss={iss}"_s, u"auth:invalidCallback"_s},
        {code + u"&state={state}"_s, u"auth:invalidCallback"_s},
        {code + u"&state={state}&iss={iss}%2F"_s, u"auth:invalidCallback"_s},
        {code + u"&state={state}&iss=http%3A%2F%2Fsite.example.test"_s, u"auth:invalidCallback"_s},
        {u"error=access_denied&state={state}&iss={iss}"_s, u"auth:denied"_s},
        {u"error=access_denied&state=x&iss={iss}"_s, u"auth:invalidCallback"_s},
        {u"error=access_denied&"_s + code + u"&state={state}&iss={iss}"_s,
         u"auth:invalidCallback"_s},
        {u"error=server_error&state={state}&iss={iss}"_s, u"auth:invalidCallback"_s},
        {u"code="_s + QString(42, u'A') + u"&state={state}&iss={iss}"_s, u"auth:invalidCallback"_s},
        {u"code="_s + QString(44, u'A') + u"&state={state}&iss={iss}"_s, u"auth:invalidCallback"_s},
        {u"code="_s + QString(42, u'A') + u"+&state={state}&iss={iss}"_s,
         u"auth:invalidCallback"_s},
        {u"code="_s + QString(42, u'A') + u"%3D&state={state}&iss={iss}"_s,
         u"auth:invalidCallback"_s},
        {u"code="_s + QString(42, u'A') + u"%2F&state={state}&iss={iss}"_s,
         u"auth:invalidCallback"_s},
        {u"code="_s + QString(43, u'A') + u"%0A&state={state}&iss={iss}"_s,
         u"auth:invalidCallback"_s},
        {u"state={state}&iss={iss}"_s, u"auth:invalidCallback"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // The attempt is const and shared by the rows, so no row can affect the next. The row with
        // 43 letters and %0A matters for patterns: a bare $ also matches before a final newline
        // and would let it through.
        EXPECT_EQ(outcome([&] { attempt.callback(callbackWith(attempt, c.query), t0); }), c.result);
    }
    const SiteOAuthGrant grant =
        attempt.callback(callbackWith(attempt, code + u"&state={state}&iss={iss}"_s), t0);
    // The grant joins what came back, the code, with what the attempt kept, the verifier and the
    // redirect.
    EXPECT_EQ(grant, (SiteOAuthGrant{goodCode, attempt.verifier, redirect}));
}

TEST(SiteSignInAttempt, CallbackMustComeBackInTimeToTheSameAddress)
{
    const SiteSignInAttempt attempt(site, redirect, t0);
    const QUrl good = callbackWith(attempt, u"code="_s + goodCode + u"&state={state}&iss={iss}"_s);
    EXPECT_EQ(outcome([&] { attempt.callback(good, t0.addSecs(599)); }), u"ok"_s);
    // The end of the lifetime is exclusive: 599 seconds after the start still passes, while 600,
    // which is expiresAt itself, does not.
    EXPECT_EQ(outcome([&] { attempt.callback(good, t0.addSecs(600)); }), u"auth:invalidCallback"_s);
    // Each address differs from the redirect in one of port, scheme or host. Path, query, state
    // and issuer stay good, so only the comparison of addresses can refuse it.
    for (const QString &part :
         {u"http://127.0.0.1:49153"_s, u"https://127.0.0.1:49152"_s, u"http://localhost:49152"_s}) {
        QUrl moved = good;
        const QUrl other(part);
        moved.setScheme(other.scheme());
        moved.setHost(other.host());
        moved.setPort(other.port());
        EXPECT_EQ(outcome([&] { attempt.callback(moved, t0); }), u"auth:invalidCallback"_s)
            << part.toStdString();
    }
    QUrl withFragment = good;
    withFragment.setFragment(u"x"_s);
    EXPECT_EQ(outcome([&] { attempt.callback(withFragment, t0); }), u"auth:invalidCallback"_s);
    QUrl noQuery = good;
    // A null string removes the query together with its question mark, where an empty one would
    // leave the mark.
    noQuery.setQuery(QString());
    EXPECT_EQ(outcome([&] { attempt.callback(noQuery, t0); }), u"auth:invalidCallback"_s);
}

TEST(SiteOAuthConfiguration, IssuerSettingIsUsedOnlyWhenItIsAnHttpsOrigin)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
    // Nothing is stored yet, so the built-in configuration is used. The next line holds that
    // configuration to the same rule as a stored issuer.
    EXPECT_EQ(SiteOAuthConfiguration::fromSettings(settings), SiteOAuthConfiguration::production());
    EXPECT_TRUE(SiteOAuthConfiguration::isIssuer(SiteOAuthConfiguration::production().issuer));
    // A usable value is a bare https origin, with or without a port. Even a single trailing slash
    // is refused rather than trimmed.
    const struct
    {
        QString value;
        bool used;
    } cases[] = {
        {u"https://127.0.0.1:8443"_s, true},
        {u"https://site.example.test"_s, true},
        {u"http://site.example.test"_s, false},
        {u"https://site.example.test/"_s, false},
        {u"https://site.example.test/lumetra"_s, false},
        {u"https://u:p@site.example.test"_s, false},
        {u"https://site.example.test?x=1"_s, false},
        {u"site.example.test"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        settings.setValue(QString::fromLatin1(SiteOAuthConfiguration::issuerSettingKey), c.value);
        const SiteOAuthConfiguration configuration = SiteOAuthConfiguration::fromSettings(settings);
        EXPECT_EQ(configuration.issuer == QUrl(c.value), c.used);
        // A refused value must leave the whole configuration as built in, not just its issuer.
        // This works as a test only while no row holds the production issuer.
        EXPECT_EQ(configuration == SiteOAuthConfiguration::production(), !c.used);
    }
    EXPECT_EQ(site.endpoint(u"api/v1"_s).toString(), u"https://site.example.test/api/v1"_s);
}

// A reply that passes the checks when the lifetimes and scope do; tests change one field at a time
// from here.
SiteOAuthTokenResponse reply(double expires, double refreshExpires,
                             QString scope = u"designs:read designs:write"_s)
{
    return SiteOAuthTokenResponse{u"lat_"_s + goodCode, u"lrt_"_s + goodCode, u"Bearer"_s, expires,
                                  refreshExpires,       std::move(scope)};
}

TEST(SiteOAuthTokens, ReplyBecomesATokenSetOnlyWithinTheLimits)
{
    // Lifetimes arrive as doubles, so values that no count of seconds can have, such as infinity
    // or 900.5, must be refused explicitly.
    const double inf = std::numeric_limits<double>::infinity();
    // The refresh lifetime may reach 2,592,000 seconds, which is 30 days, and not one more. Scopes
    // are compared as a set: reversed order and a double space pass, while a missing or an
    // additional scope does not.
    const struct
    {
        SiteOAuthTokenResponse reply;
        QString result;
    } cases[] = {
        {reply(900, 2'592'000), u"ok"_s},
        {reply(0, 600), u"auth:invalidResponse"_s},
        {reply(-1, 600), u"auth:invalidResponse"_s},
        {reply(900.5, 2'592'000), u"auth:invalidResponse"_s},
        {reply(inf, 600), u"auth:invalidResponse"_s},
        {reply(300, 2'592'001), u"auth:invalidResponse"_s},
        {reply(300, 0), u"auth:invalidResponse"_s},
        {reply(300, 600, u"designs:write  designs:read"_s), u"ok"_s},
        {reply(300, 600, u"designs:read"_s), u"auth:invalidResponse"_s},
        {reply(300, 600, u"designs:read designs:write admin"_s), u"auth:invalidResponse"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result.toStdString() + " " + c.reply.scope.toStdString());
        EXPECT_EQ(outcome([&] { c.reply.tokens(t0); }), c.result);
    }
    // The token type is compared without regard to case. The lifetimes are reversed on purpose:
    // access asks for 900 seconds but refresh ends after 600, so access is cut to 600 and never
    // outlives it.
    SiteOAuthTokenResponse capitalised = reply(900, 600);
    capitalised.token_type = u"BEARER"_s;
    const SiteOAuthTokens tokens = capitalised.tokens(t0);
    EXPECT_EQ(tokens.accessExpiresAt, t0.addSecs(600));
    EXPECT_EQ(tokens.refreshExpiresAt, t0.addSecs(600));
    EXPECT_EQ(tokens.scopes, SiteOAuthConfiguration::scopes());

    const QString access43 = u"lat_"_s + goodCode;
    const QString refresh43 = u"lrt_"_s + goodCode;
    // In turn: a refresh token in the access place, the reverse, one character too many, and a
    // last character outside the alphabet at the right length of 47.
    const std::pair<QString, QString> misshapen[] = {
        {refresh43, refresh43},
        {access43, access43},
        {access43 + u"A"_s, refresh43},
        {access43, refresh43.left(46) + u"="_s},
    };
    for (const auto &[access, refresh] : misshapen) {
        SiteOAuthTokenResponse shaped = reply(900, 600);
        shaped.access_token = access;
        shaped.refresh_token = refresh;
        EXPECT_EQ(outcome([&] { shaped.tokens(t0); }), u"auth:invalidResponse"_s);
    }
    SiteOAuthTokenResponse mac = reply(900, 600);
    mac.token_type = u"mac"_s;
    EXPECT_EQ(outcome([&] { mac.tokens(t0); }), u"auth:invalidResponse"_s);
}

TEST(SiteOAuthTokens, TokenEndpointReplyNeedsItsSixKeysOfTheirTypes)
{
    // The one-letter values would fail the later checks of tokens(). That they decode shows that
    // decode() looks only at presence and type, and that an unknown key is harmless.
    const JSONObject good = JSONValue::parse(R"({"access_token":"a","refresh_token":"r",
        "token_type":"bearer","expires_in":900,"refresh_expires_in":600,"scope":"s","extra":1})")
                                .toObject();
    EXPECT_EQ(outcome([&] { SiteOAuthTokenResponse::decode(JSONValue(good).toJson()); }), u"ok"_s);
    for (const QString &key : good.keys()) {
        if (key == u"extra"_s)
            continue;
        SCOPED_TRACE(key.toStdString());
        JSONObject missing = good;
        missing.remove(key);
        EXPECT_EQ(outcome([&] { SiteOAuthTokenResponse::decode(JSONValue(missing).toJson()); }),
                  u"auth:invalidResponse"_s);
        JSONObject wrong = good;
        // Each key gets the other type: the two lifetimes become text and the texts become a
        // number. Even "900" is not converted.
        wrong.insert(key, key.endsWith(u"_in"_s) ? JSONValue(u"900"_s) : JSONValue(1));
        EXPECT_EQ(outcome([&] { SiteOAuthTokenResponse::decode(JSONValue(wrong).toJson()); }),
                  u"auth:invalidResponse"_s);
    }
    EXPECT_EQ(outcome([&] { SiteOAuthTokenResponse::decode("<html>"); }),
              u"auth:invalidResponse"_s);
}

TEST(SiteOAuthTokens, StoredFormCountsSecondsFrom2001)
{
    // The reply is received 890.5 seconds before 2001 begins (10 minus 900.5). Adding 300 and 600
    // gives the -590.5 and -290.5 below, which proves both the sign and the half second.
    SiteOAuthTokens tokens = reply(300, 600).tokens(
        QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10), Qt::UTC).addMSecs(-900'500));
    const JSONObject stored = tokens.toJSON().toObject();
    EXPECT_EQ(stored.value(u"accessExpiresAt"_s), JSONValue(-590.5));
    EXPECT_EQ(stored.value(u"refreshExpiresAt"_s), JSONValue(-290.5));
    EXPECT_EQ(stored.value(u"scopes"_s),
              JSONValue(JSONArray{u"designs:read"_s, u"designs:write"_s}));
    EXPECT_EQ(SiteOAuthTokens::fromJSON(stored), tokens);
    EXPECT_TRUE(SiteOAuthTokens::fromJSON(stored).validFormat());
    for (const QString &key : stored.keys()) {
        JSONObject missing = stored;
        missing.remove(key);
        EXPECT_EQ(outcome([&] { SiteOAuthTokens::fromJSON(missing); }), u"auth:invalidResponse"_s)
            << key.toStdString();
    }
    // The set is changed after it was made, as a damaged store might present it; validFormat()
    // answers with false instead of throwing.
    tokens.scopes.insert(u"admin"_s);
    EXPECT_FALSE(tokens.validFormat());
}

} // namespace
