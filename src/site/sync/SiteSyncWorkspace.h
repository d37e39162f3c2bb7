#pragma once

#include "model/SyncDocumentIdentity.h"
#include "site/account/SiteRecords.h"
#include "site/sync/SiteSyncRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lumetra {

class OrganizationStore;
class SiteAutomaticSync;
class SiteSyncDisk;
class SiteSyncFailures;
class SiteSyncHost;
class SiteSyncService;
class SiteSyncSharing;
class SiteSyncState;
class SiteSyncWorkspacePrivate;

// The sync engine of one web-service account: one record per scenario of the account kept on
// this computer, persisted through the account's store and exchanged through its service. It
// works offline on the local copies. Main thread. Views read the published state and are told
// of each change by its signal, emitted once the whole change (list, index, counters) is done.
// The parts it owns: its published state and record list (state()), the automatic passes and
// their timers (automatic()), why passes failed (failures()), shares and presence (sharing()).
class SiteSyncWorkspace : public QObject
{
    Q_OBJECT

public:
    // Files moved to the Trash through the host per refresh; beyond that the records are only
    // marked deleted on the site and wait for the user.
    static constexpr qsizetype maxForgottenPerRefresh = 10;

    // Reads the account's records from `disk` (none without a store: the records then live in
    // memory only); throws the store's error when they cannot be read. `organization` must
    // outlive the workspace.
    SiteSyncWorkspace(SiteSyncAccount account, std::unique_ptr<SiteSyncService> service,
                      std::shared_ptr<SiteSyncDisk> disk, OrganizationStore &organization,
                      QObject *parent = nullptr);
    ~SiteSyncWorkspace() override;

    const SiteSyncAccount &account() const;
    SiteSyncService &service() const;
    OrganizationStore &organization() const;
    SiteSyncDisk *disk() const;

    // The published state, also reachable through state().
    const QList<SiteSyncRecord> &records() const;
    // Only tells that a record changed; an absent entry reads as 0.
    const QHash<QUuid, quint64> &recordVersions() const;
    quint64 recordVersion(const QUuid &id) const;
    std::optional<SiteSyncRecord> record(const QUuid &id) const;
    std::optional<SiteSyncRecord> record(const SyncDocumentIdentity &identity) const
    {
        return record(identity.id);
    }
    const QList<SiteDesignSummary> &remoteDesigns() const;
    std::optional<SiteDesignSummary> summary(std::optional<qint64> designID) const;
    const QSet<QUuid> &syncing() const;
    bool refreshing() const;

    // Its commit is the one step that replaces the record list. Callers change records through
    // the operations below, which keep the busy marks; tests and benches seed records here.
    SiteSyncState &state() const;
    SiteAutomaticSync &automatic() const;
    SiteSyncFailures &failures() const;
    SiteSyncSharing &sharing() const;
    // The open documents and the organization; none leaves them out.
    SiteSyncHost *host() const;
    void setHost(std::shared_ptr<SiteSyncHost> host);

    // A new record holding `scenario` unchanged, put first and uploaded by its next sync; the
    // caller links its document to the identity. A caller that wrote the identity into the file
    // first gives its id.
    SyncDocumentIdentity addLocal(const Scenario &scenario,
                                  const std::optional<QUuid> &id = std::nullopt);
    // A scenario of its own, never uploaded, from a record deleted on the site (which stays).
    SiteSyncRecord copyDeleted(const QUuid &id);
    // The record that holds the design, fetched when there is none yet.
    QCoro::Task<SiteSyncRecord> downloadToMac(qint64 designID);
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

    // Puts an open document's scenario into its record: a checkpoint of the record when the store
    // can take one (in the background with persistAsync), a full write otherwise. `previous` is
    // the copy the caller last agreed with; another one in the record is refused.
    void stage(const SyncDocumentIdentity &identity, const Scenario &scenario,
               const std::optional<Scenario> &previous, bool persistAsync);
    QCoro::Task<void> synchronize(QUuid id);
    // Does nothing while a refresh runs.
    QCoro::Task<void> refresh();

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
    std::unique_ptr<SiteSyncWorkspacePrivate> d;
};

} // namespace lumetra
