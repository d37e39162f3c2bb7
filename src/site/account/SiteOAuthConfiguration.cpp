/*
 * Settles which issuer the app signs in to and derives the service's addresses from it. A
 * configured address counts only when it passes isIssuer(); a setting that is missing, not text or
 * not a usable issuer falls back to production() without an error.
 */
#include "site/account/SiteOAuthConfiguration.h"

#include "platform/OAuthSignIn.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace lumetra {

SiteOAuthConfiguration SiteOAuthConfiguration::production()
{
    return SiteOAuthConfiguration{QUrl(u"https://lumetra.eu"_s, QUrl::StrictMode)};
}

SiteOAuthConfiguration SiteOAuthConfiguration::fromSettings(const QSettings &settings)
{
    const QVariant value = settings.value(QString::fromLatin1(issuerSettingKey));
    if (value.typeId() == QMetaType::QString) {
        const QUrl url(value.toString(), QUrl::StrictMode);
        if (isIssuer(url))
            return SiteOAuthConfiguration{url};
    }
    return production();
}

bool SiteOAuthConfiguration::isSecureAddress(const QUrl &url)
{
    return OAuthSignIn::isSecureAddress(url);
}

bool SiteOAuthConfiguration::isIssuer(const QUrl &url)
{
    return isSecureAddress(url) && url.path().isEmpty();
}

const QSet<QString> &SiteOAuthConfiguration::scopes()
{
    static const QSet<QString> scopes{u"designs:read"_s, u"designs:write"_s};
    return scopes;
}

QString SiteOAuthConfiguration::issuerText() const { return issuer.toString(QUrl::FullyEncoded); }

QUrl SiteOAuthConfiguration::endpoint(const QString &component) const
{
    QUrl url = issuer;
    url.setPath(issuer.path() + u'/' + component);
    return url;
}

} // namespace lumetra
