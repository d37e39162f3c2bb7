/*
 * Checks the parts of the ChatGPT sign-in that need neither a network nor a browser: random values
 * and form bodies, the PKCE challenge, the authorization URL and the checks on the callback. The
 * sign-in tests start from one fixed attempt whose state, nonce, verifier, redirect address and
 * expiry are known, so each expected value can be written out. An attempt without a client
 * identifier stands for a new registration, one with it for a saved client. Time is passed in as
 * an argument, which makes expiry testable to the millisecond.
 */
#include "ai/accounts/ChatGPTSignInAttempt.h"

#include "ai/accounts/ChatGPTProtocol.h"
#include "model/UserError.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

const QDateTime created = QDateTime::fromSecsSinceEpoch(1'800'000'000);

// The verifier is the one from the worked example of RFC 7636, so the challenge expected in the
// URL test is the published one.
ChatGPTSignInAttempt attempt(std::optional<QString> clientID = std::nullopt)
{
    return ChatGPTSignInAttempt{u"st-1"_s,
                                u"no-1"_s,
                                u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s,
                                QUrl(u"http://127.0.0.1:50123/auth/callback"_s),
                                u"urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e"_s,
                                std::move(clientID),
                                created.addSecs(ChatGPTSignInAttempt::lifetimeSeconds)};
}

// Keeps the order and any repeats, so comparing the list also catches a parameter that is out of
// place, doubled or unexpected.
QStringList names(const QUrl &url)
{
    QStringList result;
    for (const auto &item : QUrlQuery(url).queryItems())
        result.append(item.first);
    return result;
}

// Gives "code client" on success and the error message on refusal, so one table can hold both
// kinds of case.
QString outcome(const ChatGPTSignInAttempt &a, const QString &url,
                const QDateTime &now = created.addSecs(5))
{
    try {
        const auto [code, client] = a.callback(QUrl(url), now);
        return code + u' ' + client;
    } catch (const UserError &error) {
        return error.message();
    }
}

} // namespace

TEST(ChatGPTProtocol, RandomValuesAndForms)
{
    // 32 bytes make 43 characters in unpadded base64url: 256 bits at 6 per character, rounded up.
    const QRegularExpression urlSafe(u"^[A-Za-z0-9_-]{43}$"_s);
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString value = ChatGPTProtocol::randomValue();
        EXPECT_TRUE(urlSafe.match(value).hasMatch()) << value.toStdString();
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 200);

    EXPECT_EQ(ChatGPTProtocol::form({}), QByteArray());
    // The pairs go in as z, code, a and come out sorted by name. A space becomes %20 and not "+",
    // a real plus becomes %2B, and "é" is written as its two UTF-8 bytes.
    const QByteArray body =
        ChatGPTProtocol::form({{u"z"_s, u"a b"_s}, {u"code"_s, u"x+y=z&w"_s}, {u"a"_s, u"é"_s}});
    EXPECT_EQ(body, "a=%C3%A9&code=x%2By%3Dz%26w&z=a%20b");
    // A standard form decoder reads the same values back.
    const QUrlQuery decoded(QString::fromLatin1(body));
    // FullyDecoded is needed because the default form of QUrlQuery may leave reserved characters
    // percent-encoded.
    EXPECT_EQ(decoded.queryItemValue(u"code"_s, QUrl::FullyDecoded), u"x+y=z&w"_s);
    EXPECT_EQ(decoded.queryItemValue(u"a"_s, QUrl::FullyDecoded), u"é"_s);
}

// The challenge is the SHA-256 digest of the verifier in unpadded base64url. The "é" case pins the
// hashing to the UTF-8 bytes, C3 A9, and not to another encoding of the string.
TEST(ChatGPTSignInAttempt, PkceChallenge)
{
    struct Case
    {
        QString verifier;
        QString challenge;
    };
    // The first pair is the worked example of RFC 7636, appendix B.
    const Case cases[] = {
        {u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s,
         u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s},
        {u""_s, u"47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU"_s},
        {u"é"_s, ChatGPTProtocol::base64url(
                     QCryptographicHash::hash("\xc3\xa9", QCryptographicHash::Sha256))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.verifier.toStdString());
        ChatGPTSignInAttempt a = attempt();
        a.verifier = c.verifier;
        EXPECT_EQ(a.challenge(), c.challenge);
        EXPECT_EQ(a.challenge().size(), 43);
    }
}

TEST(ChatGPTSignInAttempt, AuthorizationURLParameters)
{
    // The endpoint brings a query and a fragment of its own. No expected list contains "old", so
    // the query must be replaced and not extended.
    const QUrl endpoint(u"https://auth.example.test/oauth/authorize?old=1#top"_s);
    struct Case
    {
        const char *what;
        std::optional<QString> clientID;
        std::optional<QString> hint;
        bool reconsent;
        QStringList names;
    };
    // The expected lists are alphabetical, with the optional names slotted in between:
    // agent_name_hint only for a new registration, id_token_hint only for a saved client with a
    // hint, prompt only when consent is asked again.
    const QStringList common{u"code_challenge"_s, u"code_challenge_method"_s,
                             u"ext_agent_host_id"_s};
    const QStringList tail{u"redirect_uri"_s, u"resource"_s, u"response_type"_s, u"scope"_s,
                           u"state"_s};
    const Case cases[] = {
        {"new registration ignores the hint", std::nullopt, u"hint"_s, false,
         QStringList{u"agent_name_hint"_s, u"client_id"_s} + common + QStringList{u"nonce"_s} +
             tail},
        {"saved client with hint", u"app-7"_s, u"hint"_s, false,
         QStringList{u"client_id"_s} + common + QStringList{u"id_token_hint"_s, u"nonce"_s} + tail},
        {"saved client without hint", u"app-7"_s, std::nullopt, false,
         QStringList{u"client_id"_s} + common + QStringList{u"nonce"_s} + tail},
        {"reconsent", u"app-7"_s, std::nullopt, true,
         QStringList{u"client_id"_s} + common + QStringList{u"nonce"_s, u"prompt"_s} + tail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QUrl url = attempt(c.clientID).authorizationURL(endpoint, c.hint, c.reconsent);
        EXPECT_EQ(names(url), c.names);
        const QUrlQuery query(url);
        // A new registration sends a placeholder as its client_id. The callback must bring back a
        // real identifier; the callback test checks that the placeholder itself is refused.
        EXPECT_EQ(query.queryItemValue(u"client_id"_s),
                  c.clientID.value_or(u"dynamic_agent_client"_s));
        EXPECT_EQ(url.path(), u"/oauth/authorize"_s);
    }
    const QUrl url = attempt().authorizationURL(endpoint, std::nullopt, false);
    // Looks at the encoded bytes because the decoded query would not show whether the spaces
    // between scopes went out as %20 or as "+".
    const QByteArray encoded = url.toEncoded();
    EXPECT_TRUE(encoded.contains("scope=openid%20profile%20email%20offline_access%20resource."
                                 "invoke%20chatgpt.tokens.use.direct"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded),
              u"http://127.0.0.1:50123/auth/callback"_s);
    EXPECT_EQ(query.queryItemValue(u"code_challenge"_s),
              u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
    EXPECT_EQ(query.queryItemValue(u"code_challenge_method"_s), u"S256"_s);
    EXPECT_EQ(query.queryItemValue(u"agent_name_hint"_s), u"Lumetra"_s);
    EXPECT_THROW(attempt().authorizationURL(QUrl(u"relative/path"_s), std::nullopt, false),
                 UserError);
}

// The expected message shows which check stopped the callback: first the address and expiry, then
// the state, then an error from the provider, and last the code and client.
TEST(ChatGPTSignInAttempt, CallbackChecksInOrder)
{
    const QString base = u"http://127.0.0.1:50123/auth/callback?"_s;
    const QString expired = u"Le retour de connexion est invalide ou a expiré. Recommencez."_s;
    const QString mismatch = u"Le retour ne correspond pas à cette connexion. Recommencez."_s;
    const QString refused = u"La connexion ChatGPT a été refusée ou annulée."_s;
    const QString unregistered = u"ChatGPT n’a pas confirmé l’inscription de cette application."_s;
    struct Case
    {
        const char *what;
        std::optional<QString> clientID;
        QString url;
        QString expected;
    };
    // Some rows hold two faults to fix the order. "no query" also lacks a state but reports the
    // address, and "error with wrong state" reports the state, so a forged error cannot end a
    // sign-in as refused. An empty error still counts as a refusal, even beside a valid code. The
    // client identifier may have up to 512 characters. An empty client_id does not fall back to
    // the saved "app-7", and a different one is refused.
    const Case cases[] = {
        {"new registration", std::nullopt, base + u"code=c1&state=st-1&client_id=app-9"_s,
         u"c1 app-9"_s},
        {"saved client", u"app-7"_s, base + u"code=c%2F1&state=st-1"_s, u"c/1 app-7"_s},
        {"localhost", std::nullopt,
         u"http://localhost:50123/auth/callback?code=c&state=st-1&client_id=a"_s, expired},
        {"other port", std::nullopt,
         u"http://127.0.0.1:50124/auth/callback?code=c&state=st-1&client_id=a"_s, expired},
        {"https", std::nullopt,
         u"https://127.0.0.1:50123/auth/callback?code=c&state=st-1&client_id=a"_s, expired},
        {"other path", std::nullopt,
         u"http://127.0.0.1:50123/auth/callback2?code=c&state=st-1&client_id=a"_s, expired},
        {"fragment", std::nullopt, base + u"code=c&state=st-1&client_id=a#x"_s, expired},
        {"no query", std::nullopt, u"http://127.0.0.1:50123/auth/callback"_s, expired},
        {"two states", std::nullopt, base + u"code=c&state=st-1&state=st-1&client_id=a"_s,
         mismatch},
        {"wrong state", std::nullopt, base + u"code=c&state=st-2&client_id=a"_s, mismatch},
        {"state without value", std::nullopt, base + u"code=c&state&client_id=a"_s, mismatch},
        {"error with wrong state", std::nullopt, base + u"error=access_denied&state=x"_s, mismatch},
        {"error with code", std::nullopt, base + u"error=&code=c&state=st-1&client_id=a"_s,
         refused},
        {"empty code", std::nullopt, base + u"code=&state=st-1&client_id=a"_s, unregistered},
        {"placeholder client", std::nullopt,
         base + u"code=c&state=st-1&client_id=dynamic_agent_client"_s, unregistered},
        {"client of 512", std::nullopt,
         base + u"code=c&state=st-1&client_id="_s + QString(512, u'k'),
         u"c "_s + QString(512, u'k')},
        {"client of 513", std::nullopt,
         base + u"code=c&state=st-1&client_id="_s + QString(513, u'k'), unregistered},
        {"no client anywhere", std::nullopt, base + u"code=c&state=st-1"_s, unregistered},
        {"empty client", u"app-7"_s, base + u"code=c&state=st-1&client_id="_s, unregistered},
        {"other client than the saved one", u"app-7"_s,
         base + u"code=c&state=st-1&client_id=app-8"_s, unregistered},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(attempt(c.clientID), c.url), c.expected);
    }
    const ChatGPTSignInAttempt a = attempt(u"app-7"_s);
    const QString good = base + u"code=c&state=st-1"_s;
    // The limit is exclusive: one millisecond before expiresAt the callback passes, at expiresAt
    // itself it is too late.
    EXPECT_EQ(outcome(a, good, a.expiresAt.addMSecs(-1)), u"c app-7"_s);
    EXPECT_EQ(outcome(a, good, a.expiresAt), expired);
}
