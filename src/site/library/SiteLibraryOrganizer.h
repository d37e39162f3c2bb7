#pragma once

#include "library/FolderColor.h"
#include "library/ScenarioOrgFolder.h"
#include "site/library/LibraryUnifiedEntry.h"

#include <QStringList>

#include <optional>

namespace lumetra {

class SiteLibraryModelPrivate;

// Organization of the library's entries, each written under its primary key without its
// fallbacks, and the folders of the sidebar.
class SiteLibraryOrganizer
{
public:
    explicit SiteLibraryOrganizer(SiteLibraryModelPrivate &d);

    void toggleFavorite(const LibraryUnifiedEntry &entry);
    void moveToFolder(const LibraryUnifiedEntry &entry, const std::optional<QString> &folderID);
    bool dropOntoFolder(const QString &folderID, const QStringList &keys);
    // Throw OrganizationError for the folder editor to show.
    void createFolder(const QString &name, FolderColor color);
    void renameFolder(const ScenarioOrgFolder &folder, const QString &name, FolderColor color);
    void deleteFolder(const ScenarioOrgFolder &folder);

    // The entry whose classify sheet is open.
    std::optional<OrganizeTarget> organizingTarget() const;
    void setOrganizingTarget(const std::optional<OrganizeTarget> &target);

private:
    SiteLibraryModelPrivate &d;
};

} // namespace lumetra
