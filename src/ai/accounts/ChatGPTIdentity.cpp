/*
 * Verifies an OpenID Connect ID token and returns the identity it asserts. verify() decodes the
 * header, picks the key named by its kid from the JWKS, rebuilds that key as DER and checks the
 * signature; only then does it parse the payload and test the claims. The DER helpers produce the
 * bytes that OpenSSL reads back in verifySignature(). A failed check throws, so no partly checked
 * identity is returned.
 */
#include "ai/accounts/ChatGPTIdentity.h"

#include "model/JSONValue.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <cmath>
#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

[[noreturn]] void refuse()
{
    throw ScenarioError::invalid(
        L10n::tr(u"L’identité ChatGPT n’a pas pu être vérifiée. Recommencez la connexion."_s));
}

void require(bool condition)
{
    if (!condition)
        refuse();
}

// JWTs use the URL alphabet without padding, so both are converted back first: "TWE" becomes
// "TWE=" and decodes to "Ma". An illegal character aborts the decoding instead of being skipped.
QByteArray base64url(const QString &part)
{
    QByteArray text = part.toUtf8();
    text.replace('-', '+').replace('_', '/');
    while (text.size() % 4 != 0)
        text.append('=');
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw ScenarioError::invalid(L10n::tr(u"La connexion a renvoyé un jeton invalide."_s));
    return *decoded;
}

const JSONValue *member(const JSONObject &object, const QString &key) { return object.find(key); }

// Null covers both a missing member and one of another type, so callers need a single test.
const QString *stringMember(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value ? value->string() : nullptr;
}

std::optional<double> numberMember(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value ? value->number() : std::nullopt;
}

// These deleters free the OpenSSL objects on every way out, including when require() throws
// midway.
struct PKeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

// A signature that does not match gives false, while a key or context that cannot be set up
// throws. RSA keys default to PKCS #1 v1.5 padding, which together with SHA-256 is RS256.
bool verifySignature(const QByteArray &der, const QByteArray &input, const QByteArray &signature)
{
    // d2i_PublicKey moves the pointer it is given, so it gets a separate cursor.
    const auto *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    std::unique_ptr<EVP_PKEY, PKeyFree> key(
        d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, long(der.size())));
    require(key != nullptr);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    require(ctx != nullptr);
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        refuse();
    // Compared with 1 because errors may come back as negative values, which would count as true.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(input.data()),
                            size_t(input.size())) == 1;
}

} // namespace

// Below 128 the length is a single byte. Above, the first byte is 0x80 plus the number of length
// bytes, which follow high byte first: 270 gives 82 01 0E. The count must not be negative.
QByteArray ChatGPTIdentity::length(qsizetype count)
{
    if (count < 128)
        return QByteArray(1, char(count));
    QByteArray bytes;
    for (quint64 n = quint64(count); n > 0; n >>= 8)
        bytes.prepend(char(n & 0xFF));
    return char(0x80 + bytes.size()) + bytes;
}

// DER wants the shortest form, so leading zeros go, though zero itself keeps one byte. DER
// integers are signed, so a zero byte is put before a set top bit: 80 becomes 02 02 00 80.
QByteArray ChatGPTIdentity::integer(const QByteArray &unsignedBigEndian)
{
    qsizetype start = 0;
    while (start < unsignedBigEndian.size() && unsignedBigEndian[start] == '\0')
        ++start;
    QByteArray content = unsignedBigEndian.mid(start);
    if (content.isEmpty())
        content = QByteArray(1, '\0');
    if (quint8(content[0]) & 0x80)
        content.prepend('\0');
    return '\x02' + length(content.size()) + content;
}

QByteArray ChatGPTIdentity::sequence(const QByteArray &content)
{
    return '\x30' + length(content.size()) + content;
}

ChatGPTIdentity ChatGPTIdentity::verify(const QString &token, const QByteArray &jwks,
                                        const QString &issuer, const QString &clientID,
                                        const std::optional<QString> &nonce, const QDateTime &now)
{
    require(token.toUtf8().size() <= maxTokenBytes);
    const QStringList parts = token.split(u'.');
    // Header, payload and signature. split() keeps empty parts, so a trailing dot makes four and
    // is refused.
    require(parts.size() == 3);

    const JSONValue header = JSONValue::parse(base64url(parts[0]));
    require(header.isObject());
    const JSONObject *head = header.object();
    const QString *alg = stringMember(*head, u"alg"_s);
    // Fixed here so that the token cannot choose how it is checked; "none" and "HS256" are
    // refused.
    require(alg && *alg == u"RS256"_s);
    const QString *kid = stringMember(*head, u"kid"_s);
    require(kid != nullptr);

    const JSONValue set = JSONValue::parse(jwks);
    require(set.isObject());
    const JSONValue *keys = member(*set.object(), u"keys"_s);
    require(keys && keys->isArray() && !keys->array()->isEmpty());
    const JSONObject *key = nullptr;
    for (const JSONValue &candidate : *keys->array()) {
        require(candidate.isObject());
        const QString *candidateKid = stringMember(*candidate.object(), u"kid"_s);
        // The first match wins, but the loop runs on, so a later entry that is not an object still
        // refuses the set.
        if (!key && candidateKid && *candidateKid == *kid)
            key = candidate.object();
    }
    require(key != nullptr);
    const QString *kty = stringMember(*key, u"kty"_s);
    require(kty && *kty == u"RSA"_s);
    // "use" and "alg" are optional in a JWK, but must fit when present.
    if (const JSONValue *use = member(*key, u"use"_s))
        require(use->string() && *use->string() == u"sig"_s);
    if (const JSONValue *keyAlg = member(*key, u"alg"_s))
        require(keyAlg->string() && *keyAlg->string() == u"RS256"_s);
    const QString *n = stringMember(*key, u"n"_s);
    const QString *e = stringMember(*key, u"e"_s);
    require(n && e);
    const QByteArray modulus = base64url(*n);
    require(modulus.size() >= minModulusBytes);
    const QByteArray exponent = base64url(*e);
    // For a 256-byte modulus with its top bit set and exponent 01 00 01, the integers take 261 and
    // 5 bytes, so the sequence starts 30 82 01 0A.
    const QByteArray der = sequence(integer(modulus) + integer(exponent));

    // The signature covers the encoded text as received; encoding the decoded JSON again could
    // give other bytes.
    const QByteArray input = (parts[0] + u'.' + parts[1]).toUtf8();
    const QByteArray signature = base64url(parts[2]);
    require(verifySignature(der, input, signature));

    const JSONValue payloadValue = JSONValue::parse(base64url(parts[1]));
    require(payloadValue.isObject());
    const JSONObject &payload = *payloadValue.object();
    const QString *iss = stringMember(payload, u"iss"_s);
    require(iss && *iss == issuer);
    const QString *sub = stringMember(payload, u"sub"_s);
    require(sub && !sub->isEmpty());
    const double seconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    const std::optional<double> exp = numberMember(payload, u"exp"_s);
    // Strictly later than now: a token expiring at this very instant is refused.
    require(exp && std::isfinite(*exp) && *exp > seconds);
    // A missing "iat" or "nbf" counts as 0 and passes. At second 1000, an "iat" of 1060 passes and
    // 1061 does not.
    require(numberMember(payload, u"iat"_s).value_or(0) <= seconds + 60);
    require(numberMember(payload, u"nbf"_s).value_or(0) <= seconds + 30);

    QStringList audience;
    if (const JSONValue *aud = member(payload, u"aud"_s)) {
        if (aud->string()) {
            audience = {*aud->string()};
        } else if (aud->array()) {
            for (const JSONValue &entry : *aud->array()) {
                if (!entry.string()) {
                    // One entry that is not a string empties the list, so the audience check below
                    // fails.
                    audience.clear();
                    break;
                }
                audience.append(*entry.string());
            }
        }
    }
    require(audience.contains(clientID));
    // With several audiences, "azp" must name this client as the party the token was issued to.
    if (audience.size() > 1) {
        const QString *azp = stringMember(payload, u"azp"_s);
        require(azp && *azp == clientID);
    }
    // Without an expected nonce, a nonce in the token is not looked at.
    if (nonce) {
        const QString *claimed = stringMember(payload, u"nonce"_s);
        require(claimed && *claimed == *nonce);
    }

    ChatGPTIdentity identity;
    identity.subject = *sub;
    // Optional claims: when missing or not a string, the field stays unset.
    if (const QString *email = stringMember(payload, u"email"_s))
        identity.email = *email;
    if (const QString *name = stringMember(payload, u"name"_s))
        identity.name = *name;
    return identity;
}

} // namespace lumetra
