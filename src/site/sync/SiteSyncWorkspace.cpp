/*
 * Builds the sync engine of one account and forwards its calls to the parts that do the work. The
 * private object owns the published state, the failures, the automatic passes, the exchange and
 * the sharing; reads of records and listings go to the state, and a sync goes to the exchange. The
 * state's signals are passed on as the workspace's own, so a view needs to connect only to the
 * workspace.
 */
#include "site/sync/SiteSyncWorkspace.h"

#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncHost.h"
#include "site/sync/SiteSyncWorkspacePrivate.h"

namespace lumetra {

// Members are built in the order the class declares them: the state comes before the failures,
// which take a reference to it, and before the parts that take the workspace or this object. They
// are destroyed in reverse, so the state outlives those parts. The workspace's `d` is still empty
// meanwhile, so no part's constructor may call the workspace's accessors.
SiteSyncWorkspacePrivate::SiteSyncWorkspacePrivate(SiteSyncWorkspace &workspace,
                                                   SiteSyncAccount account,
                                                   std::unique_ptr<SiteSyncService> service,
                                                   std::shared_ptr<SiteSyncDisk> disk,
                                                   OrganizationStore &organization)
    : q(workspace)
    , service(std::move(service))
    , organization(organization)
    , state(std::move(account), std::move(disk))
    , failures(state)
    , automatic(workspace, SiteAutomaticSync::Timings{})
    , exchange(*this)
    , sharing(*this)
{
}

SiteSyncWorkspace::SiteSyncWorkspace(SiteSyncAccount account,
                                     std::unique_ptr<SiteSyncService> service,
                                     std::shared_ptr<SiteSyncDisk> disk,
                                     OrganizationStore &organization, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<SiteSyncWorkspacePrivate>(*this, std::move(account), std::move(service),
                                                   std::move(disk), organization))
{
    // Signal to signal on one thread, so each is passed on at once, in the order the state emits
    // it. Connecting only now misses nothing: the state's constructor emits none.
    SiteSyncState *state = &d->state;
    connect(state, &SiteSyncState::recordsChanged, this, &SiteSyncWorkspace::recordsChanged);
    connect(state, &SiteSyncState::recordVersionsChanged, this,
            &SiteSyncWorkspace::recordVersionsChanged);
    connect(state, &SiteSyncState::remoteDesignsChanged, this,
            &SiteSyncWorkspace::remoteDesignsChanged);
    connect(state, &SiteSyncState::syncingChanged, this, &SiteSyncWorkspace::syncingChanged);
    connect(state, &SiteSyncState::refreshingChanged, this, &SiteSyncWorkspace::refreshingChanged);
}

// Defined here, where the private class is complete, as unique_ptr needs in order to delete it.
SiteSyncWorkspace::~SiteSyncWorkspace() = default;

const SiteSyncAccount &SiteSyncWorkspace::account() const { return d->state.account(); }

SiteSyncService &SiteSyncWorkspace::service() const { return *d->service; }

OrganizationStore &SiteSyncWorkspace::organization() const { return d->organization; }

SiteSyncDisk *SiteSyncWorkspace::disk() const { return d->state.disk(); }

// A reference to the live list: a later commit changes what it shows, so a caller that needs the
// old content must copy it.
const QList<SiteSyncRecord> &SiteSyncWorkspace::records() const { return d->state.records(); }

const QHash<QUuid, quint64> &SiteSyncWorkspace::recordVersions() const
{
    return d->state.versions();
}

quint64 SiteSyncWorkspace::recordVersion(const QUuid &id) const { return d->state.version(id); }

std::optional<SiteSyncRecord> SiteSyncWorkspace::record(const QUuid &id) const
{
    return d->state.record(id);
}

const QList<SiteDesignSummary> &SiteSyncWorkspace::remoteDesigns() const
{
    return d->state.remoteDesigns();
}

std::optional<SiteDesignSummary> SiteSyncWorkspace::summary(std::optional<qint64> designID) const
{
    return d->state.summary(designID);
}

const QSet<QUuid> &SiteSyncWorkspace::syncing() const { return d->state.syncing(); }

bool SiteSyncWorkspace::refreshing() const { return d->state.refreshing(); }

SiteSyncState &SiteSyncWorkspace::state() const { return d->state; }

SiteAutomaticSync &SiteSyncWorkspace::automatic() const { return d->automatic; }

SiteSyncFailures &SiteSyncWorkspace::failures() const { return d->failures; }

SiteSyncSharing &SiteSyncWorkspace::sharing() const { return d->sharing; }

// Null while no host is set. The pointer carries no ownership, so it must not be kept across a
// setHost() that replaces the host.
SiteSyncHost *SiteSyncWorkspace::host() const { return d->host.get(); }

void SiteSyncWorkspace::setHost(std::shared_ptr<SiteSyncHost> host) { d->host = std::move(host); }

QCoro::Task<void> SiteSyncWorkspace::synchronize(QUuid id) { return d->exchange.synchronize(id); }

} // namespace lumetra
