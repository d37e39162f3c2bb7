/*
 * Drops a record from the account and then tells the host what it was.
 */
#include "site/sync/SiteSyncHost.h"
#include "site/sync/SiteSyncWorkspacePrivate.h"

namespace lumetra {

void SiteSyncWorkspacePrivate::forgetRecord(const QUuid &id)
{
    // workingFileURL throws without a disk, hence the test.
    const std::optional<QString> workingFile =
        state.disk() ? std::optional<QString>(q.workingFileURL(id)) : std::nullopt;
    // Taken before the drop, after which the base could no longer be looked up.
    const std::optional<SiteSyncRecord> gone = state.record(id);
    dropRecord(id);
    if (host)
        host->removedFromSite(SyncDocumentIdentity{id, state.account().key}, workingFile,
                              gone ? gone->base : std::nullopt);
}

} // namespace lumetra
