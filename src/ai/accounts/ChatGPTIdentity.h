#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace lumetra {

// The identity an ID token of the ChatGPT sign-in server asserts, once its RS256 signature and
// claims have been checked. Stateless.
struct ChatGPTIdentity
{
    QString subject;
    std::optional<QString> email;
    std::optional<QString> name;

    bool operator==(const ChatGPTIdentity &) const = default;

    static constexpr qsizetype maxTokenBytes = 127999;
    static constexpr qsizetype minModulusBytes = 256;

    // Claims are checked without leeway on "exp"; "iat" may lead by 60 s and "nbf" by 30 s.
    static ChatGPTIdentity verify(const QString &token, const QByteArray &jwks,
                                  const QString &issuer, const QString &clientID,
                                  const std::optional<QString> &nonce, const QDateTime &now);

    // DER pieces of the PKCS #1 RSAPublicKey built from a JWK.
    static QByteArray length(qsizetype count);
    static QByteArray integer(const QByteArray &unsignedBigEndian);
    static QByteArray sequence(const QByteArray &content);
};

} // namespace lumetra
