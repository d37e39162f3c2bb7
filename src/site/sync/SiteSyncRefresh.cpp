/*
 * Brings the workspace in line with the site's listing and forgets records whose design was
 * deleted there. A refresh stores the listing, clears the missing mark of designs that are back,
 * lets the host sync the organization, then looks into records the listing leaves out. Forgetting
 * takes a missing answer for the design, or an earlier missing mark, and a second listing without
 * it. Records may change during each wait, so they are looked up again by id afterwards.
 */
#include "library/OrganizationStore.h"
#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncHost.h"
#include "site/sync/SiteSyncWorkspacePrivate.h"

#include <QPointer>

namespace lumetra {

using Kind = SiteSyncError::Kind;

namespace {

QSet<qint64> listedIDs(const QList<SiteDesignSummary> &items)
{
    QSet<qint64> ids;
    ids.reserve(items.size());
    for (const SiteDesignSummary &item : items)
        ids.insert(item.id);
    return ids;
}

} // namespace

QCoro::Task<void> SiteSyncWorkspace::refresh()
{
    // A second call during a refresh returns at once, without waiting for the first.
    if (d->state.refreshing())
        co_return;
    const QPointer<SiteSyncWorkspace> self(this);
    d->state.setRefreshing(true);
    // The failure is held until the refreshing flag is cleared, then rethrown; otherwise a failed
    // listing would leave the flag set and block later refreshes.
    std::exception_ptr failure;
    try {
        const SiteListPayload listing = co_await d->service->listWithFolders();
        if (!self)
            throw CancellationError();
        d->state.setRemoteDesigns(listing.items);
        const QSet<qint64> listed = listedIDs(listing.items);
        // Collected first and changed after the loop, because a commit replaces the list being
        // walked.
        QList<QUuid> listedAgain;
        for (const SiteSyncRecord &each : std::as_const(d->state.records())) {
            if (!each.remoteID)
                continue;
            d->organization.promoteKey(
                OrganizationStore::syncKey(d->state.account().key, each.id),
                OrganizationStore::remoteKey(d->state.account().key, *each.remoteID));
            if (each.remoteMissing && listed.contains(*each.remoteID) &&
                !d->state.syncing().contains(each.id))
                listedAgain.append(each.id);
        }
        // The site holds the design again: it is no longer deleted there.
        for (const QUuid &id : std::as_const(listedAgain)) {
            if (const std::optional<qsizetype> at = d->state.position(id)) {
                QList<SiteSyncRecord> copy = d->state.records();
                copy[*at].remoteMissing = false;
                d->state.commit(std::move(copy), id);
            }
        }
        // A listing without folders says nothing about the organization, so the host is not asked.
        if (listing.folders && d->host) {
            try {
                co_await d->host->syncOrganization(listing.items, *listing.folders);
            } catch (...) {
                // The organization reports its own failures.
            }
            if (!self)
                throw CancellationError();
        }
        co_await d->forgetScenariosDeletedOnSite(listed);
    } catch (...) {
        failure = std::current_exception();
    }
    // The workspace may have been destroyed during a wait, and its state with it.
    if (self)
        d->state.setRefreshing(false);
    if (failure)
        std::rethrow_exception(failure);
}

// Takes the listed ids by value, so the coroutine keeps its own set across its waits. Apart from
// the cap on removals, a record passes through four steps: absent from the listing, confirmed
// missing, absent from a second listing, then forgotten or marked.
QCoro::Task<void> SiteSyncWorkspacePrivate::forgetScenariosDeletedOnSite(QSet<qint64> listed)
{
    const QPointer<SiteSyncWorkspace> self(&q);
    QList<QUuid> candidates;
    for (const SiteSyncRecord &each : std::as_const(state.records())) {
        if (each.remoteID && !listed.contains(*each.remoteID) && !state.syncing().contains(each.id))
            candidates.append(each.id);
    }
    QList<QUuid> gone;
    for (const QUuid &id : std::as_const(candidates)) {
        // Earlier downloads in this loop gave other operations time to change, drop or start
        // syncing the record.
        const std::optional<SiteSyncRecord> current = state.record(id);
        if (!current || !current->remoteID || state.syncing().contains(id))
            continue;
        // An earlier refresh already confirmed this one, so it needs no download.
        if (current->remoteMissing) {
            gone.append(id);
            continue;
        }
        try {
            co_await service->download(*current->remoteID);
        } catch (const SiteSyncError &error) {
            // Only a missing answer counts; on any other error the record is left alone.
            if (error.kind() == Kind::missing)
                gone.append(id);
        } catch (...) {
            // Asked again by the next refresh.
        }
        if (!self)
            co_return;
    }
    if (gone.isEmpty())
        co_return;
    // A listing that leaves a design out and its 404 could both be a passing fault of the
    // site; a second listing has to agree before anything is forgotten.
    QSet<qint64> listedAgain;
    try {
        listedAgain = listedIDs((co_await service->listWithFolders()).items);
    } catch (...) {
        // Without a second listing nothing is confirmed, so nothing is forgotten.
        co_return;
    }
    if (!self)
        co_return;
    // Must come before the records are read again, so that edits staged from open windows count as
    // unsent below.
    if (host)
        host->flushOpenDocuments();
    qsizetype removed = 0;
    for (const QUuid &id : std::as_const(gone)) {
        const std::optional<SiteSyncRecord> current = state.record(id);
        if (!current || !current->remoteID || state.syncing().contains(id) ||
            listedAgain.contains(*current->remoteID))
            continue;
        try {
            // Past the cap, records are marked missing instead of removed; a later refresh can
            // take them without another download.
            const bool mayRemove = removed < SiteSyncWorkspace::maxForgottenPerRefresh;
            // A record that was already gone also returns true, even when removal is not allowed.
            if (forgetDeletedOnSite(id, mayRemove) && mayRemove)
                ++removed;
        } catch (...) {
            // Left as it is on disk and in memory; the next refresh tries again.
        }
    }
}

// Returns true when the record is no longer in the list. One with unsent edits, no base or an open
// conflict is kept and marked missing instead.
bool SiteSyncWorkspacePrivate::forgetDeletedOnSite(const QUuid &id, bool mayRemove)
{
    const std::optional<qsizetype> at = state.position(id);
    if (!at)
        return true;
    // Refers into the state's list, so it must not be read after the record is forgotten or the
    // copy committed.
    const SiteSyncRecord &current = state.records().at(*at);
    const bool unsent =
        !current.base || current.local != *current.base || current.remoteConflict.has_value();
    if (!unsent && mayRemove) {
        forgetRecord(id);
        return true;
    }
    // Already marked, so there is nothing new to commit.
    if (current.remoteMissing)
        return false;
    QList<SiteSyncRecord> copy = state.records();
    copy[*at].remoteMissing = true;
    state.commit(std::move(copy), id);
    return false;
}

} // namespace lumetra
