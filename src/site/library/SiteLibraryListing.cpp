/*
 * Answers the views' questions about the list and its filters without holding any state:
 * everything lives in the shared private object. Reads rebuild what the dirty flags mark as stale,
 * the list first and then what is derived from it, while the setters hand each filter change to
 * that object.
 */
#include "site/library/SiteLibraryListing.h"

#include "library/OrganizationText.h"
#include "model/ScenarioFolder.h"
#include "site/library/SiteLibraryModelPrivate.h"

namespace lumetra {

SiteLibraryListing::SiteLibraryListing(SiteLibraryModelPrivate &d)
    : d(d)
{
}

const QList<LibraryUnifiedEntry> &SiteLibraryListing::allEntries()
{
    // The flag is cleared after the merge, so a merge that throws leaves the list marked for
    // another try.
    if (d.entriesDirty) {
        d.entries = SiteLibraryEntries::merge(d.scanner.files(), d.wsState, d.q.accountKey(),
                                              ScenarioFolder::current());
        d.entriesDirty = false;
    }
    return d.entries;
}

const LibrarySidebarCounts &SiteLibraryListing::sidebarCounts()
{
    // Tags, counts and searchable texts are refreshed together under one flag, so asking for the
    // tags brings the counts up to date.
    availableTags();
    return d.counts;
}

const QList<OrganizationStore::TagCount> &SiteLibraryListing::availableTags()
{
    // Whoever marks the entries stale must mark the tags stale too: allEntries() clears its own
    // flag alone, and an earlier call to it would otherwise hide the change from this test.
    if (d.tagsDirty || d.entriesDirty) {
        const QList<LibraryUnifiedEntry> &entries = allEntries();
        d.tags = SiteLibraryEntries::availableTags(entries, d.organization);
        d.counts = SiteLibraryEntries::sidebarCounts(entries, d.organization);
        d.searchables = SiteLibraryEntries::searchables(entries, d.organization);
        d.tagsDirty = false;
    }
    return d.tags;
}

const QList<SiteLibraryEntries::Searchable> &SiteLibraryListing::searchables()
{
    availableTags();
    return d.searchables;
}

QList<qsizetype> SiteLibraryListing::filteredPositions()
{
    // Whichever argument is evaluated first rebuilds the list and the other finds it fresh, so
    // positions and texts always belong together.
    return SiteLibraryEntries::filteredPositions(allEntries(), searchables(), d.filters);
}

QString SiteLibraryListing::headerTitle() const
{
    return SiteLibraryEntries::headerTitle(d.filters.selection, d.organization);
}

// Returns a copy, which stays valid when the list is rebuilt later; the references given out above
// show the rebuilt content instead.
std::optional<LibraryUnifiedEntry> SiteLibraryListing::entry(const QString &id)
{
    for (const LibraryUnifiedEntry &entry : allEntries()) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

const SiteLibraryEntries::Filters &SiteLibraryListing::filters() const { return d.filters; }

void SiteLibraryListing::setSelection(const std::optional<LibrarySidebarItem> &selection)
{
    d.changeFilter(d.filters.selection, selection);
}

void SiteLibraryListing::setSearch(const QString &search)
{
    d.changeFilter(d.filters.search, search);
}

void SiteLibraryListing::setDateFilter(LibraryDateFilter filter)
{
    d.changeFilter(d.filters.dateFilter, filter);
}

void SiteLibraryListing::setTagFilter(const std::optional<QString> &tag)
{
    d.changeFilter(d.filters.tagFilter, tag);
}

void SiteLibraryListing::setSortOrder(LibrarySortOrder order)
{
    d.changeFilter(d.filters.sortOrder, order);
}

void SiteLibraryListing::setSourceFilter(LibrarySourceFilter filter)
{
    d.changeFilter(d.filters.sourceFilter, filter);
}

bool SiteLibraryListing::hasExternalFilters() const
{
    const SiteLibraryEntries::Filters &filters = d.filters;
    // The date and tag filters are left out on purpose of the name: they belong to the filter bar
    // itself.
    return !filters.search.isEmpty() || filters.sourceFilter != LibrarySourceFilter::all ||
           (filters.selection && filters.selection->kind != LibrarySidebarItem::Kind::All);
}

void SiteLibraryListing::resetExternalFilters()
{
    SiteLibraryEntries::Filters &filters = d.filters;
    filters.search.clear();
    filters.sourceFilter = LibrarySourceFilter::all;
    // Only a tag selection counts as a filter to undo; a folder, the favourites or the shared
    // scenarios stay selected.
    if (filters.selection && filters.selection->kind == LibrarySidebarItem::Kind::Tag)
        filters.selection = LibrarySidebarItem::all();
    d.touch();
}

void SiteLibraryListing::resetAllFilters()
{
    // Both fields are written directly, which leaves a single notification, the one at the end of
    // resetExternalFilters().
    d.filters.dateFilter = LibraryDateFilter::All;
    d.filters.tagFilter.reset();
    resetExternalFilters();
}

void SiteLibraryListing::tapTag(const QString &tag)
{
    const SiteLibraryEntries::Filters &filters = d.filters;
    const QString key = OrganizationText::tagKey(tag);
    // A second tap on the filtered tag removes the filter, and a tap on the tag selected in the
    // sidebar returns to the whole library. Any other tag becomes the filter, replacing the
    // previous one.
    if (filters.tagFilter && OrganizationText::tagKey(*filters.tagFilter) == key) {
        setTagFilter(std::nullopt);
    } else if (filters.selection && filters.selection->kind == LibrarySidebarItem::Kind::Tag &&
               OrganizationText::tagKey(filters.selection->value) == key) {
        setSelection(LibrarySidebarItem::all());
    } else {
        setTagFilter(tag);
    }
}

} // namespace lumetra
