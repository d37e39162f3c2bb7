#include "site/sync/SiteSyncWorkspace.h"

namespace lumetra {

void SiteSyncWorkspace::forgetRecord(const QUuid &id)
{
    const std::optional<QString> workingFile =
        m_disk ? std::optional<QString>(workingFileURL(id)) : std::nullopt;
    const std::optional<SiteSyncRecord> gone = record(id);
    dropRecord(id);
    if (m_onRemovedFromSite)
        m_onRemovedFromSite(SyncDocumentIdentity{id, m_account.key}, workingFile,
                            gone ? gone->base : std::nullopt);
}

} // namespace lumetra
