#include "library/OrganizationStore.h"
#include "model/ScenarioMerge.h"
#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QDateTime>
#include <QPointer>

namespace lumetra {

using namespace Qt::StringLiterals;
using Kind = SiteSyncError::Kind;

namespace {

void ensureAlive(const QPointer<SiteSyncWorkspace> &self)
{
    if (!self)
        throw CancellationError();
}

SiteSaveRequest saveRequest(const QUuid &id, std::optional<qint64> designID,
                            std::optional<qint64> expectedRevision, const Scenario &sent)
{
    Scenario document = sent;
    document.fields.remove(u"_lumetraMac"_s);
    return SiteSaveRequest{id, designID, expectedRevision, sent.name(), std::move(document)};
}

bool sameContent(const Scenario &a, const Scenario &b)
{
    return a == b || ScenarioMerge::withoutViewState(a) == ScenarioMerge::withoutViewState(b);
}

Scenario merged(const Scenario &base, const Scenario &local, const Scenario &remote)
{
    return ScenarioMerge::merge(base, local, remote, true);
}

// Both sides changed one field to different values: the merge would keep the local one and
// drop the co-editor's without a word. Merging with the sides swapped tells, since only such
// fields come out differently.
bool editedOnBothSides(const Scenario &base, const Scenario &local, const Scenario &remote)
{
    if (local == base || remote == base || local == remote)
        return false;
    return ScenarioMerge::withoutViewState(merged(base, local, remote)) !=
           ScenarioMerge::withoutViewState(merged(base, remote, local));
}

// A copy of unsent work that no longer has a place on the site: a new record of its own, named
// as every kept local version is, so that the library does not list two of one title.
SiteSyncRecord localCopy(const Scenario &scenario)
{
    SiteSyncRecord copy = SiteSyncLocalCopy::renamedCopy(scenario);
    copy.local.fields.remove(u"_lumetraMac"_s);
    return copy;
}

} // namespace

std::optional<qsizetype> SiteSyncWorkspace::position(const QUuid &id) const
{
    const auto found = m_recordIndices.constFind(id);
    if (found == m_recordIndices.constEnd() || *found < 0 || *found >= m_records.size())
        return std::nullopt;
    return *found;
}

void SiteSyncWorkspace::setSyncing(const QUuid &id, bool on)
{
    QSet<QUuid> syncing = m_syncing;
    if (on)
        syncing.insert(id);
    else
        syncing.remove(id);
    setSyncing(std::move(syncing));
}

QCoro::Task<void> SiteSyncWorkspace::synchronize(QUuid id)
{
    if (m_syncing.contains(id))
        throw SiteSyncError(Kind::busy);
    const std::optional<SiteSyncRecord> found = record(id);
    if (!found || found->remoteMissing)
        throw SiteSyncError(Kind::missing);
    // The site's copy waits for the user: an upload now would go over it.
    if (found->remoteConflict)
        throw SiteSyncError(Kind::conflict);
    const QPointer<SiteSyncWorkspace> self(this);
    setSyncing(id, true);
    std::exception_ptr failure;
    try {
        if (found->remoteID)
            co_await update(id, *found->remoteID);
        else
            co_await firstUpload(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        try {
            co_await recover(id, found->remoteID.has_value(), failure);
            failure = nullptr;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (self)
        setSyncing(id, false);
    if (failure)
        std::rethrow_exception(failure);
    ensureAlive(self);
}

QCoro::Task<void> SiteSyncWorkspace::firstUpload(QUuid id)
{
    const QPointer<SiteSyncWorkspace> self(this);
    const Scenario sent = record(id)->local;
    const SiteDesignSummary summary =
        co_await m_service->save(saveRequest(id, std::nullopt, std::nullopt, sent));
    ensureAlive(self);
    std::optional<qsizetype> at = position(id);
    if (!at)
        throw SiteSyncError(Kind::missing);
    // The site id goes to disk before the check download: should that fail, the next pass
    // updates this design instead of saving a second one. No base yet: a site that answered
    // with an older copy of the design must not pass for one that holds what was sent.
    QList<SiteSyncRecord> copy = m_records;
    copy[*at].remoteID = summary.id;
    commit(std::move(copy), id);
    m_organization.promoteKey(OrganizationStore::syncKey(m_account.key, id),
                              OrganizationStore::remoteKey(m_account.key, summary.id));
    scheduleOrganizationSync();

    const SiteDesign design = co_await m_service->download(summary.id);
    ensureAlive(self);
    at = position(id);
    if (!at)
        throw SiteSyncError(Kind::missing);
    if (design.id != summary.id || design.revision < summary.revision)
        throw SiteSyncError(Kind::invalidResponse);
    copy = m_records;
    SiteSyncRecord &r = copy[*at];
    r.revision = design.revision;
    r.base = design.document;
    r.lastSyncedAt = QDateTime::currentDateTimeUtc();
    if (design.document != sent && r.local != design.document)
        r.remoteConflict = design;
    commit(std::move(copy), id);
}

QCoro::Task<void> SiteSyncWorkspace::update(QUuid id, qint64 remoteID)
{
    const QPointer<SiteSyncWorkspace> self(this);
    for (int attempt = 0;; ++attempt) {
        // A refused save resumes here: the workspace may be gone by then.
        ensureAlive(self);
        const SiteDesign design = co_await m_service->download(remoteID);
        ensureAlive(self);
        integrate(design, id);
        const std::optional<SiteSyncRecord> current = record(id);
        if (!current || current->readOnly.value_or(false) || current->remoteConflict ||
            (current->base && current->local == *current->base))
            co_return;
        const Scenario sent = current->local;
        std::optional<SiteDesignSummary> summary;
        try {
            summary = co_await m_service->save(saveRequest(id, remoteID, current->revision, sent));
        } catch (const SiteSyncError &error) {
            // Only a stale revision is worth a fresh download; a refusal stays a refusal.
            if (error.kind() == Kind::conflict && attempt < maxSaveRetries)
                continue;
            throw;
        }
        ensureAlive(self);
        const std::optional<qsizetype> at = position(id);
        if (!at)
            throw SiteSyncError(Kind::missing);
        if (summary->id != remoteID)
            throw SiteSyncError(Kind::invalidResponse);
        QList<SiteSyncRecord> copy = m_records;
        copy[*at].base = sent;
        copy[*at].revision = summary->revision;
        copy[*at].lastSyncedAt = QDateTime::currentDateTimeUtc();
        commit(std::move(copy), id);
        co_return;
    }
}

QCoro::Task<void> SiteSyncWorkspace::recover(QUuid id, bool hadSiteID, std::exception_ptr failure)
{
    const QPointer<SiteSyncWorkspace> self(this);
    Kind kind = Kind::invalidResponse;
    try {
        std::rethrow_exception(failure);
    } catch (const SiteSyncError &error) {
        kind = error.kind();
        if (kind != Kind::missing && kind != Kind::conflict)
            throw;
    }
    const std::optional<SiteSyncRecord> current = record(id);
    // Vanished while the exchange ran: the caller hears of it.
    if (!current)
        throw SiteSyncError(Kind::missing);
    if (kind == Kind::missing) {
        if (!hadSiteID || !current->remoteID)
            throw SiteSyncError(Kind::missing);
        co_await forgetConfirmed(id, *current->remoteID);
        co_return;
    }
    if (!current->remoteID)
        throw SiteSyncError(Kind::invalidResponse);
    // Keep the merge with the site's newest copy for the next pass, and say that this one
    // did not get through.
    std::exception_ptr again;
    try {
        const SiteDesign design = co_await m_service->download(*current->remoteID);
        ensureAlive(self);
        integrate(design, id);
    } catch (const SiteSyncError &error) {
        if (error.kind() != Kind::missing)
            throw;
        again = std::current_exception();
    }
    ensureAlive(self);
    if (again) {
        co_await forgetConfirmed(id, *current->remoteID);
        co_return;
    }
    throw SiteSyncError(Kind::conflict);
}

QCoro::Task<void> SiteSyncWorkspace::forgetConfirmed(QUuid id, qint64 remoteID)
{
    const QPointer<SiteSyncWorkspace> self(this);
    const SiteListPayload listing = co_await m_service->listWithFolders();
    ensureAlive(self);
    for (const SiteDesignSummary &item : listing.items) {
        // The site still lists it: the 404 was not the design's end.
        if (item.id == remoteID)
            throw SiteSyncError(Kind::unavailable);
    }
    if (flushOpenDocuments)
        flushOpenDocuments();
    const std::optional<SiteSyncRecord> current = record(id);
    if (!current)
        throw SiteSyncError(Kind::missing);
    if (!forgetDeletedOnSite(id))
        throw SiteSyncError(Kind::missing);
}

void SiteSyncWorkspace::integrate(const SiteDesign &design, const QUuid &id)
{
    emit aboutToMerge(id);
    const std::optional<qsizetype> at = position(id);
    if (!at)
        throw SiteSyncError(Kind::missing);
    QList<SiteSyncRecord> copy = m_records;
    SiteSyncRecord &r = copy[*at];
    if (r.remoteID != design.id)
        throw SiteSyncError(Kind::invalidResponse);
    if (design.revision < r.revision.value_or(0))
        throw SiteSyncError(Kind::invalidResponse);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Scenario &remote = design.document;
    std::optional<QString> keptAs;
    bool copied = false;
    if (design.role == u"viewer"_s) {
        Scenario result = remote;
        if (r.base) {
            const Scenario merge = merged(*r.base, r.local, remote);
            if (sameContent(merge, remote))
                result = merge;
        }
        // The account may only read now: unsent content goes to a copy of its own.
        if (!sameContent(r.local, result) && (!r.base || !sameContent(r.local, *r.base))) {
            const SiteSyncRecord kept = localCopy(r.local);
            keptAs = kept.local.name();
            copy.prepend(kept);
            copied = true;
        }
        SiteSyncRecord &held = copy[copied ? *at + 1 : *at];
        held.local = result;
        held.base = result;
        held.revision = design.revision;
        held.readOnly = true;
        held.remoteConflict.reset();
        held.remoteMissing = false;
        held.lastSyncedAt = now;
    } else {
        r.readOnly.reset();
        if (r.base && r.revision == design.revision && !sameContent(remote, *r.base))
            throw SiteSyncError(Kind::invalidResponse);
        if (r.base) {
            if (remote == *r.base) {
                r.base = remote;
            } else if (editedOnBothSides(*r.base, r.local, remote)) {
                // Kept for the conflict sheet; base and revision stay so that either side can
                // still be chosen.
                r.local = merged(*r.base, r.local, remote);
                r.remoteConflict = design;
                commit(std::move(copy), id);
                return;
            } else {
                r.local = merged(*r.base, r.local, remote);
                r.base = sameContent(r.local, remote) ? r.local : remote;
            }
            r.revision = design.revision;
            r.remoteConflict.reset();
            r.remoteMissing = false;
            r.lastSyncedAt = now;
        } else if (r.local != remote) {
            r.remoteConflict = design;
        } else {
            r.base = remote;
            r.revision = design.revision;
            r.remoteConflict.reset();
            r.remoteMissing = false;
            r.lastSyncedAt = now;
        }
    }
    commit(std::move(copy), copied ? std::nullopt : std::optional<QUuid>(id));
    if (keptAs)
        emit localCopyKept(id, *keptAs);
}

} // namespace lumetra
