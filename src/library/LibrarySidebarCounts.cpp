/*
 * Tallies the sidebar's figures in one pass over the entries, asking the organization store where
 * each is filed, and formats a figure for display.
 */
#include "library/LibrarySidebarCounts.h"

#include "library/OrganizationStore.h"
#include "model/L10n.h"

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
        // The store has already dropped folder ids that no longer name a live folder, so those
        // entries add no key here.
        if (org.folderID)
            ++counts.folders[*org.folderID];
        if (entry.shared)
            ++counts.shared;
    }
    return counts;
}

QString LibrarySidebarCounts::text(qsizetype count) { return L10n::locale().toString(count); }

} // namespace lumetra
