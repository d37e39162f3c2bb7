/*
 * Adds, downloads, copies, deletes and settles the records of a workspace. Each change builds a
 * new record list or record and hands it to the state to commit. Operations that wait for the
 * service hold a guarded pointer to the workspace and test it after the wait, before touching the
 * state again. An id in the syncing set blocks deletion, copying and conflict settling, so two
 * operations do not work on one record at once.
 */
#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncDisk.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "site/sync/SiteSyncWorkspacePrivate.h"

#include <QDateTime>
#include <QPointer>

namespace lumetra {

using namespace Qt::StringLiterals;
using Kind = SiteSyncError::Kind;

namespace {

// Takes the id out of the syncing set on every way out, unless the workspace went meanwhile.
class SyncingHold
{
public:
    // The destructor takes the id out even if it was in the set beforehand, so the caller must
    // check that the record is not syncing first.
    SyncingHold(SiteSyncWorkspace *workspace, SiteSyncState &state, QUuid id)
        : m_workspace(workspace)
        , m_state(state)
        , m_id(id)
    {
        m_state.setSyncing(m_state.syncing() + QSet<QUuid>{m_id});
    }
    ~SyncingHold()
    {
        // The state is reached by reference and must not be touched once the workspace is
        // destroyed; the guarded pointer is null by then.
        if (m_workspace)
            m_state.setSyncing(m_state.syncing() - QSet<QUuid>{m_id});
    }
    // A copy would release the id at its own destruction, while the first hold still needs it.
    SyncingHold(const SyncingHold &) = delete;
    SyncingHold &operator=(const SyncingHold &) = delete;

private:
    QPointer<SiteSyncWorkspace> m_workspace;
    SiteSyncState &m_state;
    QUuid m_id;
};

} // namespace

SyncDocumentIdentity SiteSyncWorkspace::addLocal(const Scenario &scenario,
                                                 const std::optional<QUuid> &id)
{
    // An id given by the caller must be new to the list, since records are looked up by id.
    if (id && d->state.record(*id))
        throw SiteSyncError(Kind::invalidResponse);
    SiteSyncRecord added;
    added.id = id.value_or(QUuid::createUuid());
    added.local = scenario;
    QList<SiteSyncRecord> list = d->state.records();
    list.prepend(added);
    // The caller has already marked its file with the identity: the record is on disk before
    // the file can be reopened, and a failure to write it reaches the caller.
    d->state.commit(std::move(list), added.id, true);
    return SyncDocumentIdentity{added.id, d->state.account().key};
}

// Makes a fresh record from the local content of one deleted on the site. The deleted record stays
// in the list, and the copy has no remote id, revision or base, so its status is pending.
SiteSyncRecord SiteSyncWorkspace::copyDeleted(const QUuid &id)
{
    const std::optional<SiteSyncRecord> deleted = d->state.record(id);
    if (d->state.syncing().contains(id) || !deleted || !deleted->remoteMissing)
        throw SiteSyncError(Kind::invalidResponse);
    SiteSyncRecord copy;
    copy.id = QUuid::createUuid();
    copy.local = deleted->local;
    QList<SiteSyncRecord> list = d->state.records();
    list.prepend(copy);
    d->state.commit(std::move(list), std::nullopt);
    return copy;
}

// Returns the record already held for the design without asking the service; otherwise downloads
// it and adds a record.
QCoro::Task<SiteSyncRecord> SiteSyncWorkspace::downloadToMac(qint64 designID)
{
    if (const std::optional<SiteSyncRecord> held = d->state.recordOfDesign(designID))
        co_return *held;
    QPointer<SiteSyncWorkspace> alive(this);
    const SiteDesign design = co_await d->service->download(designID);
    if (!alive)
        throw CancellationError();
    // Two quick requests for one design make one record.
    if (const std::optional<SiteSyncRecord> held = d->state.recordOfDesign(designID))
        co_return *held;
    SiteSyncRecord fetched;
    fetched.id = QUuid::createUuid();
    fetched.remoteID = design.id;
    fetched.revision = design.revision;
    fetched.local = design.document;
    // Base and local start equal, so the new record's status is synced.
    fetched.base = design.document;
    fetched.lastSyncedAt = QDateTime::currentDateTimeUtc();
    // Left unset for other roles, which also leaves the key out of the saved JSON.
    if (design.role == u"viewer"_s)
        fetched.readOnly = true;
    QList<SiteSyncRecord> list = d->state.records();
    list.prepend(fetched);
    d->state.commit(std::move(list), std::nullopt);
    co_return fetched;
}

// Builds a path from the account folder and the id alone; neither a record nor a file has to
// exist, only a disk.
QString SiteSyncWorkspace::workingFileURL(const QUuid &id) const
{
    if (!d->state.disk())
        throw SiteSyncError(Kind::missing);
    return d->state.disk()->accountFolder(d->state.account()) + u"/Documents/"_s +
           SyncDocumentIdentity::uuidText(id) + u".json"_s;
}

QString SiteSyncWorkspace::workingFile(const QUuid &id)
{
    const std::optional<SiteSyncRecord> held = d->state.record(id);
    if (!d->state.disk() || !held)
        throw SiteSyncError(Kind::missing);
    return d->state.disk()->workingFile(*held, d->state.account());
}

// Deletes on the site first and locally afterwards, so a refusal by the service leaves the record
// in place.
QCoro::Task<void> SiteSyncWorkspace::deleteRecord(QUuid id)
{
    if (d->state.syncing().contains(id))
        throw SiteSyncError(Kind::busy);
    const std::optional<SiteSyncRecord> held = d->state.record(id);
    if (!held)
        throw SiteSyncError(Kind::missing);
    // Never uploaded, or already gone from the site: there is nothing to delete remotely.
    if (!held->remoteID || held->remoteMissing) {
        remove(id);
        co_return;
    }
    // The service is told which revision is being deleted, so a record without one cannot be sent.
    if (!held->revision)
        throw SiteSyncError(Kind::invalidResponse);
    QPointer<SiteSyncWorkspace> alive(this);
    {
        SiteSyncWorkspacePrivate &w = *d;
        // The inner block ends the hold before remove() is called below, which would otherwise
        // find the id still syncing and throw busy.
        const SyncingHold hold(this, w.state, id);
        co_await w.deleteOnSite(*held->remoteID, *held->revision);
    }
    if (!alive)
        throw CancellationError();
    // Gone from the site: the listing must not offer it again as a design of the account.
    d->state.removeRemoteDesign(*held->remoteID);
    remove(id);
}

// Works from a listing entry and touches no local record.
QCoro::Task<void> SiteSyncWorkspace::deleteRemote(SiteDesignSummary summary)
{
    QPointer<SiteSyncWorkspace> alive(this);
    co_await d->deleteOnSite(summary.id, summary.revision);
    if (!alive)
        throw CancellationError();
    d->state.removeRemoteDesign(summary.id);
}

// Returns normally only when the design is gone from the site. A conflict becomes
// changedBeforeDeletion, and a missing answer is checked by downloading the design: if that is
// missing too the deletion counts as done, if it succeeds the site kept the design and
// deletionUnavailable is thrown.
QCoro::Task<void> SiteSyncWorkspacePrivate::deleteOnSite(qint64 designID, qint64 revision)
{
    QPointer<SiteSyncWorkspace> alive(&q);
    // C++ does not allow co_await inside a catch handler, so the kind is noted here and dealt with
    // after it.
    std::optional<Kind> refused;
    try {
        co_await service->deleteDesign(designID, revision);
    } catch (const SiteSyncError &error) {
        if (error.kind() != Kind::missing && error.kind() != Kind::conflict)
            throw;
        refused = error.kind();
    }
    if (!refused)
        co_return;
    if (!alive)
        throw CancellationError();
    if (*refused == Kind::conflict)
        throw SiteSyncError(Kind::changedBeforeDeletion);
    // Only the service's own 404 reaches here; a site that still returns the design kept it.
    bool gone = false;
    try {
        // The document is discarded; only whether the download fails matters.
        co_await service->download(designID);
    } catch (const SiteSyncError &error) {
        if (error.kind() != Kind::missing)
            throw;
        gone = true;
    }
    if (!gone)
        throw SiteSyncError(Kind::deletionUnavailable);
}

// Local only: the site is not contacted. The checks are made here because dropRecord makes none.
void SiteSyncWorkspace::remove(const QUuid &id)
{
    if (d->state.syncing().contains(id))
        throw SiteSyncError(Kind::busy);
    if (!d->state.record(id))
        throw SiteSyncError(Kind::missing);
    d->dropRecord(id);
}

void SiteSyncWorkspacePrivate::dropRecord(const QUuid &id)
{
    QList<SiteSyncRecord> remaining = state.records();
    remaining.removeIf([&id](const SiteSyncRecord &each) { return each.id == id; });
    // The record goes before its file: if the commit throws, the working file is still there.
    state.commit(std::move(remaining), std::nullopt);
    if (state.disk()) {
        // The record is already gone, so a file that cannot be removed does not make the operation
        // fail.
        try {
            state.disk()->removeWorkingFile(id, state.account());
        } catch (const std::exception &) {
        }
    }
}

// Settles a conflict by giving the site's version the record's place and id, while the local
// version becomes a new record under its copy name.
SiteSyncRecord SiteSyncWorkspace::keepBoth(const QUuid &id)
{
    const std::optional<qsizetype> position = d->state.position(id);
    const std::optional<SiteSyncRecord> held = d->state.record(id);
    if (d->state.syncing().contains(id) || !held || !held->remoteConflict)
        throw SiteSyncError(Kind::invalidResponse);
    const SiteSyncRecord copy = SiteSyncLocalCopy::renamedCopy(held->local);
    // Refers into held, not settled, so it stays valid when settled's conflict is cleared below.
    const SiteDesign &site = *held->remoteConflict;
    SiteSyncRecord settled = *held;
    settled.local = site.document;
    settled.base = site.document;
    settled.revision = site.revision;
    settled.lastSyncedAt = QDateTime::currentDateTimeUtc();
    settled.remoteConflict.reset();
    // The settled record and the copy go in one call, so the local version is not replaced without
    // its copy being handed over.
    d->state.commitRecordAdding(*position, std::move(settled), copy);
    return copy;
}

} // namespace lumetra
