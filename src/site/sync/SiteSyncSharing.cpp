/*
 * Leaves, shares and unshares designs and reports presence, then carries the service's answer into
 * the workspace's state. Each method guards the workspace across its wait. A design counts as
 * shared when it has more than one member: two make it shared, the owner alone does not. Leaving
 * also removes the local record, after putting its unsent content aside.
 */
#include "site/sync/SiteSyncSharing.h"

#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncHost.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "site/sync/SiteSyncWorkspacePrivate.h"

#include <QPointer>

namespace lumetra {

using Kind = SiteSyncError::Kind;

namespace {

// The members include the owner.
bool sharedWithOthers(const SiteSharing &sharing) { return sharing.members.size() > 1; }

} // namespace

SiteSyncSharing::SiteSyncSharing(SiteSyncWorkspacePrivate &workspace)
    : d(workspace)
{
}

QCoro::Task<void> SiteSyncSharing::leave(qint64 designID, std::optional<qint64> userID)
{
    // Without the user's id the site cannot be told who leaves, and deleting instead would take
    // the design from its owner and every other member.
    if (!userID || *userID <= 0)
        throw SiteSyncError(Kind::unauthorized);
    if (const std::optional<SiteSyncRecord> held = d.state.recordOfDesign(designID);
        held && d.state.syncing().contains(held->id))
        throw SiteSyncError(Kind::busy);
    QPointer<SiteSyncWorkspace> alive(&d.q);
    // Kept in the coroutine's own frame, so the code after the wait does not go through this
    // object to reach the workspace.
    SiteSyncWorkspacePrivate &w = d;
    co_await w.service->unshare(designID, *userID);
    if (!alive)
        throw CancellationError();
    w.state.removeRemoteDesign(designID);

    // Looked up again, as the record may have been added, changed or dropped during the request.
    std::optional<SiteSyncRecord> held = w.state.recordOfDesign(designID);
    if (!held)
        co_return;
    if (w.host) {
        // A failed stage leaves the window's edits in its file, which the cleanup keeps.
        try {
            w.host->stageOpenDocuments(held->id);
        } catch (const std::exception &) {
        }
        // Staging may have changed the record, so the earlier copy could lack the last edits.
        held = w.state.record(held->id);
    }
    // The design is gone for this account, but what was never sent stays a scenario here.
    if (SiteSyncLocalCopy::hasUnsentContent(*held)) {
        QList<SiteSyncRecord> list = w.state.records();
        list.prepend(SiteSyncLocalCopy::renamedCopy(held->local));
        // Committed before the record is forgotten, so the unsent content is in the list before
        // its original leaves it.
        w.state.commit(std::move(list), std::nullopt);
    }
    w.forgetRecord(held->id);
}

QCoro::Task<SiteSharing> SiteSyncSharing::invite(qint64 designID, QString email, SiteShareRole role)
{
    QPointer<SiteSyncWorkspace> alive(&d.q);
    SiteSyncWorkspacePrivate &w = d;
    const SiteSharing sharing = co_await w.service->share(designID, std::move(email), role);
    // The invitation has been made by now, so a workspace that is gone only skips the state update
    // and the caller still gets the sharing.
    if (alive)
        w.state.setShared(designID, sharedWithOthers(sharing));
    co_return sharing;
}

QCoro::Task<std::optional<SiteSharing>> SiteSyncSharing::removeMember(qint64 designID,
                                                                      qint64 userID)
{
    QPointer<SiteSyncWorkspace> alive(&d.q);
    SiteSyncWorkspacePrivate &w = d;
    const std::optional<SiteSharing> remaining = co_await w.service->unshare(designID, userID);
    // An answer without sharing details leaves the shared mark as it was.
    if (alive && remaining)
        w.state.setShared(designID, sharedWithOthers(*remaining));
    co_return remaining;
}

// Returns none, without a request, for a record that is unknown, never uploaded or missing on the
// site.
QCoro::Task<std::optional<SitePresence>>
SiteSyncSharing::presence(QUuid id, QString clientID, std::optional<QString> focus, bool leave)
{
    const std::optional<SiteSyncRecord> held = d.state.record(id);
    if (!held || !held->remoteID || held->remoteMissing)
        co_return std::nullopt;
    SitePresenceRequest request;
    request.design_id = *held->remoteID;
    request.client_id = std::move(clientID);
    request.focus = std::move(focus);
    // Set only when leaving; otherwise the request keeps its default.
    if (leave)
        request.leave = true;
    QPointer<SiteSyncWorkspace> alive(&d.q);
    SiteSyncWorkspacePrivate &w = d;
    const SitePresence reply = co_await w.service->presence(request);
    // Unlike an invitation, a reply that arrives after the workspace is gone is dropped as
    // cancelled.
    if (!alive)
        throw CancellationError();
    w.state.setShared(request.design_id, reply.shared);
    co_return reply;
}

} // namespace lumetra
