#pragma once

#include "platform/OAuthRefreshFlight.h"
#include "site/account/SiteOAuthClient.h"
#include "site/account/SiteOAuthTokens.h"
#include "site/account/SiteRecords.h"
#include "site/account/SiteSignInAttempt.h"
#include "site/account/SiteSyncAPI.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace lumetra {

class SecretStore;

// The web-service session as kept in the keyring. Without tokens it is known but disconnected:
// its identity keeps the account's local copies usable offline.
struct StoredSiteSession
{
    QUrl issuer;
    SiteUser user;
    std::optional<SiteOAuthTokens> tokens;

    bool operator==(const StoredSiteSession &) const = default;

    // The account key: the issuer's text, "#user:" and the user id, hashed.
    QString accountKey() const;
    static QString accountKey(const QUrl &issuer, qint64 userID);

    QByteArray encode() const;
    // Throws SiteAuthError invalidResponse.
    static StoredSiteSession decode(const QByteArray &bytes);
};

// The session store of the web-service account: sign-in, the bearer tokens of the REST client
// with one shared refresh, the reaction to a refused token, and sign-out. Main thread; network
// waits suspend, so every step re-checks the session generation (`epoch`) after a wait.
class SiteAccountAuth : public QObject
{
    Q_OBJECT

public:
    using Authorize = std::function<QCoro::Task<SiteOAuthGrant>(SiteOAuthConfiguration)>;
    using Clock = std::function<QDateTime()>;

    static constexpr const char *keyringService = "eu.lumetra.mac.site";
    static constexpr const char *keyringAccount = "lumetra.oauth.session";
    // True while the keyring may hold tokens the application gave up: they are not used.
    static constexpr const char *reconnectionKey = "site.session.requiresReconnection";
    static constexpr int refreshMarginSeconds = 60;

    // Loads the stored session before returning. `settings` and `secrets` must outlive the store.
    SiteAccountAuth(SiteOAuthClient client, QSettings *settings, SecretStore *secrets,
                    Authorize authorize, Clock now = {}, QObject *parent = nullptr);
    ~SiteAccountAuth() override;

    const std::optional<SiteUser> &user() const { return m_user; }
    bool connected() const { return m_connected; }
    const QString &storageMessage() const { return m_storageMessage; }
    const std::optional<StoredSiteSession> &session() const { return m_session; }
    const SiteOAuthClient &client() const { return m_client; }
    // The session in memory is the one in the keyring.
    bool stored() const { return m_stored; }

    // Fails with SiteAuthError (busy, keychain, the browser's and token client's errors),
    // SiteSyncError from the account fetch, or CancellationError.
    QCoro::Task<void> signIn();
    // Never fails; returns the notice to show, if any.
    QCoro::Task<QString> signOut();
    QCoro::Task<QString> bearerToken(QString accountKey);
    void handleUnauthorized(const QString &token, const QString &accountKey);
    // The REST client of that account, its tokens from this store (which must outlive it).
    SiteSyncAPI api(const QString &accountKey);

signals:
    void changed();

private:
    using Flight = OAuthRefreshFlight<StoredSiteSession>;

    void publish();
    void persist(const StoredSiteSession &session);
    void invalidate();
    void dropTokens();
    QDateTime now() const { return m_now(); }
    QCoro::Task<void> revokeQuietly(QString refreshToken);
    static QCoro::Task<StoredSiteSession> runRefresh(std::shared_ptr<Flight> flight,
                                                     SiteOAuthClient client, StoredSiteSession from,
                                                     Clock now);
    static QCoro::Task<void> revokeWith(SiteOAuthClient client, QString refreshToken);

    SiteOAuthClient m_client;
    QSettings *m_settings;
    SecretStore *m_secrets;
    Authorize m_authorize;
    Clock m_now;

    std::optional<SiteUser> m_user;
    bool m_connected = false;
    QString m_storageMessage;
    std::optional<StoredSiteSession> m_session;
    bool m_stored = false;
    QUuid m_epoch = QUuid::createUuid();
    bool m_signingIn = false;
    bool m_signingOut = false;
    bool m_needsPersistence = false;
    std::shared_ptr<Flight> m_flight;
};

} // namespace lumetra
