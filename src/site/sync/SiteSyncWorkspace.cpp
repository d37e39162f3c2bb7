#include "site/sync/SiteSyncWorkspace.h"

#include "model/UserError.h"
#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncDisk.h"

#include <algorithm>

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

SiteSyncWorkspace::~SiteSyncWorkspace()
{
    // A queued write that failed would otherwise leave the last changes in memory only.
    if (m_disk && m_disk->failed(m_account)) {
        try {
            m_disk->write(m_records, m_account);
        } catch (const UserError &) {
        }
    }
}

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

namespace {

// Checkpoints that a reopening reads back stay under half the records (or this many for a small
// account): past that the next change writes the state file anew.
constexpr qsizetype minCheckpointsBetweenWrites = 64;

// True when `records` is `current` with at most the record at `at` changed: its content can go
// to disk as that record's checkpoint. Records that were not touched share their storage with
// the current ones, so the comparison costs little more than a look at each id.
bool onlyOneChanged(const QList<SiteSyncRecord> &records, const QList<SiteSyncRecord> &current,
                    qsizetype at)
{
    if (records.size() != current.size() || at < 0 || at >= records.size() ||
        records.at(at).id != current.at(at).id)
        return false;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i != at && !(records.at(i) == current.at(i)))
            return false;
    }
    return true;
}

} // namespace

void SiteSyncWorkspace::commit(QList<SiteSyncRecord> records, const std::optional<QUuid> &changedID,
                               bool durable)
{
    const qsizetype at = changedID ? position(*changedID).value_or(-1) : -1;
    const bool inPlace = onlyOneChanged(records, m_records, at);
    if (m_disk) {
        const bool compact = m_disk->checkpointsSinceWrite(m_account) >=
                             std::max(minCheckpointsBetweenWrites, records.size() / 2);
        if (durable || m_disk->failed(m_account))
            m_disk->write(records, m_account);
        else if (!inPlace || compact || !m_disk->checkpointInBackground(records.at(at), m_account))
            m_disk->writeInBackground(records, m_account);
    }
    QList<SiteSyncRecord> previous = std::exchange(m_records, std::move(records));
    if (!inPlace)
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
    if (m_disk)
        m_disk->release(std::move(previous));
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
