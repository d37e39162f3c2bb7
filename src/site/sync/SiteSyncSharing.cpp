#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QPointer>

namespace lumetra {

using Kind = SiteSyncError::Kind;

QCoro::Task<void> SiteSyncWorkspace::leave(qint64 designID, std::optional<qint64> userID)
{
    // Without the user's id the site cannot be told who leaves, and deleting instead would take
    // the design from its owner and every other member.
    if (!userID || *userID <= 0)
        throw SiteSyncError(Kind::unauthorized);
    if (const std::optional<SiteSyncRecord> held = recordOfDesign(designID);
        held && m_syncing.contains(held->id))
        throw SiteSyncError(Kind::busy);
    QPointer<SiteSyncWorkspace> alive(this);
    co_await m_service->unshare(designID, *userID);
    if (!alive)
        throw CancellationError();
    removeRemoteDesign(designID);

    std::optional<SiteSyncRecord> held = recordOfDesign(designID);
    if (!held)
        co_return;
    if (m_stageOpenDocuments) {
        // A failed stage leaves the window's edits in its file, which the cleanup keeps.
        try {
            m_stageOpenDocuments(held->id);
        } catch (const std::exception &) {
        }
        held = record(held->id);
    }
    // The design is gone for this account, but what was never sent stays a scenario here.
    if (SiteSyncLocalCopy::hasUnsentContent(*held)) {
        QList<SiteSyncRecord> list = m_records;
        list.prepend(SiteSyncLocalCopy::renamedCopy(held->local));
        commit(std::move(list), std::nullopt);
    }
    forgetRecord(held->id);
}

QCoro::Task<SiteSharing> SiteSyncWorkspace::invite(qint64 designID, QString email,
                                                   SiteShareRole role)
{
    QPointer<SiteSyncWorkspace> alive(this);
    const SiteSharing sharing = co_await m_service->share(designID, std::move(email), role);
    if (alive)
        markShared(designID, sharing);
    co_return sharing;
}

QCoro::Task<std::optional<SiteSharing>> SiteSyncWorkspace::removeMember(qint64 designID,
                                                                        qint64 userID)
{
    QPointer<SiteSyncWorkspace> alive(this);
    const std::optional<SiteSharing> remaining = co_await m_service->unshare(designID, userID);
    if (alive && remaining)
        markShared(designID, *remaining);
    co_return remaining;
}

void SiteSyncWorkspace::markShared(qint64 designID, const SiteSharing &sharing)
{
    for (SiteDesignSummary &design : m_remoteDesigns) {
        if (design.id != designID)
            continue;
        // The members include the owner.
        const bool shared = sharing.members.size() > 1;
        if (design.shared != shared) {
            design.shared = shared;
            emit remoteDesignsChanged();
        }
        return;
    }
}

QCoro::Task<std::optional<SitePresence>>
SiteSyncWorkspace::presence(QUuid id, QString clientID, std::optional<QString> focus, bool leave)
{
    const std::optional<SiteSyncRecord> held = record(id);
    if (!held || !held->remoteID || held->remoteMissing)
        co_return std::nullopt;
    SitePresenceRequest request;
    request.design_id = *held->remoteID;
    request.client_id = std::move(clientID);
    request.focus = std::move(focus);
    if (leave)
        request.leave = true;
    QPointer<SiteSyncWorkspace> alive(this);
    const SitePresence reply = co_await m_service->presence(request);
    if (!alive)
        throw CancellationError();
    for (SiteDesignSummary &design : m_remoteDesigns) {
        if (design.id != request.design_id)
            continue;
        // Reports come every few seconds: the list is published only when the mark changes.
        if (design.shared != reply.shared) {
            design.shared = reply.shared;
            emit remoteDesignsChanged();
        }
        break;
    }
    co_return reply;
}

} // namespace lumetra
