#pragma once

#include "model/JSONValue.h"

#include <QDateTime>
#include <QSet>
#include <QString>

namespace lumetra {

// The token set of a web-service session, kept inside the stored session.
struct SiteOAuthTokens
{
    QString access;
    QString refresh;
    QDateTime accessExpiresAt;
    QDateTime refreshExpiresAt;
    QSet<QString> scopes;

    // Fixed prefixes of the service's tokens, each followed by 43 base64url characters.
    static constexpr const char *accessPrefix = "lat_";
    static constexpr const char *refreshPrefix = "lrt_";

    bool operator==(const SiteOAuthTokens &) const = default;

    // Both token shapes, exactly the two scopes, and valid dates.
    bool validFormat() const;

    // Dates are seconds since 2001-01-01 00:00:00 UTC, with fraction; all five keys required.
    JSONValue toJSON() const;
    // Throws SiteAuthError invalidResponse.
    static SiteOAuthTokens fromJSON(const JSONValue &value);
};

// The token endpoint's reply; all six keys required, others ignored.
struct SiteOAuthTokenResponse
{
    QString access_token;
    QString refresh_token;
    QString token_type;
    double expires_in = 0;
    double refresh_expires_in = 0;
    QString scope;

    static constexpr double maxAccessSeconds = 900;
    static constexpr double maxRefreshSeconds = 2'592'000;

    bool operator==(const SiteOAuthTokenResponse &) const = default;

    // Throws SiteAuthError invalidResponse.
    static SiteOAuthTokenResponse decode(const QByteArray &json);
    // The usable token set; the access token never outlives the refresh token. Throws
    // SiteAuthError invalidResponse.
    SiteOAuthTokens tokens(const QDateTime &now) const;
};

} // namespace lumetra
