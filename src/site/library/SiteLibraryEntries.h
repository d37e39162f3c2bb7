#pragma once

#include "library/LibraryDateFilter.h"
#include "library/LibrarySidebarCounts.h"
#include "library/LibrarySidebarItem.h"
#include "library/LibrarySortOrder.h"
#include "library/OrganizationStore.h"
#include "site/library/LibraryUnifiedEntry.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace lumetra {

// The library's one list and what is derived from it: counts and tags over every entry, the
// filtered and sorted rows, the title above them and the empty state's texts.
namespace SiteLibraryEntries {

// Files newest first as scanned, then records without a file, then designs known only on the
// site. Records and designs are read only when an account key (a workspace) is given.
QList<LibraryUnifiedEntry> merge(const QList<LocalScenarioFile> &files,
                                 const WorkspaceObserverState &state,
                                 const std::optional<QString> &accountKey,
                                 const std::optional<QString> &libraryFolder);

struct Filters
{
    std::optional<LibrarySidebarItem> selection = LibrarySidebarItem::all();
    QString search;
    LibraryDateFilter dateFilter = LibraryDateFilter::All;
    std::optional<QString> tagFilter;
    LibrarySortOrder sortOrder = LibrarySortOrder::Recent;
    LibrarySourceFilter sourceFilter = LibrarySourceFilter::all;

    // A date or tag filter or a search: the empty state then offers to reset them.
    bool narrowsResults() const;
    bool operator==(const Filters &) const = default;
};

LibrarySidebarCounts sidebarCounts(const QList<LibraryUnifiedEntry> &entries,
                                   const OrganizationStore &organization);
QList<OrganizationStore::TagCount> availableTags(const QList<LibraryUnifiedEntry> &entries,
                                                 const OrganizationStore &organization);
QList<LibraryUnifiedEntry> filtered(const QList<LibraryUnifiedEntry> &entries,
                                    const Filters &filters, const OrganizationStore &organization,
                                    const QDateTime &now = QDateTime::currentDateTime());

// What the filter reads of one entry, worth keeping while neither the entries nor the
// organization change: its organization and its searchable text, folded.
struct Searchable
{
    ItemOrganization organization;
    QString foldedText;
};
QList<Searchable> searchables(const QList<LibraryUnifiedEntry> &entries,
                              const OrganizationStore &organization);
// The positions of the entries kept, in their sorted order; `searchable` is aligned with them.
QList<qsizetype> filteredPositions(const QList<LibraryUnifiedEntry> &entries,
                                   const QList<Searchable> &searchable, const Filters &filters,
                                   const QDateTime &now = QDateTime::currentDateTime());
QString headerTitle(const std::optional<LibrarySidebarItem> &selection,
                    const OrganizationStore &organization);

struct EmptyState
{
    QString title;
    QString description;
    bool offersReset = false;
};
EmptyState emptyState(const Filters &filters);

} // namespace SiteLibraryEntries

} // namespace lumetra
