#pragma once

#include "site/sync/SiteAutomaticSync.h"
#include "site/sync/SiteSyncExchange.h"
#include "site/sync/SiteSyncFailures.h"
#include "site/sync/SiteSyncSharing.h"
#include "site/sync/SiteSyncState.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QSet>
#include <qcoro/qcorotask.h>

#include <memory>

namespace lumetra {

class OrganizationStore;
class SiteSyncHost;
class SiteSyncService;

// The workspace's state and the parts it owns, one per responsibility; the passes that span
// them (refresh, deletion, forgetting) live here. Internal to src/site/sync.
class SiteSyncWorkspacePrivate
{
public:
    SiteSyncWorkspacePrivate(SiteSyncWorkspace &workspace, SiteSyncAccount account,
                             std::unique_ptr<SiteSyncService> service,
                             std::shared_ptr<SiteSyncDisk> disk, OrganizationStore &organization);

    // Commits the list without the record, then deletes its working file (errors ignored).
    void dropRecord(const QUuid &id);
    // Drops a record whose design left the account, its working file with it, and tells the
    // host.
    void forgetRecord(const QUuid &id);
    QCoro::Task<void> deleteOnSite(qint64 designID, qint64 revision);
    QCoro::Task<void> forgetScenariosDeletedOnSite(QSet<qint64> listed);
    // True when the record is gone (or was unknown); false when kept and marked.
    bool forgetDeletedOnSite(const QUuid &id, bool mayRemove = true);

    SiteSyncWorkspace &q;
    std::unique_ptr<SiteSyncService> service;
    OrganizationStore &organization;
    std::shared_ptr<SiteSyncHost> host;
    SiteSyncState state;
    SiteSyncFailures failures;
    SiteAutomaticSync automatic;
    SiteSyncExchange exchange;
    SiteSyncSharing sharing;
};

} // namespace lumetra
