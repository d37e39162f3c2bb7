/*
 * Gives the host's answers: empty ones in the base class, and in the function host a call to
 * whichever function is set.
 */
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
    // Makes this body a coroutine, so callers get a task they can await even though there is
    // nothing to do.
    co_return;
}

void SiteSyncFunctionHost::stageOpenDocuments(const QUuid &id)
{
    if (stage)
        stage(id);
}

void SiteSyncFunctionHost::flushOpenDocuments()
{
    if (flush)
        flush();
}

void SiteSyncFunctionHost::removedFromSite(const SyncDocumentIdentity &identity,
                                           const std::optional<QString> &workingFile,
                                           const std::optional<Scenario> &base)
{
    if (removed)
        removed(identity, workingFile, base);
}

QCoro::Task<void> SiteSyncFunctionHost::syncOrganization(QList<SiteDesignSummary> items,
                                                         QList<SiteRemoteFolder> folders)
{
    // Calling an unset std::function would throw, so the base class supplies a task that simply
    // finishes.
    if (!organization)
        return SiteSyncHost::syncOrganization({}, {});
    return organization(std::move(items), std::move(folders));
}

} // namespace lumetra
