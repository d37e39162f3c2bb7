#include "site/sync/SiteSyncDisk.h"
#include "site/sync/SiteSyncWorkspace.h"

namespace lumetra {

using namespace Qt::StringLiterals;

void SiteSyncWorkspace::forgetRecord(const QUuid &id)
{
    const auto found = m_recordIndices.constFind(id);
    if (found == m_recordIndices.constEnd() || *found < 0 || *found >= m_records.size())
        return;
    std::optional<QString> workingFile;
    if (m_disk) {
        workingFile = m_disk->accountFolder(m_account) + u"/Documents/"_s +
                      SyncDocumentIdentity::uuidText(id) + u".json"_s;
    }
    QList<SiteSyncRecord> remaining = m_records;
    remaining.removeAt(*found);
    commit(std::move(remaining), std::nullopt);
    if (m_disk) {
        try {
            m_disk->removeWorkingFile(id, m_account);
        } catch (...) {
            // The record is gone either way; a stale working file is harmless.
        }
    }
    if (m_onRemovedFromSite)
        m_onRemovedFromSite(SyncDocumentIdentity{id, m_account.key}, workingFile);
}

} // namespace lumetra
