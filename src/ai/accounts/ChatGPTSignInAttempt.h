#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace lumetra {

// The secrets and parameters of one browser sign-in to ChatGPT (authorization code with PKCE),
// kept in memory only.
struct ChatGPTSignInAttempt
{
    QString state;
    QString nonce;
    QString verifier;
    QUrl redirectURI;
    QString hostID;
    std::optional<QString> clientID;
    QDateTime expiresAt;

    static constexpr int lifetimeSeconds = 600;
    static constexpr qsizetype maxClientIDLength = 512;

    // The PKCE "S256" challenge of the verifier.
    QString challenge() const;
    QUrl authorizationURL(const QUrl &endpoint, const std::optional<QString> &idTokenHint,
                          bool reconsent) const;
    // Returns the authorization code and the client identifier of a checked redirect.
    std::pair<QString, QString> callback(const QUrl &url, const QDateTime &now) const;
};

} // namespace lumetra
