/*
 * Signs identity tokens with test RSA keys and checks which of them the verifier accepts. A token
 * is built from claims, a header and a key, then verified against a key set built separately, and
 * outcome reduces the answer to the subject or the error message. The refused cases start from one
 * valid token or its ingredients and change little, so a refusal can be traced to that change.
 * Issuer, client and clock are constants handed to the verifier, which lets time limits be tested
 * to the second. The last test checks the DER helpers byte by byte.
 */
#include "ai/accounts/ChatGPTIdentity.h"

#include "ai/accounts/ChatGPTProtocol.h"
#include "model/JSONValue.h"
#include "model/UserError.h"
#include "support/ai/accounts/SigningKey.h"

#include <functional>
#include <gtest/gtest.h>
using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Expected when a part cannot be decoded. A token with the wrong number of parts, or one that
// fails a check, gives the other message.
const QString invalidToken = u"La connexion a renvoyé un jeton invalide."_s;
const QString unverified =
    u"L’identité ChatGPT n’a pas pu être vérifiée. Recommencez la connexion."_s;
const QString issuer = u"https://auth.example.test"_s;
const QString client = u"client-1"_s;
// Claims are set relative to this fixed clock, so the results do not depend on the day of the run.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);

using test::Key;

// Built at first use and kept until the program ends, so signatures and key sets made in different
// tests come from the same key.
const Key &mainKey()
{
    static const Key key(2048);
    return key;
}
// Same size as the main key, so a token signed with it fails because of the key and not because of
// its length.
const Key &otherKey()
{
    static const Key key(2048);
    return key;
}

QByteArray jwksOf(std::vector<JSONValue> keys)
{
    return JSONValue(JSONObject{{u"keys"_s, JSONArray(std::move(keys))}}).toJson({false});
}

QString part(const JSONObject &object)
{
    return ChatGPTProtocol::base64url(JSONValue(object).toJson({false}));
}

// Verifies as it stands with the nonce n-1: issued exactly at now, expiring 3600 s later. The
// times are doubles because JSON numbers are; whole seconds of this size are exact in a double.
JSONObject claims()
{
    return JSONObject{{u"iss"_s, issuer},
                      {u"sub"_s, u"user-42"_s},
                      {u"aud"_s, client},
                      {u"exp"_s, double(now.toSecsSinceEpoch() + 3600)},
                      {u"iat"_s, double(now.toSecsSinceEpoch())},
                      {u"nonce"_s, u"n-1"_s},
                      {u"email"_s, u"prof@example.test"_s},
                      {u"name"_s, u"Camille"_s}};
}

// The signature covers the encoded header and payload joined by a dot, exactly as they are sent.
// Header and signer are independent, so a case can announce k1 and sign with another key, or
// announce another algorithm over an unchanged kind of signature.
QString token(const JSONObject &payload,
              const JSONObject &header = {{u"alg"_s, u"RS256"_s}, {u"kid"_s, u"k1"_s}},
              const Key &signer = mainKey())
{
    const QString input = part(header) + u'.' + part(payload);
    return input + u'.' + ChatGPTProtocol::base64url(signer.sign(input.toUtf8()));
}

QString outcome(const QString &jwt, const QByteArray &jwks,
                const std::optional<QString> &nonce = u"n-1"_s)
{
    try {
        const ChatGPTIdentity identity =
            ChatGPTIdentity::verify(jwt, jwks, issuer, client, nonce, now);
        return u"ok "_s + identity.subject;
    } catch (const UserError &error) {
        return error.message();
    }
}

// Takes the object by value, so calls can be nested and the caller's object stays as it was.
JSONObject with(JSONObject object, const QString &key, JSONValue value)
{
    object.insert(key, std::move(value));
    return object;
}

JSONObject without(JSONObject object, const QString &key)
{
    object.remove(key);
    return object;
}

} // namespace

TEST(ChatGPTIdentity, ReturnsTheAssertedIdentity)
{
    const QByteArray jwks = jwksOf({mainKey().jwk(u"k1"_s)});
    const ChatGPTIdentity identity =
        ChatGPTIdentity::verify(token(claims()), jwks, issuer, client, u"n-1"_s, now);
    EXPECT_EQ(identity, (ChatGPTIdentity{u"user-42"_s, u"prof@example.test"_s, u"Camille"_s}));

    // Email and name are optional and come back as nullopt. This token still carries a nonce,
    // which is not compared because none is passed.
    const ChatGPTIdentity bare =
        ChatGPTIdentity::verify(token(without(without(claims(), u"email"_s), u"name"_s)), jwks,
                                issuer, client, std::nullopt, now);
    EXPECT_EQ(bare, (ChatGPTIdentity{u"user-42"_s, std::nullopt, std::nullopt}));
}

TEST(ChatGPTIdentity, TamperedTokensAreRefused)
{
    const QByteArray jwks = jwksOf({mainKey().jwk(u"k1"_s)});
    const double t = double(now.toSecsSinceEpoch());
    const QString good = token(claims());
    // Kept apart so that cases can recombine them: the swapped payload travels with the signature
    // made for user-42, which no longer matches.
    const QStringList goodParts = good.split(u'.');
    struct Case
    {
        const char *what;
        QString jwt;
        QByteArray jwks;
        QString expected;
    };
    // Sent with an empty third part. The token names a known key but has no signature, and the
    // algorithm it announces must not switch the check off.
    const JSONObject noneHeader{{u"alg"_s, u"none"_s}, {u"kid"_s, u"k1"_s}};
    // exp must lie after now, so t itself is refused. nbf may be 30 s ahead but not 31; iat passes
    // at 59 s and fails at 61. A list of audiences needs an azp naming the client. The issuer is
    // compared exactly, so a trailing slash fails. A key without use and alg is accepted, one
    // marked enc is not. When two keys share a kid only the first is tried, so the right key in
    // second place does not help.
    const Case cases[] = {
        {"valid", good, jwks, u"ok user-42"_s},
        {"wrong key", token(claims(), {{u"alg"_s, u"RS256"_s}, {u"kid"_s, u"k1"_s}}, otherKey()),
         jwks, unverified},
        {"wrong kid", token(claims(), {{u"alg"_s, u"RS256"_s}, {u"kid"_s, u"k2"_s}}), jwks,
         unverified},
        {"alg none", part(noneHeader) + u'.' + goodParts[1] + u'.', jwks, unverified},
        {"alg HS256", token(claims(), {{u"alg"_s, u"HS256"_s}, {u"kid"_s, u"k1"_s}}), jwks,
         unverified},
        {"payload swapped",
         goodParts[0] + u'.' + part(with(claims(), u"sub"_s, u"admin"_s)) + u'.' + goodParts[2],
         jwks, unverified},
        {"expired", token(with(claims(), u"exp"_s, t - 1)), jwks, unverified},
        {"exp equal to now", token(with(claims(), u"exp"_s, t)), jwks, unverified},
        {"exp missing", token(without(claims(), u"exp"_s)), jwks, unverified},
        {"iat 59 s ahead", token(with(claims(), u"iat"_s, t + 59)), jwks, u"ok user-42"_s},
        {"iat 61 s ahead", token(with(claims(), u"iat"_s, t + 61)), jwks, unverified},
        {"nbf 30 s ahead", token(with(claims(), u"nbf"_s, t + 30)), jwks, u"ok user-42"_s},
        {"nbf 31 s ahead", token(with(claims(), u"nbf"_s, t + 31)), jwks, unverified},
        {"wrong audience", token(with(claims(), u"aud"_s, u"other"_s)), jwks, unverified},
        {"audience list without azp",
         token(with(claims(), u"aud"_s, JSONArray{client, u"other"_s})), jwks, unverified},
        {"audience list with azp",
         token(with(with(claims(), u"aud"_s, JSONArray{client, u"other"_s}), u"azp"_s, client)),
         jwks, u"ok user-42"_s},
        {"wrong issuer", token(with(claims(), u"iss"_s, QString(issuer + u'/'))), jwks, unverified},
        {"empty subject", token(with(claims(), u"sub"_s, u""_s)), jwks, unverified},
        {"wrong nonce", token(with(claims(), u"nonce"_s, u"n-2"_s)), jwks, unverified},
        {"two parts", goodParts[0] + u'.' + goodParts[1], jwks, unverified},
        {"four parts", good + u'.', jwks, unverified},
        {"too long", QString(ChatGPTIdentity::maxTokenBytes + 1, u'a'), jwks, unverified},
        {"bad character", goodParts[0] + u'.' + goodParts[1] + u".ab*d", jwks, invalidToken},
        {"key without use and alg", good,
         jwksOf({without(without(mainKey().jwk(u"k1"_s), u"use"_s), u"alg"_s)}), u"ok user-42"_s},
        {"key for encryption", good, jwksOf({with(mainKey().jwk(u"k1"_s), u"use"_s, u"enc"_s)}),
         unverified},
        {"first key of a shared kid only", good,
         jwksOf({otherKey().jwk(u"k1"_s), mainKey().jwk(u"k1"_s)}), unverified},
        {"no keys", good, jwksOf({}), unverified},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(c.jwt, c.jwks), c.expected);
    }
    // A refresh passes no nonce, so the claim is not looked at.
    EXPECT_EQ(outcome(token(without(claims(), u"nonce"_s)), jwks, std::nullopt), u"ok user-42"_s);
}

TEST(ChatGPTIdentity, ShortModulusIsRefused)
{
    const Key small(2040);
    // Stops the test if the key has another size, since the refusal below would then say nothing
    // about length. 2040 bits are 255 bytes, one short of a 2048-bit modulus.
    ASSERT_EQ(small.n.size(), 255);
    // The signature is genuine and the kid matches the published key, which leaves the modulus
    // size as the reason to refuse.
    const QString jwt = token(claims(), {{u"alg"_s, u"RS256"_s}, {u"kid"_s, u"s"_s}}, small);
    EXPECT_EQ(outcome(jwt, jwksOf({small.jwk(u"s"_s)})), unverified);
}

TEST(ChatGPTIdentity, PaddedAndStandardBase64PartsDecode)
{
    const QByteArray jwks = jwksOf({mainKey().jwk(u"k1"_s)});
    QStringList parts = token(claims()).split(u'.');
    // Only the signature is rewritten. The first two parts are the signed input, and changing
    // their characters would invalidate it.
    QString signature = parts[2];
    signature.replace(u'-', u'+').replace(u'_', u'/');
    // The 256 signature bytes take 342 characters without padding; 342 % 4 is 2, so two equals
    // signs bring it to 344.
    while (signature.size() % 4)
        signature += u'=';
    EXPECT_EQ(outcome(parts[0] + u'.' + parts[1] + u'.' + signature, jwks), u"ok user-42"_s);
}

TEST(ChatGPTIdentity, DerBuildingBlocks)
{
    struct LengthCase
    {
        qsizetype count;
        QByteArray bytes;
    };
    // Up to 127 the length is its own single byte. Beyond that, the first byte is 0x80 plus the
    // number of big-endian bytes that follow: 256 gives 82 01 00 and 65536 gives 83 01 00 00.
    // Expected values containing a zero byte are built with an explicit size, because a plain
    // literal would end at that zero.
    const LengthCase lengths[] = {
        {0, QByteArray(1, '\0')},
        {127, "\x7f"},
        {128, "\x81\x80"},
        {255, "\x81\xff"},
        {256, QByteArray("\x82\x01\x00", 3)},
        {257, "\x82\x01\x01"},
        {65536, QByteArray("\x83\x01\x00\x00", 4)},
    };
    for (const LengthCase &c : lengths) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(ChatGPTIdentity::length(c.count), c.bytes);
    }

    struct IntegerCase
    {
        QByteArray value;
        QByteArray der;
    };
    // Leading zeros are dropped, then one is put back if the top bit is set, since DER integers
    // are signed and 80 alone would read as negative. Empty and all-zero values both become a
    // single zero byte, as an integer needs at least one content byte.
    const IntegerCase integers[] = {
        {QByteArray("\x01\x00\x01", 3), QByteArray("\x02\x03\x01\x00\x01", 5)},
        {QByteArray("\x00\x00\x01\x00\x01", 5), QByteArray("\x02\x03\x01\x00\x01", 5)},
        {"\x80", QByteArray("\x02\x02\x00\x80", 4)},
        {QByteArray("\x00\xff", 2), QByteArray("\x02\x02\x00\xff", 4)},
        {QByteArray(), QByteArray("\x02\x01\x00", 3)},
        {QByteArray(3, '\0'), QByteArray("\x02\x01\x00", 3)},
    };
    for (const IntegerCase &c : integers) {
        SCOPED_TRACE(c.value.toHex().constData());
        EXPECT_EQ(ChatGPTIdentity::integer(c.value), c.der);
    }

    // 0x90 has its top bit set, so the 256 bytes gain a leading zero. The content is then 257
    // bytes, 0x0101, which gives the length 82 01 01 followed by 00.
    const QByteArray modulus(256, '\x90');
    const QByteArray der = ChatGPTIdentity::integer(modulus);
    EXPECT_EQ(der.left(5), QByteArray("\x02\x82\x01\x01\x00", 5));
    EXPECT_EQ(ChatGPTIdentity::sequence(QByteArray(257, 'x')).left(4), "\x30\x82\x01\x01");
}
