#pragma once

#include "site/account/SiteRecords.h"
#include "site/account/SiteRequests.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumetra {

// The eleven operations of the web service's REST API for one account. Each checks its
// arguments before sending, checks the reply, and fails with a SiteSyncError (transport errors,
// the credential's errors and cancellation pass through).
class SiteSyncService
{
public:
    virtual ~SiteSyncService() = default;

    virtual QCoro::Task<SiteUser> user() const = 0;
    virtual QCoro::Task<SiteListPayload> listWithFolders() const = 0;
    virtual QCoro::Task<SiteOrganizationResponse>
    organize(SiteOrganizationRequest request) const = 0;
    virtual QCoro::Task<SiteDesign> download(qint64 id) const = 0;
    virtual QCoro::Task<SiteDesignSummary> save(SiteSaveRequest request) const = 0;
    // Succeeds once the service confirms the deletion of that id.
    virtual QCoro::Task<void> deleteDesign(qint64 id, qint64 expectedRevision) const = 0;
    virtual QCoro::Task<SitePresence> presence(SitePresenceRequest request) const = 0;
    virtual QCoro::Task<SiteSharing> sharing(qint64 id) const = 0;
    virtual QCoro::Task<SiteSharing> share(qint64 id, QString email, SiteShareRole role) const = 0;
    virtual QCoro::Task<SiteSharing> setRole(qint64 id, qint64 userID,
                                             SiteShareRole role) const = 0;
    // The remaining sharing when the reply carries one.
    virtual QCoro::Task<std::optional<SiteSharing>> unshare(qint64 id, qint64 userID) const = 0;
};

} // namespace lumetra
