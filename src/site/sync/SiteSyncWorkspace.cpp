#include "site/sync/SiteSyncWorkspace.h"

#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncDisk.h"

namespace lumetra {

SiteSyncWorkspace::SiteSyncWorkspace(SiteSyncAccount account,
                                     std::unique_ptr<SiteSyncService> service,
                                     std::shared_ptr<SiteSyncDisk> disk,
                                     OrganizationStore &organization, QObject *parent)
    : QObject(parent)
    , m_account(std::move(account))
    , m_service(std::move(service))
    , m_organization(organization)
    , m_disk(std::move(disk))
{
    if (m_disk)
        m_records = m_disk->read(m_account);
    rebuildIndex();
}

SiteSyncWorkspace::~SiteSyncWorkspace() = default;

std::optional<SiteSyncRecord> SiteSyncWorkspace::record(const QUuid &id) const
{
    const auto found = m_recordIndices.constFind(id);
    if (found == m_recordIndices.constEnd() || *found < 0 || *found >= m_records.size())
        return std::nullopt;
    return m_records.at(*found);
}

void SiteSyncWorkspace::clearRemoteDesigns()
{
    m_remoteDesigns.clear();
    emit remoteDesignsChanged();
}

void SiteSyncWorkspace::commit(QList<SiteSyncRecord> records, const std::optional<QUuid> &changedID)
{
    if (m_disk)
        m_disk->write(records, m_account);
    const QList<SiteSyncRecord> previous = std::exchange(m_records, std::move(records));
    rebuildIndex();
    if (changedID) {
        bumpVersion(*changedID);
    } else {
        for (const SiteSyncRecord &record : std::as_const(m_records))
            bumpVersion(record.id);
        for (const SiteSyncRecord &record : previous) {
            if (!m_recordIndices.contains(record.id))
                m_recordVersions.remove(record.id);
        }
    }
    emit recordsChanged();
    emit recordVersionsChanged();
}

void SiteSyncWorkspace::rebuildIndex()
{
    QHash<QUuid, qsizetype> indices;
    indices.reserve(m_records.size());
    // A repeated id keeps its later position.
    for (qsizetype i = 0; i < m_records.size(); ++i)
        indices.insert(m_records.at(i).id, i);
    m_recordIndices = std::move(indices);
}

void SiteSyncWorkspace::bumpVersion(const QUuid &id)
{
    // Unsigned: the largest value wraps to 0.
    quint64 &version = m_recordVersions[id];
    ++version;
}

void SiteSyncWorkspace::setSyncing(QSet<QUuid> syncing)
{
    m_syncing = std::move(syncing);
    emit syncingChanged();
}

void SiteSyncWorkspace::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    emit refreshingChanged();
}

} // namespace lumetra
