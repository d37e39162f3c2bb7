/*
 * Makes RS256 tokens together with the public JWK that verifies them. A Key holds the RSA pair
 * plus its modulus and exponent as raw bytes; signedToken signs with the private half through
 * sign, and jwk publishes the other half. A verifier pairs the two by kid, so a matching token and
 * JWK need the same one.
 */
#pragma once

#include "ai/accounts/ChatGPTProtocol.h"
#include "model/JSONValue.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace lumetra::test {

using namespace Qt::StringLiterals;

// A real RSA key pair made once, so the signatures are OpenSSL's own.
struct Key
{
    EVP_PKEY *pkey = nullptr;
    QByteArray n, e;

    explicit Key(int bits)
    {
        pkey = EVP_RSA_gen(unsigned(bits));
        // Starting from null makes OpenSSL allocate both numbers, which is why they are freed
        // below.
        BIGNUM *bn = nullptr, *be = nullptr;
        EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_N, &bn);
        EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_E, &be);
        // BN_num_bytes gives the shortest length, so no leading zero byte enters the JWK: a
        // 2048-bit modulus takes 256 bytes, the exponent 65537 takes 3.
        n.resize(BN_num_bytes(bn));
        e.resize(BN_num_bytes(be));
        BN_bn2bin(bn, reinterpret_cast<unsigned char *>(n.data()));
        BN_bn2bin(be, reinterpret_cast<unsigned char *>(e.data()));
        BN_free(bn);
        BN_free(be);
    }
    // The destructor frees pkey, so a copy would free it twice.
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    ~Key() { EVP_PKEY_free(pkey); }

    QByteArray sign(const QByteArray &input) const
    {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, pkey);
        size_t size = 0;
        // With a null buffer this call reports the room needed; the second one signs and sets the
        // real length.
        EVP_DigestSign(ctx, nullptr, &size, reinterpret_cast<const unsigned char *>(input.data()),
                       size_t(input.size()));
        QByteArray signature(qsizetype(size), '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(input.data()), size_t(input.size()));
        EVP_MD_CTX_free(ctx);
        return signature.left(qsizetype(size));
    }

    JSONObject jwk(const QString &kid) const
    {
        return JSONObject{{u"kid"_s, kid},
                          {u"kty"_s, u"RSA"_s},
                          {u"use"_s, u"sig"_s},
                          {u"alg"_s, u"RS256"_s},
                          {u"n"_s, ChatGPTProtocol::base64url(n)},
                          {u"e"_s, ChatGPTProtocol::base64url(e)}};
    }
};

// A compact RS256 JWT of the given claims, signed with the key.
inline QString signedToken(const Key &key, const QString &kid, const JSONObject &claims)
{
    const QString header = ChatGPTProtocol::base64url(
        JSONValue(JSONObject{{u"alg"_s, u"RS256"_s}, {u"kid"_s, kid}}).toJson({false}));
    // The signature covers this exact text, so it is built once and reused in the result.
    const QString input =
        header + u'.' + ChatGPTProtocol::base64url(JSONValue(claims).toJson({false}));
    return input + u'.' + ChatGPTProtocol::base64url(key.sign(input.toUtf8()));
}

} // namespace lumetra::test
