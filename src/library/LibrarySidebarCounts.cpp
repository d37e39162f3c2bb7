#include "library/LibrarySidebarCounts.h"

#include "library/OrganizationStore.h"

namespace lumetra {

LibrarySidebarCounts LibrarySidebarCounts::count(const QList<Entry> &entries,
                                                 const OrganizationStore &organization)
{
    LibrarySidebarCounts counts;
    counts.all = int(entries.size());
    for (const Entry &entry : entries) {
        const ItemOrganization org = organization.organization(entry.primaryKey, entry.fallbacks);
        if (org.isFavorite)
            ++counts.favorites;
        if (org.folderID)
            ++counts.folders[*org.folderID];
        if (entry.shared)
            ++counts.shared;
    }
    return counts;
}

} // namespace lumetra
