#pragma once

#include "library/OrganizationService.h"
#include "site/account/SiteRecords.h"
#include "site/account/SiteRequests.h"

#include <QPointer>

namespace lumetra {

class OrganizationStore;
class SiteSyncWorkspace;

// The organization store's way to the web service, through the client of a workspace. Once the
// workspace is gone it sends nothing and fails with a cancellation.
class SiteOrganizationService final : public OrganizationService
{
public:
    explicit SiteOrganizationService(QPointer<SiteSyncWorkspace> workspace);

    QCoro::Task<OrganizationReply> organize(OrganizationAction action) override;

    // The body of one action: only the keys that action carries.
    static SiteOrganizationRequest request(const OrganizationAction &action);
    static QList<RemoteOrganizationItem> items(const QList<SiteDesignSummary> &designs);
    static QList<RemoteOrganizationFolder> folders(const QList<SiteRemoteFolder> &folders);
    // The store's sync over the workspace's client, after a listing that carries folders.
    static QCoro::Task<void> sync(SiteSyncWorkspace &workspace, OrganizationStore &store,
                                  QList<SiteDesignSummary> designs,
                                  QList<SiteRemoteFolder> folders);

private:
    QPointer<SiteSyncWorkspace> m_workspace;
};

} // namespace lumetra
