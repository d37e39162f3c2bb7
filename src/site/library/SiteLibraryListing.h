#pragma once

#include "library/OrganizationStore.h"
#include "site/library/LibraryUnifiedEntry.h"
#include "site/library/SiteLibraryEntries.h"

#include <optional>

namespace lumetra {

class SiteLibraryModelPrivate;

// The library's one list, its filters, and the counts, tags and rows derived from them. The list
// is built once per change of the files, the workspace or the library folder; the counts, tags
// and searchable texts once per change of the list or the organization.
class SiteLibraryListing
{
public:
    explicit SiteLibraryListing(SiteLibraryModelPrivate &d);

    const QList<LibraryUnifiedEntry> &allEntries();
    const LibrarySidebarCounts &sidebarCounts();
    const QList<OrganizationStore::TagCount> &availableTags();
    // The filtered rows as positions in allEntries(), with what the filter read of every entry.
    QList<qsizetype> filteredPositions();
    const QList<SiteLibraryEntries::Searchable> &searchables();
    QString headerTitle() const;
    std::optional<LibraryUnifiedEntry> entry(const QString &id);

    const SiteLibraryEntries::Filters &filters() const;
    void setSelection(const std::optional<LibrarySidebarItem> &selection);
    void setSearch(const QString &search);
    void setDateFilter(LibraryDateFilter filter);
    void setTagFilter(const std::optional<QString> &tag);
    void setSortOrder(LibrarySortOrder order);
    void setSourceFilter(LibrarySourceFilter filter);
    // A folder, a tag, favourites or shared, a search or a source filter: the filter bar's
    // reset button stays visible.
    bool hasExternalFilters() const;
    // The filter bar's reset, after it cleared its date and tag filters.
    void resetExternalFilters();
    // The empty state's "Réinitialiser les filtres".
    void resetAllFilters();
    void tapTag(const QString &tag);

private:
    SiteLibraryModelPrivate &d;
};

} // namespace lumetra
