#pragma once

#include "site/account/SiteRecords.h"
#include "site/sync/SiteSyncRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>

namespace lumetra {

class SiteSyncDisk;

// What a workspace publishes: its record list kept in step with the account's store, a change
// counter per record, the site's last listing and which records have a request in flight. Each
// signal comes once the whole change (list, index, counters) is done. Main thread.
class SiteSyncState : public QObject
{
    Q_OBJECT

public:
    // Reads the account's records from `disk` (none without a store: the records then live in
    // memory only); throws the store's error when they cannot be read.
    SiteSyncState(SiteSyncAccount account, std::shared_ptr<SiteSyncDisk> disk,
                  QObject *parent = nullptr);
    // A queued write that failed would otherwise leave the last changes in memory only.
    ~SiteSyncState() override;

    const SiteSyncAccount &account() const { return m_account; }
    SiteSyncDisk *disk() const { return m_disk.get(); }

    const QList<SiteSyncRecord> &records() const { return m_records; }
    std::optional<SiteSyncRecord> record(const QUuid &id) const;
    std::optional<qsizetype> position(const QUuid &id) const;
    // The first record that holds the design.
    std::optional<SiteSyncRecord> recordOfDesign(qint64 designID) const;

    // Hands the list to the store first: when that fails nothing in memory changes. A change of
    // the named record alone goes as its checkpoint, any other as a complete write, both queued
    // (a queued write that fails makes the next commit write at once and throw), or written
    // before returning when `durable`. A named record has its counter raised; without one every
    // counter is, and those of records that left the list are dropped.
    void commit(QList<SiteSyncRecord> records, const std::optional<QUuid> &changedID,
                bool durable = false);
    // commit() of a list that differs from the current one in the record at `at` alone, without
    // copying the list: what every pass of a sync commits, so that a sync of the whole account
    // costs no more per record than a sync of one. The complete write it falls back to, when the
    // store wants one, comes once every many checkpoints.
    void commitRecord(qsizetype at, SiteSyncRecord record);
    // commitRecord() of the record at `at` together with `added` put first (a local version
    // kept apart): a change of the list, so its complete write is queued with a snapshot, but
    // the list is changed in place, not copied and indexed anew, and only the two records have
    // their counters raised, so that the window's thread pays nothing per record.
    void commitRecordAdding(qsizetype at, SiteSyncRecord record, SiteSyncRecord added);
    // Replaces the record at `at` with `record` as its checkpoint alone, when the store takes
    // one (in the background with `async`); false, with nothing changed, when it cannot.
    bool checkpoint(qsizetype at, SiteSyncRecord record, bool async);

    // Only tells that a record changed; an absent entry reads as 0.
    const QHash<QUuid, quint64> &versions() const { return m_versions; }
    quint64 version(const QUuid &id) const { return m_versions.value(id, 0); }
    // Starts the record's counter at `version`, as after a long session.
    void setVersion(const QUuid &id, quint64 version);
    void bumpVersion(const QUuid &id);

    const QList<SiteDesignSummary> &remoteDesigns() const { return m_remoteDesigns; }
    void setRemoteDesigns(QList<SiteDesignSummary> designs);
    std::optional<SiteDesignSummary> summary(std::optional<qint64> designID) const;
    void removeRemoteDesign(qint64 designID);
    // Published only when the listed mark changes: presence reports come every few seconds.
    void setShared(qint64 designID, bool shared);

    const QSet<QUuid> &syncing() const { return m_syncing; }
    void setSyncing(QSet<QUuid> syncing);
    void setSyncing(const QUuid &id, bool on);
    bool refreshing() const { return m_refreshing; }
    void setRefreshing(bool refreshing);

signals:
    void recordsChanged();
    void recordVersionsChanged();
    void remoteDesignsChanged();
    void syncingChanged();
    void refreshingChanged();

private:
    void rebuildIndex();

    SiteSyncAccount m_account;
    std::shared_ptr<SiteSyncDisk> m_disk;
    QList<SiteSyncRecord> m_records;
    // Positions counted from m_front, the index's entry of the first record, so that a record
    // put first indexes without moving the others' entries.
    QHash<QUuid, qsizetype> m_recordIndices;
    qsizetype m_front = 0;
    QHash<QUuid, quint64> m_versions;
    QList<SiteDesignSummary> m_remoteDesigns;
    QSet<QUuid> m_syncing;
    bool m_refreshing = false;
};

} // namespace lumetra
