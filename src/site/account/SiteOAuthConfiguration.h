#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

class QSettings;

namespace lumetra {

// The web service signed in to. Its OAuth endpoints and its REST API all lie under the issuer, so
// tokens only ever go to that one origin.
struct SiteOAuthConfiguration
{
    QUrl issuer;

    static constexpr const char *issuerSettingKey = "site.issuer";
    static constexpr const char *clientID = "lumetra-mac";

    bool operator==(const SiteOAuthConfiguration &) const = default;

    static SiteOAuthConfiguration production();
    // The issuer setting when it is a usable issuer, else production().
    static SiteOAuthConfiguration fromSettings(const QSettings &settings);
    // https with a host, and no user, password, query or fragment: the only addresses that
    // codes and tokens are ever sent to.
    static bool isSecureAddress(const QUrl &url);
    // A secure address without a path (so without a trailing slash).
    static bool isIssuer(const QUrl &url);
    // Every token set carries exactly these.
    static const QSet<QString> &scopes();

    // The issuer's absolute text, as the service reports it in "iss".
    QString issuerText() const;
    // The issuer with one path component appended.
    QUrl endpoint(const QString &component) const;
};

} // namespace lumetra
