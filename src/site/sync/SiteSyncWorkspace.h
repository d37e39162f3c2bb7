#pragma once

#include "model/SyncDocumentIdentity.h"
#include "site/account/SiteRecords.h"
#include "site/sync/SiteSyncRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lumetra {

class OrganizationStore;
class SiteSyncDisk;
class SiteSyncService;

// The sync engine of one web-service account: one record per scenario of the account kept on
// this computer, persisted through the account's store and exchanged through its service. It
// works offline on the local copies. Main thread. Views read the published state and are told
// of each change by its signal, emitted once the whole change (list, index, counters) is done.
class SiteSyncWorkspace : public QObject
{
    Q_OBJECT

public:
    // The record's identity, where its working file was and its last agreed copy: the local
    // files that hold anything else keep edits that never reached the site.
    using RemovedFromSite =
        std::function<void(const SyncDocumentIdentity &, const std::optional<QString> &,
                           const std::optional<Scenario> &)>;

    // Reads the account's records from `disk` (none without a store: the records then live in
    // memory only); throws the store's error when they cannot be read. `organization` must
    // outlive the workspace.
    SiteSyncWorkspace(SiteSyncAccount account, std::unique_ptr<SiteSyncService> service,
                      std::shared_ptr<SiteSyncDisk> disk, OrganizationStore &organization,
                      QObject *parent = nullptr);
    ~SiteSyncWorkspace() override;

    const SiteSyncAccount &account() const { return m_account; }
    SiteSyncService &service() const { return *m_service; }
    OrganizationStore &organization() const { return m_organization; }
    SiteSyncDisk *disk() const { return m_disk.get(); }

    const QList<SiteSyncRecord> &records() const { return m_records; }
    // Only tells that a record changed; an absent entry reads as 0.
    const QHash<QUuid, quint64> &recordVersions() const { return m_recordVersions; }
    quint64 recordVersion(const QUuid &id) const { return m_recordVersions.value(id, 0); }
    const QList<SiteDesignSummary> &remoteDesigns() const { return m_remoteDesigns; }
    const QSet<QUuid> &syncing() const { return m_syncing; }
    bool refreshing() const { return m_refreshing; }

    std::optional<SiteSyncRecord> record(const QUuid &id) const;
    std::optional<SiteSyncRecord> record(const SyncDocumentIdentity &identity) const
    {
        return record(identity.id);
    }

    // Forgets what the last refresh listed, as when the account is disconnected.
    void clearRemoteDesigns();

    const RemovedFromSite &onRemovedFromSite() const { return m_onRemovedFromSite; }
    void setOnRemovedFromSite(RemovedFromSite callback)
    {
        m_onRemovedFromSite = std::move(callback);
    }

    // Record operations, leaving shares, sharing marks and the presence relay.
    // Asked to stage at once what the open windows of a record hold, before the record is copied
    // or dropped, so that nothing typed in the last moments is left out.
    using StageOpenDocuments = std::function<void(const QUuid &)>;
    void setStageOpenDocuments(StageOpenDocuments hook) { m_stageOpenDocuments = std::move(hook); }

    // A new record holding `scenario` unchanged, put first and uploaded by its next sync; the
    // caller links its document to the identity. A caller that wrote the identity into the file
    // first gives its id.
    SyncDocumentIdentity addLocal(const Scenario &scenario,
                                  const std::optional<QUuid> &id = std::nullopt);
    // A scenario of its own, never uploaded, from a record deleted on the site (which stays).
    SiteSyncRecord copyDeleted(const QUuid &id);
    // The record that holds the design, fetched when there is none yet.
    QCoro::Task<SiteSyncRecord> downloadToMac(qint64 designID);
    std::optional<SiteDesignSummary> summary(std::optional<qint64> designID) const;
    // Where the record's working file is, whether or not it or the record exists.
    QString workingFileURL(const QUuid &id) const;
    // Writes the record's working copy, with its identity, to its working file.
    QString workingFile(const QUuid &id);
    // Deletes on the site first when the site has the design, then here.
    QCoro::Task<void> deleteRecord(QUuid id);
    // A design that has no record here.
    QCoro::Task<void> deleteRemote(SiteDesignSummary summary);
    // Drops the record here only; open documents stay open.
    void remove(const QUuid &id);
    // Resolves a conflict by taking the site's version and keeping the local one as a new
    // scenario, which is returned.
    SiteSyncRecord keepBoth(const QUuid &id);

    // Takes the signed-in user off a design shared with them. Without a known user id nothing is
    // sent. Unsent local work is kept as a scenario of its own before the record goes.
    QCoro::Task<void> leave(qint64 designID, std::optional<qint64> userID);
    // The share sheet's invitation and member removal, keeping the listed "shared" mark in step.
    QCoro::Task<SiteSharing> invite(qint64 designID, QString email, SiteShareRole role);
    QCoro::Task<std::optional<SiteSharing>> removeMember(qint64 designID, qint64 userID);
    // One presence report of an open document; none for a record the site does not hold.
    QCoro::Task<std::optional<SitePresence>> presence(QUuid id, QString clientID,
                                                      std::optional<QString> focus, bool leave);

private:
    // The first record that holds the design.
    std::optional<SiteSyncRecord> recordOfDesign(qint64 designID) const;
    void removeRemoteDesign(qint64 designID);
    // Commits the list without the record, then deletes its working file (errors ignored).
    void dropRecord(const QUuid &id);
    QCoro::Task<void> deleteOnSite(qint64 designID, qint64 revision);
    void markShared(qint64 designID, const SiteSharing &sharing);
    // Drops a record whose design left the account, its working file with it, and tells
    // onRemovedFromSite.
    void forgetRecord(const QUuid &id);

    StageOpenDocuments m_stageOpenDocuments;

public:
    // Staging, synchronisation and refresh.
    // Moves the account's folders, tags and favourites after a listing that carries folders.
    using OrganizationSync = std::function<QCoro::Task<void>(QList<SiteDesignSummary> items,
                                                             QList<SiteRemoteFolder> folders)>;

    static constexpr std::chrono::milliseconds organizationSyncDelay{1200};
    // A stale revision is downloaded and merged again this many times before giving up.
    static constexpr int maxSaveRetries = 3;
    // Files moved to the Trash through onRemovedFromSite per refresh; beyond that the records
    // are only marked deleted on the site and wait for the user.
    static constexpr qsizetype maxForgottenPerRefresh = 10;
    static constexpr std::chrono::milliseconds firstRetryDelay{2000};
    static constexpr std::chrono::milliseconds maxRetryDelay{300000};

    // Puts an open document's scenario into its record: a checkpoint of the record when the store
    // can take one (in the background with persistAsync), a full write otherwise. `previous` is
    // the copy the caller last agreed with; another one in the record is refused.
    void stage(const SyncDocumentIdentity &identity, const Scenario &scenario,
               const std::optional<Scenario> &previous, bool persistAsync);
    // Never fails. Records that wait for the user are left alone; a request during a running
    // pass is served by one more pass; a failure that time can mend is retried with back-off,
    // one that needs the user is told through automaticSyncFailed.
    QCoro::Task<void> synchronizeAutomatically(QUuid id);
    // Runs synchronizeAutomatically after `delay` on the workspace's own timer, so a window that
    // closes meanwhile hands its pending sync over instead of cancelling it.
    void scheduleAutomaticSync(const QUuid &id, std::chrono::milliseconds delay);
    // After reconnecting: every record with unsent changes, at once.
    void synchronizePending();
    QCoro::Task<void> synchronize(QUuid id);
    // Does nothing while a refresh runs.
    QCoro::Task<void> refresh();
    void scheduleOrganizationSync();
    bool organizationSyncScheduled() const;
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds max);
    void setOrganizationSyncDelay(std::chrono::milliseconds delay);
    bool automaticSyncScheduled(const QUuid &id) const;

    // Saves or stages every open window of the account before records are forgotten.
    std::function<void()> flushOpenDocuments;
    OrganizationSync organizationSync;

    // An automatic synchronisation stopped on an error that only the user can mend.
    Q_SIGNAL void automaticSyncFailed(const QUuid &id, const QString &message);
    // Why the record's last synchronisation, automatic or not, did not get through; none once
    // one succeeds. A cancelled pass or one refused as busy leaves it as it was.
    std::optional<QString> lastFailure(const QUuid &id) const;
    // Some record of the list has unsent work whose last synchronisation failed.
    bool failing() const;
    Q_SIGNAL void failuresChanged();

private:
    QCoro::Task<void> firstUpload(QUuid id);
    QCoro::Task<void> update(QUuid id, qint64 remoteID);
    QCoro::Task<void> recover(QUuid id, bool hadSiteID, std::exception_ptr failure);
    // A 404 of the sync path: forgotten only when a listing leaves the design out too.
    QCoro::Task<void> forgetConfirmed(QUuid id, qint64 remoteID);
    void integrate(const SiteDesign &design, const QUuid &id);
    QCoro::Task<void> forgetScenariosDeletedOnSite(QSet<qint64> listed);
    // True when the record is gone (or was unknown); false when kept and marked.
    bool forgetDeletedOnSite(const QUuid &id, bool mayRemove = true);
    void automaticSyncEnded(const QUuid &id, std::exception_ptr failure);
    void setSyncing(const QUuid &id, bool on);
    std::optional<qsizetype> position(const QUuid &id) const;

    QSet<QUuid> m_queuedAutomatic;
    // Records whose automatic loop runs now: it serves what was queued during its own pass.
    QSet<QUuid> m_automaticLoops;
    QHash<QUuid, QTimer *> m_automaticTimers;
    QHash<QUuid, int> m_retryAttempts;
    QHash<QUuid, QString> m_lastFailures;
    // The copy of an update whose answer never came: the site may hold it, and finding it there
    // is finding this computer's own work, not a co-editor's.
    QHash<QUuid, Scenario> m_unconfirmedUploads;
    void setLastFailure(const QUuid &id, std::exception_ptr failure);
    std::chrono::milliseconds m_firstRetryDelay = firstRetryDelay;
    std::chrono::milliseconds m_maxRetryDelay = maxRetryDelay;
    QTimer *m_organizationSyncTimer = nullptr;

public:
signals:
    void recordsChanged();
    void recordVersionsChanged();
    void remoteDesignsChanged();
    void syncingChanged();
    void refreshingChanged();
    // The site's copy of the record is about to be merged into its working copy: open windows
    // stage what they hold now, so that the merge, or the conflict it keeps, has every edit.
    void aboutToMerge(const QUuid &id);
    // The account may only read the record's design now: the record took the site's version,
    // and its unsent work became a scenario of its own, listed under `copyName`.
    void localCopyKept(const QUuid &id, const QString &copyName);

private:
    // The tests' way to the state that only the workspace's own operations change.
    friend struct SiteSyncWorkspaceAccess;

    // Hands the list to the store first: when that fails nothing in memory changes. A change of
    // the named record alone goes as its checkpoint, any other as a complete write, both queued
    // (a queued write that fails makes the next commit write at once and throw), or written
    // before returning when `durable`. A named record has its counter raised; without one every
    // counter is, and those of records that left the list are dropped.
    void commit(QList<SiteSyncRecord> records, const std::optional<QUuid> &changedID,
                bool durable = false);
    void rebuildIndex();
    void bumpVersion(const QUuid &id);
    void setSyncing(QSet<QUuid> syncing);
    void setRefreshing(bool refreshing);

    SiteSyncAccount m_account;
    std::unique_ptr<SiteSyncService> m_service;
    OrganizationStore &m_organization;
    std::shared_ptr<SiteSyncDisk> m_disk;
    QList<SiteSyncRecord> m_records;
    QHash<QUuid, quint64> m_recordVersions;
    QList<SiteDesignSummary> m_remoteDesigns;
    QSet<QUuid> m_syncing;
    bool m_refreshing = false;
    QHash<QUuid, qsizetype> m_recordIndices;
    RemovedFromSite m_onRemovedFromSite;
};

} // namespace lumetra
