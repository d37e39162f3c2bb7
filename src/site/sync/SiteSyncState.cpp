/*
 * Keeps the account's records in memory and in its store, and signals each change. A change is
 * written or queued before it is published; then list, index and counters are brought in step and
 * the signals go out. A change of one record tries a small checkpoint first, and a complete write
 * takes over when checkpoints have piled up, a write has failed or the store declines. The site's
 * listing and the busy marks are held in memory only.
 */
#include "site/sync/SiteSyncState.h"

#include "model/UserError.h"
#include "site/sync/SiteSyncDisk.h"

#include <algorithm>

namespace lumetra {

SiteSyncState::SiteSyncState(SiteSyncAccount account, std::shared_ptr<SiteSyncDisk> disk,
                             QObject *parent)
    : QObject(parent)
    , m_account(std::move(account))
    , m_disk(std::move(disk))
{
    if (m_disk)
        m_records = m_disk->read(m_account);
    rebuildIndex();
}

SiteSyncState::~SiteSyncState()
{
    // Only a failed write is made good here, at once. A UserError is swallowed because an
    // exception leaving a destructor ends the program.
    if (m_disk && m_disk->failed(m_account)) {
        try {
            m_disk->write(m_records, m_account);
        } catch (const UserError &) {
        }
    }
}

std::optional<SiteSyncRecord> SiteSyncState::record(const QUuid &id) const
{
    const std::optional<qsizetype> at = position(id);
    return at ? std::optional<SiteSyncRecord>(m_records.at(*at)) : std::nullopt;
}

std::optional<qsizetype> SiteSyncState::position(const QUuid &id) const
{
    const auto found = m_recordIndices.constFind(id);
    if (found == m_recordIndices.constEnd())
        return std::nullopt;
    // Entries count from m_front, which drops by one for each record put first. After one such
    // insertion m_front is -1: the new record's entry -1 gives position 0, and the former first
    // record's entry 0 gives 1.
    const qsizetype at = *found - m_front;
    if (at < 0 || at >= m_records.size())
        return std::nullopt;
    return at;
}

std::optional<SiteSyncRecord> SiteSyncState::recordOfDesign(qint64 designID) const
{
    for (const SiteSyncRecord &record : m_records) {
        if (record.remoteID == designID)
            return record;
    }
    return std::nullopt;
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

void SiteSyncState::commit(QList<SiteSyncRecord> records, const std::optional<QUuid> &changedID,
                           bool durable)
{
    // An absent or unknown id gives -1, which onlyOneChanged() refuses, so a complete write and a
    // new index follow.
    const qsizetype at = changedID ? position(*changedID).value_or(-1) : -1;
    const bool inPlace = onlyOneChanged(records, m_records, at);
    if (m_disk) {
        // The limit grows with the list: 100 records allow 64 checkpoints, 300 allow 150.
        const bool compact = m_disk->checkpointsSinceWrite(m_account) >=
                             std::max(minCheckpointsBetweenWrites, records.size() / 2);
        // The order matters: the checkpoint is tried last, and records.at(at) is valid there only
        // because `inPlace` has proved `at` in range. A write that throws here leaves m_records as
        // it was.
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
        // Looks the ids up in the new index: without a changed id `inPlace` is false, so the index
        // has been rebuilt by now.
        for (const SiteSyncRecord &record : previous) {
            if (!m_recordIndices.contains(record.id))
                m_versions.remove(record.id);
        }
    }
    // Handed over last, since the loop above still reads the old list.
    if (m_disk)
        m_disk->release(std::move(previous));
    emit recordsChanged();
    emit recordVersionsChanged();
}

void SiteSyncState::commitRecord(qsizetype at, SiteSyncRecord record)
{
    Q_ASSERT(at >= 0 && at < m_records.size() && m_records.at(at).id == record.id);
    const bool compact = m_disk && m_disk->checkpointsSinceWrite(m_account) >=
                                       std::max(minCheckpointsBetweenWrites, m_records.size() / 2);
    // checkpoint() gets a copy, so `record` is still whole for the fallback when the store
    // declines.
    if (m_disk && !compact && !m_disk->failed(m_account) && checkpoint(at, record, true))
        return;
    if (!m_disk) {
        const QUuid id = record.id;
        m_records[at] = std::move(record);
        bumpVersion(id);
        emit recordsChanged();
        emit recordVersionsChanged();
        return;
    }
    // commit() compares its list with m_records to find what changed, so the change has to go into
    // a copy.
    QList<SiteSyncRecord> records = m_records;
    records[at] = std::move(record);
    const QUuid id = records.at(at).id;
    commit(std::move(records), id);
}

void SiteSyncState::commitRecordAdding(qsizetype at, SiteSyncRecord record, SiteSyncRecord added)
{
    Q_ASSERT(at >= 0 && at < m_records.size() && m_records.at(at).id == record.id);
    const QUuid id = record.id;
    const QUuid addedID = added.id;
    // A repeated id must index its later position, which only a new index gives.
    if (m_recordIndices.contains(addedID)) {
        // The list grows, so commit() rebuilds the index; without a changed id it also raises
        // every counter.
        QList<SiteSyncRecord> records = m_records;
        records[at] = std::move(record);
        records.prepend(std::move(added));
        commit(std::move(records), std::nullopt);
        return;
    }
    // The list changes before the write, which needs it complete; `replaced` keeps the old record
    // for the way back.
    SiteSyncRecord replaced = std::exchange(m_records[at], std::move(record));
    m_records.prepend(std::move(added));
    try {
        if (m_disk && m_disk->failed(m_account))
            m_disk->write(m_records, m_account);
        else if (m_disk)
            m_disk->writeInBackground(m_records, m_account);
    } catch (...) {
        // The added record goes first: it had moved the replaced one from `at` to at + 1.
        m_records.removeFirst();
        m_records[at] = std::move(replaced);
        throw;
    }
    m_recordIndices.insert(addedID, --m_front);
    bumpVersion(id);
    bumpVersion(addedID);
    emit recordsChanged();
    emit recordVersionsChanged();
}

bool SiteSyncState::checkpoint(qsizetype at, SiteSyncRecord record, bool async)
{
    // The id check refuses a position that no longer belongs to this record. A checkpoint replaces
    // a record's content and not its place, so the index stays valid without a rebuild.
    if (!m_disk || at < 0 || at >= m_records.size() || m_records.at(at).id != record.id)
        return false;
    const bool taken = async ? m_disk->checkpointInBackground(record, m_account)
                             : m_disk->checkpoint(record, m_account);
    if (!taken)
        return false;
    const QUuid id = record.id;
    m_records[at] = std::move(record);
    bumpVersion(id);
    emit recordsChanged();
    emit recordVersionsChanged();
    return true;
}

void SiteSyncState::rebuildIndex()
{
    QHash<QUuid, qsizetype> indices;
    indices.reserve(m_records.size());
    // A repeated id keeps its later position.
    for (qsizetype i = 0; i < m_records.size(); ++i)
        indices.insert(m_records.at(i).id, i);
    m_recordIndices = std::move(indices);
    m_front = 0;
}

void SiteSyncState::setVersion(const QUuid &id, quint64 version) { m_versions.insert(id, version); }

// An id without a counter starts at 0 here and becomes 1, so it differs from the 0 that version()
// reads for an absent entry.
void SiteSyncState::bumpVersion(const QUuid &id)
{
    // Unsigned: the largest value wraps to 0.
    quint64 &version = m_versions[id];
    ++version;
}

void SiteSyncState::setRemoteDesigns(QList<SiteDesignSummary> designs)
{
    m_remoteDesigns = std::move(designs);
    emit remoteDesignsChanged();
}

std::optional<SiteDesignSummary> SiteSyncState::summary(std::optional<qint64> designID) const
{
    if (!designID)
        return std::nullopt;
    for (const SiteDesignSummary &design : m_remoteDesigns) {
        if (design.id == *designID)
            return design;
    }
    return std::nullopt;
}

void SiteSyncState::removeRemoteDesign(qint64 designID)
{
    const qsizetype removed = m_remoteDesigns.removeIf(
        [designID](const SiteDesignSummary &design) { return design.id == designID; });
    if (removed > 0)
        emit remoteDesignsChanged();
}

void SiteSyncState::setShared(qint64 designID, bool shared)
{
    // Only the first entry with this id is considered; a design that is not listed changes nothing
    // and sends no signal.
    for (SiteDesignSummary &design : m_remoteDesigns) {
        if (design.id != designID)
            continue;
        if (design.shared != shared) {
            design.shared = shared;
            emit remoteDesignsChanged();
        }
        return;
    }
}

void SiteSyncState::setSyncing(QSet<QUuid> syncing)
{
    m_syncing = std::move(syncing);
    emit syncingChanged();
}

void SiteSyncState::setSyncing(const QUuid &id, bool on)
{
    // Works on a copy and publishes through the other overload, which signals even when the set
    // ends up the same.
    QSet<QUuid> syncing = m_syncing;
    if (on)
        syncing.insert(id);
    else
        syncing.remove(id);
    setSyncing(std::move(syncing));
}

void SiteSyncState::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    emit refreshingChanged();
}

} // namespace lumetra
