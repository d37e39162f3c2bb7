#include "library/OrganizationStore.h"
#include "model/Merger.h"
#include "model/ScenarioMerge.h"
#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncHost.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "site/sync/SiteSyncWorkspacePrivate.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QStringList>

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

// The ids of every list of identified elements in the tree.
void collectIDs(const JSONValue &value, QSet<QString> &ids)
{
    if (const JSONObject *object = value.object()) {
        for (const auto &member : *object)
            collectIDs(member.second, ids);
    } else if (const JSONArray *array = value.array()) {
        const bool identified = Merger::identified(*array);
        for (const JSONValue &element : *array) {
            if (identified)
                ids.insert(canonicalKey(Merger::idOf(element)));
            collectIDs(element, ids);
        }
    }
}

// The value with the order of its lists reduced to what a side can have decided: the order of
// elements the base already held. Where an insertion lands next to another side's insertion
// depends on which side merges first, and is nobody's edit.
JSONValue withoutInsertionOrder(const JSONValue &value, const QSet<QString> &baseIDs)
{
    if (const JSONObject *object = value.object()) {
        JSONObject out;
        for (const auto &member : *object)
            out.insert(member.first, withoutInsertionOrder(member.second, baseIDs));
        return JSONValue(std::move(out));
    }
    const JSONArray *array = value.array();
    if (!array || array->isEmpty())
        return value;
    if (Merger::identified(*array)) {
        JSONObject elements;
        JSONArray order;
        for (const JSONValue &element : *array) {
            const QString id = canonicalKey(Merger::idOf(element));
            elements.insert(id, withoutInsertionOrder(element, baseIDs));
            if (baseIDs.contains(id))
                order.append(JSONValue(id));
        }
        return JSONValue(JSONObject{{u"#elements"_s, JSONValue(std::move(elements))},
                                    {u"#order"_s, JSONValue(std::move(order))}});
    }
    // Tags and other sets of words: the merge keeps one side's order and appends the other's.
    if (Merger::strings(*array)) {
        QStringList words;
        for (const JSONValue &element : *array)
            words.append(canonicalKey(element.toString()));
        words.sort();
        JSONArray out;
        for (const QString &word : std::as_const(words))
            out.append(JSONValue(word));
        return JSONValue(std::move(out));
    }
    JSONArray out;
    out.reserve(array->size());
    for (const JSONValue &element : *array)
        out.append(withoutInsertionOrder(element, baseIDs));
    return JSONValue(std::move(out));
}

// Both sides changed one value differently (a field, or the order of what was there before):
// the merge would keep the local one and drop the co-editor's without a word. Merging with the
// sides swapped tells, since only such values come out differently; insertions on both sides
// come out in another order only, and that order is no one's edit.
bool editedOnBothSides(const Scenario &base, const Scenario &local, const Scenario &remote)
{
    if (local == base || remote == base || local == remote)
        return false;
    const JSONValue one(ScenarioMerge::withoutViewState(merged(base, local, remote)).fields);
    const JSONValue other(ScenarioMerge::withoutViewState(merged(base, remote, local)).fields);
    if (one == other)
        return false;
    QSet<QString> baseIDs;
    collectIDs(JSONValue(base.fields), baseIDs);
    return withoutInsertionOrder(one, baseIDs) != withoutInsertionOrder(other, baseIDs);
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

SiteSyncExchange::SiteSyncExchange(SiteSyncWorkspacePrivate &workspace)
    : d(workspace)
{
}

QCoro::Task<void> SiteSyncExchange::synchronize(QUuid id)
{
    if (d.state.syncing().contains(id))
        throw SiteSyncError(Kind::busy);
    const std::optional<SiteSyncRecord> found = d.state.record(id);
    if (!found || found->remoteMissing)
        throw SiteSyncError(Kind::missing);
    // The site's copy waits for the user: an upload now would go over it.
    if (found->remoteConflict)
        throw SiteSyncError(Kind::conflict);
    const QPointer<SiteSyncWorkspace> self(&d.q);
    d.state.setSyncing(id, true);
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
    if (self) {
        d.failures.record(id, failure);
        d.state.setSyncing(id, false);
        d.automatic.passEnded(id);
    }
    if (failure)
        std::rethrow_exception(failure);
    ensureAlive(self);
}

QCoro::Task<void> SiteSyncExchange::firstUpload(QUuid id)
{
    const QPointer<SiteSyncWorkspace> self(&d.q);
    const Scenario sent = d.state.record(id)->local;
    const SiteDesignSummary summary =
        co_await d.service->save(saveRequest(id, std::nullopt, std::nullopt, sent));
    ensureAlive(self);
    std::optional<qsizetype> at = d.state.position(id);
    if (!at)
        throw SiteSyncError(Kind::missing);
    // The site id goes to disk before the check download: should that fail, the next pass
    // updates this design instead of saving a second one. No base yet: a site that answered
    // with an older copy of the design must not pass for one that holds what was sent.
    SiteSyncRecord uploaded = d.state.records().at(*at);
    uploaded.remoteID = summary.id;
    d.state.commitRecord(*at, std::move(uploaded));
    d.organization.promoteKey(OrganizationStore::syncKey(d.state.account().key, id),
                              OrganizationStore::remoteKey(d.state.account().key, summary.id));
    d.automatic.scheduleOrganizationSync();

    const SiteDesign design = co_await d.service->download(summary.id);
    ensureAlive(self);
    at = d.state.position(id);
    if (!at)
        throw SiteSyncError(Kind::missing);
    if (design.id != summary.id || design.revision < summary.revision)
        throw SiteSyncError(Kind::invalidResponse);
    SiteSyncRecord r = d.state.records().at(*at);
    r.revision = design.revision;
    r.base = design.document;
    r.lastSyncedAt = QDateTime::currentDateTimeUtc();
    if (design.document != sent && r.local != design.document)
        r.remoteConflict = design;
    d.state.commitRecord(*at, std::move(r));
}

QCoro::Task<void> SiteSyncExchange::update(QUuid id, qint64 remoteID)
{
    const QPointer<SiteSyncWorkspace> self(&d.q);
    for (int attempt = 0;; ++attempt) {
        // A refused save resumes here: the workspace may be gone by then.
        ensureAlive(self);
        const SiteDesign design = co_await d.service->download(remoteID);
        ensureAlive(self);
        integrate(design, id);
        const std::optional<SiteSyncRecord> current = d.state.record(id);
        if (!current || current->readOnly.value_or(false) || current->remoteConflict ||
            (current->base && current->local == *current->base))
            co_return;
        const Scenario sent = current->local;
        m_unconfirmedUploads.insert(id, sent);
        std::optional<SiteDesignSummary> summary;
        try {
            summary = co_await d.service->save(saveRequest(id, remoteID, current->revision, sent));
        } catch (const SiteSyncError &error) {
            // The site answers a stale revision with either status; a refusal that lasts past
            // the retries is reported as one.
            if ((error.kind() == Kind::conflict || error.kind() == Kind::forbidden) &&
                attempt < maxSaveRetries)
                continue;
            throw;
        }
        ensureAlive(self);
        const std::optional<qsizetype> at = d.state.position(id);
        if (!at)
            throw SiteSyncError(Kind::missing);
        if (summary->id != remoteID)
            throw SiteSyncError(Kind::invalidResponse);
        SiteSyncRecord r = d.state.records().at(*at);
        r.base = sent;
        r.revision = summary->revision;
        r.lastSyncedAt = QDateTime::currentDateTimeUtc();
        d.state.commitRecord(*at, std::move(r));
        m_unconfirmedUploads.remove(id);
        co_return;
    }
}

QCoro::Task<void> SiteSyncExchange::recover(QUuid id, bool hadSiteID, std::exception_ptr failure)
{
    const QPointer<SiteSyncWorkspace> self(&d.q);
    Kind kind = Kind::invalidResponse;
    try {
        std::rethrow_exception(failure);
    } catch (const SiteSyncError &error) {
        kind = error.kind();
        if (kind != Kind::missing && kind != Kind::conflict)
            throw;
    }
    const std::optional<SiteSyncRecord> current = d.state.record(id);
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
        const SiteDesign design = co_await d.service->download(*current->remoteID);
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

QCoro::Task<void> SiteSyncExchange::forgetConfirmed(QUuid id, qint64 remoteID)
{
    const QPointer<SiteSyncWorkspace> self(&d.q);
    const SiteListPayload listing = co_await d.service->listWithFolders();
    ensureAlive(self);
    for (const SiteDesignSummary &item : listing.items) {
        // The site still lists it: the 404 was not the design's end.
        if (item.id == remoteID)
            throw SiteSyncError(Kind::unavailable);
    }
    if (d.host)
        d.host->flushOpenDocuments();
    const std::optional<SiteSyncRecord> current = d.state.record(id);
    if (!current)
        throw SiteSyncError(Kind::missing);
    if (!d.forgetDeletedOnSite(id))
        throw SiteSyncError(Kind::missing);
}

void SiteSyncExchange::integrate(const SiteDesign &design, const QUuid &id)
{
    emit d.q.aboutToMerge(id);
    const std::optional<qsizetype> at = d.state.position(id);
    if (!at)
        throw SiteSyncError(Kind::missing);
    SiteSyncRecord r = d.state.records().at(*at);
    if (r.remoteID != design.id)
        throw SiteSyncError(Kind::invalidResponse);
    if (design.revision < r.revision.value_or(0))
        throw SiteSyncError(Kind::invalidResponse);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Scenario &remote = design.document;
    std::optional<QString> keptAs;
    std::optional<SiteSyncRecord> kept;
    if (design.role == u"viewer"_s) {
        Scenario result = remote;
        if (r.base) {
            const Scenario merge = merged(*r.base, r.local, remote);
            if (sameContent(merge, remote))
                result = merge;
        }
        // The account may only read now: unsent content goes to a copy of its own.
        if (!sameContent(r.local, result) && (!r.base || !sameContent(r.local, *r.base))) {
            kept = localCopy(r.local);
            keptAs = kept->local.name();
        }
        r.local = result;
        r.base = result;
        r.revision = design.revision;
        r.readOnly = true;
        r.remoteConflict.reset();
        r.remoteMissing = false;
        r.lastSyncedAt = now;
    } else {
        r.readOnly.reset();
        if (r.base && r.revision == design.revision && !sameContent(remote, *r.base))
            throw SiteSyncError(Kind::invalidResponse);
        // An update whose answer was lost: when the site's copy holds all it changed, the site
        // took it, and it is the ancestor of what came after on either side.
        const auto unconfirmed = m_unconfirmedUploads.constFind(id);
        const bool ownUpload = r.base && unconfirmed != m_unconfirmedUploads.constEnd() &&
                               *unconfirmed != *r.base &&
                               sameContent(merged(*r.base, *unconfirmed, remote), remote);
        if (r.base) {
            const Scenario from = ownUpload ? *unconfirmed : *r.base;
            if (remote == from) {
                r.base = remote;
            } else if (editedOnBothSides(from, r.local, remote)) {
                // Kept for the conflict sheet; base and revision stay so that either side can
                // still be chosen.
                r.local = merged(from, r.local, remote);
                r.remoteConflict = design;
                d.state.commitRecord(*at, std::move(r));
                m_unconfirmedUploads.remove(id);
                return;
            } else {
                r.local = merged(from, r.local, remote);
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
    if (kept) {
        d.state.commitRecordAdding(*at, std::move(r), std::move(*kept));
    } else {
        d.state.commitRecord(*at, std::move(r));
    }
    m_unconfirmedUploads.remove(id);
    if (keptAs)
        emit d.q.localCopyKept(id, *keptAs);
}

} // namespace lumetra
