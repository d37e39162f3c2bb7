#include "site/sync/SiteAccountModel.h"

#include "library/OrganizationStore.h"
#include "model/JSONValue.h"
#include "model/L10n.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "site/account/SiteAuthError.h"
#include "site/sync/SiteAutomaticSync.h"
#include "site/sync/SiteOrganizationService.h"
#include "site/sync/SiteSyncDisk.h"
#include "site/sync/SiteSyncFailures.h"
#include "site/sync/SiteSyncHost.h"
#include "site/sync/SiteSyncState.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QGuiApplication>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

const QString identityKey = QString::fromLatin1(SiteAccountModel::cachedIdentityKey);

// The user of a cached identity written for this issuer; none for anything else.
std::optional<SiteUser> cachedUserOf(const QByteArray &bytes, const QUrl &issuer)
{
    try {
        const JSONValue value = JSONValue::parse(bytes);
        const JSONObject *object = value.object();
        const JSONValue *cachedIssuer = object ? object->find(u"issuer"_s) : nullptr;
        const JSONValue *user = object ? object->find(u"user"_s) : nullptr;
        if (!cachedIssuer || !cachedIssuer->string() || !user ||
            QUrl(*cachedIssuer->string(), QUrl::StrictMode) != issuer)
            return std::nullopt;
        SiteUser read = SiteUser::fromJSON(*user);
        if (read.id < 1)
            return std::nullopt;
        return read;
    } catch (const UserError &) {
        return std::nullopt;
    }
}

} // namespace

SiteAccountModel::SiteAccountModel(Setup setup, QObject *parent)
    : QObject(parent)
    , m_defaults(setup.defaults)
    , m_directory(std::move(setup.directory))
    , m_organization(setup.organization)
    , m_authorize(std::move(setup.authorize))
    , m_refresh(std::move(setup.refresh))
    , m_removedFromSite(std::move(setup.removedFromSite))
    , m_flushOpenDocuments(std::move(setup.flushOpenDocuments))
    , m_stageOpenDocuments(std::move(setup.stageOpenDocuments))
{
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setTimerType(Qt::PreciseTimer);
    m_refreshTimer.setInterval(setup.refreshInterval);
    // The sign-in reaches the running connect's token, so that cancel() stops its browser wait.
    m_auth = std::make_unique<SiteAccountAuth>(
        std::move(setup.client), m_defaults, setup.secrets,
        [this](SiteOAuthConfiguration configuration) {
            return m_authorize(std::move(configuration), QPointer<CancelToken>(m_operation.get()));
        },
        std::move(setup.now));

    m_cachedUser = cachedUserOf(m_defaults->value(identityKey).toByteArray(),
                                m_auth->client().configuration().issuer);
    if (const std::optional<SiteUser> &user = m_auth->user())
        cache(*user);
    QObject::connect(m_auth.get(), &SiteAccountAuth::changed, this, &SiteAccountModel::changed);
    try {
        activateLiveAccount();
    } catch (const UserError &error) {
        setMessage(error.message());
    }
}

SiteAccountModel::~SiteAccountModel() = default;

bool SiteAccountModel::networkAvailable() const
{
    if (m_action != Action::idle || !m_workspace || !m_auth->connected())
        return false;
    const std::optional<StoredSiteSession> &session = m_auth->session();
    return session && session->accountKey() == m_workspace->account().key;
}

bool SiteAccountModel::busy() const
{
    return m_action != Action::idle ||
           (m_workspace && (m_workspace->refreshing() || !m_workspace->syncing().isEmpty()));
}

std::optional<QCoro::Task<void>> SiteAccountModel::connect()
{
    if (busy())
        return std::nullopt;
    m_operation = std::make_unique<CancelToken>();
    m_message.reset();
    setAction(Action::connecting);
    return runConnect();
}

std::optional<QCoro::Task<void>> SiteAccountModel::disconnect()
{
    if (busy())
        return std::nullopt;
    m_operation = std::make_unique<CancelToken>();
    m_message.reset();
    setAction(Action::disconnecting);
    return runDisconnect();
}

void SiteAccountModel::cancel()
{
    if (m_operation)
        m_operation->cancel();
}

QCoro::Task<void> SiteAccountModel::runConnect()
{
    // The model may be destroyed while the sign-in waits: nothing of it is touched then.
    const QPointer<SiteAccountModel> self(this);
    bool connected = false;
    // The browser signs in whoever it names, not necessarily the account asked for.
    const std::optional<SiteUser> before = m_auth->user() ? m_auth->user() : m_cachedUser;
    std::optional<QString> failure;
    try {
        co_await m_auth->signIn();
        if (!self)
            co_return;
        if (const std::optional<SiteUser> &user = m_auth->user())
            cache(*user);
        activateLiveAccount();
        connected = true;
        if (const std::optional<SiteUser> &user = m_auth->user();
            before && user && user->id != before->id)
            setMessage(L10n::fmt(u"Le navigateur a connecté le compte « %1$@ » et non « %2$@ » : "
                                 u"la bibliothèque montre maintenant les scénarios de « %1$@ ». "
                                 u"Ceux de « %2$@ » restent à part sur cet ordinateur et "
                                 u"reviennent quand ce compte se reconnecte."_s,
                                 user->username, before->username));
    } catch (const CancellationError &) {
    } catch (const SiteAuthError &error) {
        // The teacher refused in the browser: nothing to tell them.
        if (error.kind() != SiteAuthError::Kind::denied)
            failure = error.message();
    } catch (const UserError &error) {
        failure = error.message();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (failure)
        setMessage(std::move(failure));
    m_operation.reset();
    setAction(Action::idle);
    // What was edited while signed out goes now, not at each record's next edit.
    if (connected && networkAvailable())
        m_workspace->automatic().synchronizePending();
}

QCoro::Task<void> SiteAccountModel::runDisconnect()
{
    const QPointer<SiteAccountModel> self(this);
    const QString notice = co_await m_auth->signOut();
    if (!self)
        co_return;
    setMessage(notice.isEmpty() ? std::nullopt : std::optional(notice));
    if (m_workspace)
        m_workspace->state().setRemoteDesigns({});
    m_operation.reset();
    setAction(Action::idle);
}

void SiteAccountModel::activateLiveAccount()
{
    const std::optional<SiteUser> user = m_auth->user() ? m_auth->user() : m_cachedUser;
    if (!user) {
        setWorkspace(nullptr);
        return;
    }
    const QString key =
        StoredSiteSession::accountKey(m_auth->client().configuration().issuer, user->id);
    // The same account signed in again keeps its workspace: a second one over the same records
    // would overwrite what the first commits with its older list.
    if (m_workspace && m_workspace->account().key == key)
        return;
    auto service = std::make_unique<SiteSyncAPI>(m_auth->api(key));
    const std::shared_ptr<SiteSyncDisk> store = disk();
    auto *workspace = new SiteSyncWorkspace(SiteSyncAccount{key, user->username},
                                            std::move(service), store, *m_organization, this);
    // What the store had to set aside to open: the teacher learns that an edit may be missing.
    if (const QStringList notices = store->takeNotices(); !notices.isEmpty())
        setMessage(notices.join(u'\n'));
    // The open windows come from the setup; the library's organization goes over the
    // workspace's own client.
    auto host = std::make_shared<SiteSyncFunctionHost>();
    host->organization = [workspace = QPointer<SiteSyncWorkspace>(workspace),
                          organization = QPointer<OrganizationStore>(m_organization)](
                             QList<SiteDesignSummary> items,
                             QList<SiteRemoteFolder> folders) -> QCoro::Task<void> {
        if (!workspace || !organization)
            return []() -> QCoro::Task<void> { co_return; }();
        return SiteOrganizationService::sync(*workspace, *organization, std::move(items),
                                             std::move(folders));
    };
    host->removed = m_removedFromSite;
    host->flush = m_flushOpenDocuments;
    host->stage = m_stageOpenDocuments;
    workspace->setHost(std::move(host));
    // The library's own changes go to the site shortly after, while the account is online.
    m_organization->onLocalChange = [self = QPointer<SiteAccountModel>(this)] {
        if (self && self->networkAvailable())
            self->m_workspace->automatic().scheduleOrganizationSync();
    };
    setWorkspace(workspace);
}

std::shared_ptr<SiteSyncDisk> SiteAccountModel::disk() const
{
    return SiteSyncDisk::open(m_directory.value_or(SiteSyncDisk::defaultDirectory()));
}

void SiteAccountModel::cache(const SiteUser &user)
{
    m_cachedUser = user;
    const JSONObject identity{{u"issuer"_s, m_auth->client().configuration().issuerText()},
                              {u"user"_s, user.toJSON()}};
    m_defaults->setValue(identityKey, JSONValue(identity).toJson({.pretty = false}));
}

void SiteAccountModel::setWorkspace(SiteSyncWorkspace *workspace)
{
    if (workspace == m_workspace)
        return;
    // Views told of the change below may still hold the old one during this turn.
    if (m_workspace)
        m_workspace->deleteLater();
    m_workspace = workspace;
    if (m_workspace) {
        QObject::connect(m_workspace, &SiteSyncWorkspace::refreshingChanged, this,
                         &SiteAccountModel::changed);
        QObject::connect(m_workspace, &SiteSyncWorkspace::syncingChanged, this,
                         &SiteAccountModel::changed);
        QObject::connect(&m_workspace->failures(), &SiteSyncFailures::failuresChanged, this,
                         &SiteAccountModel::changed);
    }
    emit changed();
}

void SiteAccountModel::setAction(Action action)
{
    m_action = action;
    emit changed();
}

void SiteAccountModel::setMessage(std::optional<QString> message)
{
    m_message = std::move(message);
    emit changed();
}

void SiteAccountModel::startAutomaticRefresh()
{
    if (m_refreshStarted)
        return;
    m_refreshStarted = true;
    const QPointer<SiteAccountModel> self(this);
    QObject::connect(&m_refreshTimer, &QTimer::timeout, this,
                     [self] { [[maybe_unused]] QCoro::Task<void> pass = refreshPass(self); });
    if (qGuiApp) {
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                         [self](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive) {
                                 [[maybe_unused]] QCoro::Task<void> refresh = refreshQuietly(self);
                             }
                         });
    }
    // Records left pending by the last launch (a crash during an upload, edits made offline)
    // go now rather than at their next edit.
    if (networkAvailable())
        m_workspace->automatic().synchronizePending();
    [[maybe_unused]] QCoro::Task<void> first = refreshPass(self);
}

QCoro::Task<void> SiteAccountModel::refreshQuietly(QPointer<SiteAccountModel> self)
{
    if (!self || !self->m_refresh || !self->networkAvailable() || self->m_workspace->refreshing())
        co_return;
    try {
        co_await self->m_refresh(*self->m_workspace);
    } catch (...) {
    }
}

QCoro::Task<void> SiteAccountModel::refreshPass(QPointer<SiteAccountModel> self)
{
    co_await refreshQuietly(self);
    // The next pass is counted from the end of this one.
    if (self)
        self->m_refreshTimer.start();
}

} // namespace lumetra
