/*
 * Edits favourites, folder membership and the sidebar's folders through the organization store,
 * and keeps the sidebar selection and the classify target in step. Entry edits read the stored
 * organization, change one field and write the whole value back. Folder creation and deletion also
 * move the selection held in the shared filters.
 */
#include "site/library/SiteLibraryOrganizer.h"

#include "site/library/SiteLibraryModelPrivate.h"

namespace lumetra {

SiteLibraryOrganizer::SiteLibraryOrganizer(SiteLibraryModelPrivate &d)
    : d(d)
{
}

void SiteLibraryOrganizer::toggleFavorite(const LibraryUnifiedEntry &entry)
{
    // Read first so that the folder survives the write: `setOrganization` is given the whole
    // value, not just the favourite flag.
    ItemOrganization org = d.organization.organization(entry.primaryKey, entry.fallbacks);
    org.isFavorite = !org.isFavorite;
    d.organization.setOrganization(org, entry.primaryKey, entry.fallbacks);
}

void SiteLibraryOrganizer::moveToFolder(const LibraryUnifiedEntry &entry,
                                        const std::optional<QString> &folderID)
{
    ItemOrganization org = d.organization.organization(entry.primaryKey, entry.fallbacks);
    // An empty `folderID` is stored as is and leaves the entry without a folder; its favourite
    // flag is kept.
    org.folderID = folderID;
    d.organization.setOrganization(org, entry.primaryKey, entry.fallbacks);
}

bool SiteLibraryOrganizer::dropOntoFolder(const QString &folderID, const QStringList &keys)
{
    if (keys.isEmpty())
        return false;
    for (const QString &key : keys) {
        // Looked up again for each key: writing the organization may rebuild the list.
        QStringList fallbacks;
        // A key that no longer matches a listed entry is still filed, with no fallbacks. The loop
        // ends before the write, so no reference into the list is held across it.
        for (const LibraryUnifiedEntry &entry : d.listing.allEntries()) {
            if (entry.primaryKey == key) {
                fallbacks = entry.fallbacks;
                break;
            }
        }
        ItemOrganization org = d.organization.organization(key, fallbacks);
        org.folderID = folderID;
        d.organization.setOrganization(org, key, fallbacks);
    }
    return true;
}

void SiteLibraryOrganizer::createFolder(const QString &name, FolderColor color)
{
    const ScenarioOrgFolder folder =
        d.organization.createFolder(name, color, d.q.accountKey(), /*autoNumber=*/false);
    // Reached only if the creation did not throw; on an error the selection stays where it was.
    d.listing.setSelection(LibrarySidebarItem::folder(folder.id));
}

void SiteLibraryOrganizer::renameFolder(const ScenarioOrgFolder &folder, const QString &name,
                                        FolderColor color)
{
    d.organization.renameFolder(folder.id, name, d.q.accountKey());
    d.organization.setFolderColor(folder.id, color);
}

void SiteLibraryOrganizer::deleteFolder(const ScenarioOrgFolder &folder)
{
    // Leaves the folder before it is deleted, so the list is not left filtered on a folder that is
    // gone. Another selection is kept.
    if (d.filters.selection == LibrarySidebarItem::folder(folder.id))
        d.listing.setSelection(LibrarySidebarItem::all());
    d.organization.deleteFolder(folder.id);
}

std::optional<OrganizeTarget> SiteLibraryOrganizer::organizingTarget() const
{
    return d.organizing;
}

void SiteLibraryOrganizer::setOrganizingTarget(const std::optional<OrganizeTarget> &target)
{
    if (d.organizing == target)
        return;
    d.organizing = target;
    emit d.q.organizingTargetChanged();
}

} // namespace lumetra
