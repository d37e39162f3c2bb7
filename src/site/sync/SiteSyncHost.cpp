#include "site/sync/SiteSyncHost.h"

namespace lumetra {

void SiteSyncHost::stageOpenDocuments(const QUuid &) {}

void SiteSyncHost::flushOpenDocuments() {}

void SiteSyncHost::removedFromSite(const SyncDocumentIdentity &, const std::optional<QString> &,
                                   const std::optional<Scenario> &)
{
}

QCoro::Task<void> SiteSyncHost::syncOrganization(QList<SiteDesignSummary>, QList<SiteRemoteFolder>)
{
    co_return;
}

} // namespace lumetra
