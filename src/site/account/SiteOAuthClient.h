#pragma once

#include "platform/NetworkSession.h"
#include "site/account/SiteOAuthConfiguration.h"
#include "site/account/SiteOAuthTokens.h"
#include "site/account/SiteRecords.h"
#include "site/account/SiteSignInAttempt.h"
#include "site/account/SiteSyncAPI.h"

#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

namespace lumetra {

// The client of the web service's OAuth endpoints. Stateless: every call stands alone, and the
// caller decides what to keep.
class SiteOAuthClient
{
public:
    static constexpr qint64 replyLimit = 65'536;
    static constexpr int idleSeconds = 30;
    static constexpr int totalSeconds = 60;

    // The session's manager must keep no cookies, cache nothing and follow no redirect
    // (makeNetworkAccess); each request sets its own time-outs.
    SiteOAuthClient(SiteOAuthConfiguration configuration, NetworkSession session);

    const SiteOAuthConfiguration &configuration() const { return m_configuration; }
    const NetworkSession &session() const { return m_session; }

    QCoro::Task<SiteOAuthTokenResponse> exchange(SiteOAuthGrant grant) const;
    QCoro::Task<SiteOAuthTokenResponse> refresh(QString refreshToken) const;
    QCoro::Task<void> revoke(QString token) const;
    // The account that the access token belongs to.
    QCoro::Task<SiteUser> user(QString access) const;
    // The REST client under the issuer's "api/v1"; throws SiteSyncError invalidResponse when
    // that address is not https with a host.
    SiteSyncAPI api(SiteSyncAPI::Credential credential,
                    SiteSyncAPI::Unauthorized unauthorized = {}) const;

    // Names sorted; every byte but ASCII letters, digits and "-._~" percent-escaped.
    static QByteArray form(const QMap<QString, QString> &fields);

private:
    static QCoro::Task<QByteArray> post(NetworkSession session, QUrl endpoint,
                                        QMap<QString, QString> fields);

    SiteOAuthConfiguration m_configuration;
    NetworkSession m_session;
};

} // namespace lumetra
