/*
 * Removes one scenario in two phases: a request records what is to be removed and publishes a
 * confirmation, then the confirmation carries it out. An entry is treated as a record first, then
 * as a remote design, then as a plain local file. Records and remote designs are removed by
 * coroutines that mark their target in a shared set while they run, and a design shared with the
 * user is left rather than deleted. Failures end in the model's report.
 */
#include "site/library/SiteLibraryRemoval.h"

#include "model/L10n.h"
#include "model/UserError.h"
#include "site/library/SiteLibraryHost.h"
#include "site/library/SiteLibraryModelPrivate.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncHost.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "site/sync/SiteSyncSharing.h"
#include "site/sync/SiteSyncWorkspace.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using Confirmation = SiteLibraryRemoval::Confirmation;
using Pending = SiteLibraryModelPrivate::Pending;

// Keys for the shared `deleting` set. The prefix of the remote form, such as `remote-42` for id
// 42, keeps the two kinds apart.
QString marker(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QString remoteMarker(qint64 id) { return u"remote-"_s + QString::number(id); }

void setPending(SiteLibraryModelPrivate &d, std::optional<Pending> pending)
{
    // Stored before the signal, so a slot that calls `pendingConfirmation` already reads the new
    // state.
    d.pending = std::move(pending);
    emit d.q.confirmationChanged();
    d.touch();
}

// Builds the texts from the current state, not from the state at request time. The same pending
// record can therefore yield another dialog later, which `confirm` relies on. The optional that
// matches `kind` must be set, as it is read unchecked.
Confirmation present(const SiteLibraryModelPrivate &d, const Pending &pending)
{
    const QString leaveTitle = L10n::tr(u"Quitter ce scénario partagé ?"_s);
    const QString deleteTitle = L10n::tr(u"Supprimer ce scénario ?"_s);
    const QString leaveButton = L10n::tr(u"Quitter le partage"_s);
    const QString deleteButton = L10n::tr(u"Supprimer"_s);
    switch (pending.kind) {
    case Confirmation::Kind::record: {
        const bool shared = d.sharedWithMe(pending.record->remoteID);
        return Confirmation{pending.kind, shared ? leaveTitle : deleteTitle,
                            d.removal.removalWarning(*pending.record),
                            shared ? leaveButton : deleteButton};
    }
    case Confirmation::Kind::remote: {
        const bool shared = isShareRole(pending.summary->role);
        return Confirmation{
            pending.kind, shared ? leaveTitle : deleteTitle,
            shared ? SiteLibraryRemoval::leaveWarning()
                   : L10n::tr(u"Il sera définitivement supprimé de votre compte Lumetra."_s),
            shared ? leaveButton : deleteButton};
    }
    case Confirmation::Kind::file:
        break;
    }
    return Confirmation{pending.kind, L10n::tr(u"Placer ce scénario dans la Corbeille ?"_s),
                        L10n::tr(u"Le fichier local sera déplacé dans la Corbeille."_s),
                        deleteButton};
}

// Takes the record by value because the coroutine outlives its caller's copy. The model and the
// workspace are held by `QPointer`, since either may be destroyed while a request is suspended.
QCoro::Task<void> removeRecordTask(QPointer<SiteLibraryModel> self, SiteSyncRecord record)
{
    SiteLibraryModelPrivate &start = SiteLibraryModelPrivate::of(*self);
    QPointer<SiteSyncWorkspace> workspace = start.workspace;
    std::exception_ptr failure;
    try {
        if (record.remoteID && start.sharedWithMe(record.remoteID)) {
            // Never the deletion path: without a user id leaving is refused, and the design
            // stays its owner's.
            co_await workspace->sharing().leave(*record.remoteID, start.userID());
        } else {
            // Both are read before the deletion, while the workspace still has the record; the
            // host needs them afterwards.
            const QString workingFile = workspace->workingFileURL(record.id);
            const SyncDocumentIdentity identity{record.id, workspace->account().key};
            co_await workspace->deleteRecord(record.id);
            // The workspace may have gone during the wait, so it is tested again before its host
            // is told.
            if (workspace && workspace->host())
                workspace->host()->removedFromSite(identity, workingFile, record.local);
        }
    } catch (...) {
        // Kept rather than reported here: the model may no longer exist, which is checked first
        // below.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    SiteLibraryModelPrivate &d = SiteLibraryModelPrivate::of(*self);
    if (failure)
        d.report(failure);
    // Done after a failure too, otherwise the entry would stay undeletable.
    d.deleting.remove(marker(record.id));
    d.scanner.reload();
    d.touch();
}

QCoro::Task<void> removeRemoteTask(QPointer<SiteLibraryModel> self, SiteDesignSummary summary)
{
    SiteLibraryModelPrivate &start = SiteLibraryModelPrivate::of(*self);
    QPointer<SiteSyncWorkspace> workspace = start.workspace;
    std::exception_ptr failure;
    try {
        if (isShareRole(summary.role))
            co_await workspace->sharing().leave(summary.id, start.userID());
        else
            co_await workspace->deleteRemote(summary);
    } catch (...) {
        failure = std::current_exception();
    }
    // `start` must not be used after the wait; the model is reached again through `self` once it
    // is known to be alive.
    if (!self)
        co_return;
    SiteLibraryModelPrivate &d = SiteLibraryModelPrivate::of(*self);
    if (failure)
        d.report(failure);
    d.deleting.remove(remoteMarker(summary.id));
    d.touch();
}

} // namespace

SiteLibraryRemoval::SiteLibraryRemoval(SiteLibraryModelPrivate &d)
    : d(d)
{
}

const QSet<QString> &SiteLibraryRemoval::deleting() const { return d.deleting; }

// Also the guard of `requestDelete` and, for records, of `confirm`. A record that is syncing or
// already being removed is refused, and what touches the site needs the network. Files and records
// with nothing on the site can be removed offline.
bool SiteLibraryRemoval::deleteDisabled(const LibraryUnifiedEntry &entry) const
{
    const bool offline = !d.account.networkAvailable();
    if (entry.record) {
        const SiteSyncRecord &record = *entry.record;
        if (d.wsState.syncing.contains(record.id) || d.deleting.contains(marker(record.id)))
            return true;
        // Nothing on the site is concerned, so neither the network nor the account's listing
        // matters.
        if (!record.remoteID || record.remoteMissing)
            return false;
        // Before the account's listing was read, the design may be someone else's: deleting it
        // would take it from its owner.
        if (!d.workspace || (!d.workspace->summary(record.remoteID) && !d.refreshedOnce()))
            return true;
        return offline;
    }
    if (entry.summary) {
        // `opening` is empty when nothing is being downloaded and then equals no id. A design
        // being downloaded for opening cannot be deleted under that download.
        if (d.opening == entry.summary->id || d.deleting.contains(remoteMarker(entry.summary->id)))
            return true;
        return offline;
    }
    return false;
}

void SiteLibraryRemoval::requestDelete(const LibraryUnifiedEntry &entry)
{
    if (deleteDisabled(entry))
        return;
    // The order matters for an entry that has several parts: with a record and a local file, the
    // record is what gets removed. A new request replaces one still pending.
    if (entry.record)
        setPending(d,
                   Pending{Confirmation::Kind::record, entry.record, std::nullopt, std::nullopt});
    else if (entry.summary)
        setPending(d,
                   Pending{Confirmation::Kind::remote, std::nullopt, entry.summary, std::nullopt});
    else if (entry.localFile)
        setPending(d,
                   Pending{Confirmation::Kind::file, std::nullopt, std::nullopt, entry.localFile});
}

std::optional<Confirmation> SiteLibraryRemoval::pendingConfirmation() const
{
    if (!d.pending)
        return std::nullopt;
    return present(d, *d.pending);
}

void SiteLibraryRemoval::cancelConfirmation()
{
    if (d.pending)
        setPending(d, std::nullopt);
}

void SiteLibraryRemoval::confirm()
{
    if (!d.pending)
        return;
    // Copied because `setPending` below clears `d.pending` while the values are still needed.
    Pending shown = *d.pending;
    if (shown.kind == Confirmation::Kind::record && d.workspace) {
        // The record may have changed under the dialog (uploaded, listed as shared): what the
        // teacher agreed to must still be what happens.
        const std::optional<SiteSyncRecord> now = d.workspace->record(shown.record->id);
        // The record vanished while the dialog was open, so there is nothing left to remove and
        // the dialog closes.
        if (!now) {
            setPending(d, std::nullopt);
            return;
        }
        Pending fresh = shown;
        fresh.record = now;
        LibraryUnifiedEntry entry;
        entry.record = now;
        entry.summary = d.workspace->summary(now->remoteID);
        if (deleteDisabled(entry)) {
            setPending(d, std::nullopt);
            return;
        }
        // Compares the dialogs as worded now for both copies. If a record without `remoteID` was
        // uploaded meanwhile, the text goes from removal on this machine to removal from the
        // account as well: the new dialog replaces the old one and nothing is removed until it is
        // confirmed in turn.
        if (present(d, fresh) != present(d, shown)) {
            setPending(d, fresh);
            return;
        }
        shown = fresh;
    }
    // Cleared before the removal starts, so a second call to `confirm` finds nothing pending and
    // returns.
    setPending(d, std::nullopt);
    switch (shown.kind) {
    case Confirmation::Kind::record:
        if (d.workspace) {
            // Marked before the task starts, so `deleteDisabled` refuses a second removal from
            // here on. The task runs at once up to its first suspension and carries on after `run`
            // is destroyed.
            d.deleting.insert(marker(shown.record->id));
            d.touch();
            [[maybe_unused]] QCoro::Task<void> run = removeRecordTask(&d.q, *shown.record);
        }
        break;
    case Confirmation::Kind::remote:
        if (d.workspace) {
            d.deleting.insert(remoteMarker(shown.summary->id));
            d.touch();
            [[maybe_unused]] QCoro::Task<void> run = removeRemoteTask(&d.q, *shown.summary);
        }
        break;
    case Confirmation::Kind::file:
        // Synchronous, hence no marker. A refused move becomes a `UserError` caught just below,
        // which also skips the reload.
        try {
            if (!d.host().moveToTrash(shown.file->url)) {
                throw UserError(L10n::fmt(u"« %@ » n’a pas pu être placé dans la Corbeille."_s,
                                          shown.file->title));
            }
            d.scanner.reload();
        } catch (const UserError &error) {
            d.report(error.message());
        }
        break;
    }
}

QString SiteLibraryRemoval::removalWarning(const SiteSyncRecord &record) const
{
    // Covers records never uploaded and those whose design is gone from the site: the text names
    // this machine only.
    if (!record.remoteID || record.remoteMissing)
        return L10n::fmt(u"Il sera définitivement supprimé de %@."_s, machineName());
    if (d.sharedWithMe(record.remoteID)) {
        // Any one of these counts as unsent work, edits still open in the host included. Such
        // edits made while the dialog is open change this text.
        const bool unsent = record.status() == SiteSyncStatus::pending ||
                            record.status() == SiteSyncStatus::conflict ||
                            SiteSyncLocalCopy::hasUnsentContent(record) ||
                            d.host().hasOpenEdits(record);
        if (!unsent)
            return leaveWarning();
        return leaveWarning() + u' ' +
               L10n::fmt(u"Les modifications pas encore envoyées seront gardées dans une copie "
                         u"sur %@."_s,
                         machineName());
    }
    return L10n::fmt(u"Il sera définitivement supprimé de %@ et de votre compte Lumetra."_s,
                     machineName());
}

QString SiteLibraryRemoval::leaveWarning()
{
    return L10n::fmt(u"Il disparaîtra de votre compte et de %@. Son propriétaire le conserve et "
                     u"peut vous inviter à nouveau."_s,
                     machineName());
}

} // namespace lumetra
