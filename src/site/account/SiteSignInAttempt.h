#pragma once

#include "site/account/SiteOAuthConfiguration.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

namespace lumetra {

// What the browser step yields and the code exchange consumes.
struct SiteOAuthGrant
{
    QString code;
    QString verifier;
    QUrl redirectURI;

    bool operator==(const SiteOAuthGrant &) const = default;
};

// One browser authorization (code with PKCE), kept in memory only and dropped after its callback.
struct SiteSignInAttempt
{
    static constexpr int lifetimeSeconds = 600;

    // Throws SiteAuthError invalidCallback unless the redirect address is
    // http://127.0.0.1:<port>/auth/callback, and unavailable when no secure random is to be had.
    SiteSignInAttempt(SiteOAuthConfiguration configuration, QUrl redirectURI, const QDateTime &now);

    SiteOAuthConfiguration configuration;
    QUrl redirectURI;
    QString verifier;
    QString state;
    QDateTime expiresAt;

    QUrl authorizationURL() const;
    // The checked redirect of the browser; throws SiteAuthError (denied when the teacher
    // refused, invalidCallback for every other fault).
    SiteOAuthGrant callback(const QUrl &url, const QDateTime &now) const;

    // 32 secure random bytes as 43 base64url characters.
    static QString random();
    // Unpadded base64url of the verifier's SHA-256.
    static QString challenge(const QString &verifier);
};

} // namespace lumetra
