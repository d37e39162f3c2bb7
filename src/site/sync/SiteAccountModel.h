#pragma once

#include "model/Scenario.h"
#include "model/SyncDocumentIdentity.h"
#include "site/account/SiteAccountAuth.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace lumetra {

class CancelToken;
class OrganizationStore;
class SecretStore;
class SiteSyncDisk;
class SiteSyncWorkspace;

// The application's web-service account: the session store, the sync workspace of the signed-in
// or last signed-in user, the connect and disconnect in progress and the message for the account
// window. The last user is remembered in the settings (no secret), so that the account's local
// copies stay usable after a restart without a live session. Main thread; made once at launch.
class SiteAccountModel : public QObject
{
    Q_OBJECT

public:
    enum class Action { idle, connecting, disconnecting };

    // The browser half of the sign-in; the token stops its wait for the browser.
    using Authorize =
        std::function<QCoro::Task<SiteOAuthGrant>(SiteOAuthConfiguration, QPointer<CancelToken>)>;
    // One refresh of the workspace; its failure is ignored.
    using Refresh = std::function<QCoro::Task<void>(SiteSyncWorkspace &)>;

    static constexpr const char *cachedIdentityKey = "site.cached.identity";
    static constexpr std::chrono::milliseconds refreshInterval = std::chrono::seconds(120);

    // What the model is made of. The pointed-to objects outlive the model.
    struct Setup
    {
        // The cached identity and the session store's flags.
        QSettings *defaults = nullptr;
        SiteOAuthClient client;
        SecretStore *secrets = nullptr;
        Authorize authorize = {};
        OrganizationStore *organization = nullptr;
        // The root of the sync store; none: the data folder's.
        std::optional<QString> directory = std::nullopt;
        SiteAccountAuth::Clock now = {};
        std::chrono::milliseconds refreshInterval = SiteAccountModel::refreshInterval;
        // What each automatic refresh runs; none runs nothing.
        Refresh refresh = {};
        // The local traces of a record whose design left the account (its files and windows).
        std::function<void(const SyncDocumentIdentity &, const std::optional<QString> &,
                           const std::optional<Scenario> &)>
            removedFromSite = {};
        // Saves or stages the open windows before records are forgotten.
        std::function<void()> flushOpenDocuments = {};
        // Stages at once what the open windows of a record hold, before it is copied or dropped.
        std::function<void(const QUuid &)> stageOpenDocuments = {};
    };

    // Loads the stored session and the cached identity, then opens the workspace of the known
    // account, if any; a workspace that cannot be opened is reported by message().
    explicit SiteAccountModel(Setup setup, QObject *parent = nullptr);
    ~SiteAccountModel() override;

    SiteSyncWorkspace *workspace() const { return m_workspace; }
    Action action() const { return m_action; }
    const std::optional<QString> &message() const { return m_message; }
    SiteAccountAuth &auth() const { return *m_auth; }
    const std::optional<SiteUser> &cachedUser() const { return m_cachedUser; }

    // Every network step of the sync code asks this first: a connected session of the
    // workspace's own account, and no connect or disconnect running.
    bool networkAvailable() const;
    // A connect or disconnect, a refresh or a record's sync is running.
    bool busy() const;

    // None when busy. The task never fails: errors end in message().
    std::optional<QCoro::Task<void>> connect();
    std::optional<QCoro::Task<void>> disconnect();
    // Stops the running connect while it waits for the browser; message() stays as it was.
    void cancel();
    // The account window shows the message in its alert, and clears it when the alert closes.
    void setMessage(std::optional<QString> message);

    // Once per model: a refresh at once, then every refreshInterval counted from the end of the
    // last, and one each time the application becomes active.
    void startAutomaticRefresh();

signals:
    // Any published change, the session store's and the workspace's busy state included.
    void changed();

private:
    QCoro::Task<void> runConnect();
    QCoro::Task<void> runDisconnect();
    // Throws when the account's REST client, store or saved state cannot be had.
    void activateLiveAccount();
    std::shared_ptr<SiteSyncDisk> disk() const;
    void cache(const SiteUser &user);
    void setWorkspace(SiteSyncWorkspace *workspace);
    void setAction(Action action);
    static QCoro::Task<void> refreshQuietly(QPointer<SiteAccountModel> self);
    static QCoro::Task<void> refreshPass(QPointer<SiteAccountModel> self);

    SiteSyncWorkspace *m_workspace = nullptr;
    Action m_action = Action::idle;
    std::optional<QString> m_message;
    std::unique_ptr<SiteAccountAuth> m_auth;
    QSettings *m_defaults;
    std::optional<QString> m_directory;
    OrganizationStore *m_organization;
    Authorize m_authorize;
    Refresh m_refresh;
    decltype(Setup::removedFromSite) m_removedFromSite;
    std::function<void()> m_flushOpenDocuments;
    std::function<void(const QUuid &)> m_stageOpenDocuments;
    std::optional<SiteUser> m_cachedUser;
    // Present exactly while a connect or disconnect runs.
    std::unique_ptr<CancelToken> m_operation;
    QTimer m_refreshTimer;
    bool m_refreshStarted = false;
};

} // namespace lumetra
