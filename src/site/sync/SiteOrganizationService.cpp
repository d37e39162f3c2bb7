/*
 * Carries organization data between a workspace's web client and the organization store. Outward,
 * an action becomes a request filled according to its kind, and the response is turned into the
 * store's reply type. Inward, a listing's designs and folders are converted to the store's types
 * and handed to its synchronize() with a new service object, which gives the store its way to send
 * actions back. The workspace is held through a QPointer, because a coroutine can outlast it.
 */
#include "site/sync/SiteOrganizationService.h"

#include "library/OrganizationStore.h"
#include "model/UserError.h"
#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncWorkspace.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using Action = OrganizationAction::Kind;

// Takes everything by value: the workspace, and the hook with it, may go while this runs.
QCoro::Task<void> runSync(QPointer<OrganizationStore> store, QPointer<SiteSyncWorkspace> workspace,
                          QList<SiteDesignSummary> designs, QList<SiteRemoteFolder> folders)
{
    if (!store || !workspace)
        co_return;
    co_await store->synchronize(workspace->account().key, SiteOrganizationService::items(designs),
                                SiteOrganizationService::folders(folders),
                                std::make_shared<SiteOrganizationService>(workspace));
}

} // namespace

SiteOrganizationService::SiteOrganizationService(QPointer<SiteSyncWorkspace> workspace)
    : m_workspace(std::move(workspace))
{
}

SiteOrganizationRequest SiteOrganizationService::request(const OrganizationAction &action)
{
    SiteOrganizationRequest request;
    switch (action.kind) {
    case Action::createFolder:
        request.action = u"create_folder"_s;
        request.name = action.name;
        request.color = action.color;
        request.autoNumber = true;
        break;
    case Action::updateFolder:
        request.action = u"update_folder"_s;
        request.id = action.folderID;
        request.name = action.name;
        request.color = action.color;
        break;
    case Action::deleteFolder:
        request.action = u"delete_folder"_s;
        request.id = action.folderID;
        break;
    case Action::setOrganization:
        request.action = u"set_organization"_s;
        request.designId = action.designID;
        request.folderId = action.designFolderID;
        // Set whatever designFolderID holds, so the request marks its folder field as part of the
        // action; the folder kinds above leave the flag as constructed.
        request.includeFolderId = true;
        request.favorite = action.favorite;
        request.tags = action.tags;
        break;
    }
    return request;
}

QCoro::Task<OrganizationReply> SiteOrganizationService::organize(OrganizationAction action)
{
    // Thrown inside the coroutine, so the cancellation reaches whoever awaits the task, not the
    // plain call.
    if (!m_workspace)
        throw CancellationError();
    // The client sends from a copy of itself: the workspace may go before the reply comes.
    const SiteOrganizationResponse response =
        co_await m_workspace->service().organize(request(action));
    // Only the local response is used after the await, since the workspace may be gone. A response
    // without success is passed on in the reply, not thrown here.
    OrganizationReply reply{response.success, std::nullopt};
    if (response.folder)
        reply.folder = RemoteOrganizationFolder{response.folder->id, response.folder->name,
                                                response.folder->color};
    co_return reply;
}

QList<RemoteOrganizationItem>
SiteOrganizationService::items(const QList<SiteDesignSummary> &designs)
{
    QList<RemoteOrganizationItem> items;
    items.reserve(designs.size());
    // Order and length are kept. A design listed without a favourite flag or tags becomes an item
    // with false and an empty list, so the store cannot tell absent from unset.
    for (const SiteDesignSummary &design : designs)
        items.append({design.id, design.folderId, design.isFavorite.value_or(false),
                      design.tags.value_or(QStringList())});
    return items;
}

QList<RemoteOrganizationFolder>
SiteOrganizationService::folders(const QList<SiteRemoteFolder> &folders)
{
    QList<RemoteOrganizationFolder> list;
    list.reserve(folders.size());
    for (const SiteRemoteFolder &folder : folders)
        list.append({folder.id, folder.name, folder.color});
    return list;
}

QCoro::Task<void> SiteOrganizationService::sync(SiteSyncWorkspace &workspace,
                                                OrganizationStore &store,
                                                QList<SiteDesignSummary> designs,
                                                QList<SiteRemoteFolder> folders)
{
    // A plain function, not a coroutine: both references become QPointers before runSync() gets
    // its frame, which therefore keeps no bare reference to a store or workspace that may go
    // first.
    return runSync(QPointer(&store), QPointer(&workspace), std::move(designs), std::move(folders));
}

} // namespace lumetra
