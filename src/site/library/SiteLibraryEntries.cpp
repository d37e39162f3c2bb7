/*
 * Builds the library's one list out of three sources, the scanned files, the account's sync
 * records and the designs listed by the site, then derives rows, tags, counts and texts from it.
 * merge() comes first, and the other steps take its result. The filter works on positions rather
 * than entries, and reads a second list of folded texts by the same index, so both lists must come
 * from the same merge. No state is kept here, which leaves caching to the caller.
 */
#include "site/library/SiteLibraryEntries.h"

#include "library/OrganizationText.h"
#include "model/L10n.h"
#include "site/library/SiteLibraryDate.h"

#include <QDir>
#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra::SiteLibraryEntries {

namespace {

// In UTC: comparing dates in local time asks the time-zone database each time, which the sort of
// a long library does thousands of times per keystroke.
QDateTime later(const QDateTime &a, const QDateTime &b)
{
    // An invalid date loses to a valid one, and two invalid dates give an invalid one, which is
    // how an entry without a known date ends up.
    if (!a.isValid())
        return b.isValid() ? b.toUTC() : b;
    if (!b.isValid())
        return a.toUTC();
    // The comparison is between instants, not clock readings: 10:00+02:00 against 09:00Z compares
    // 08:00Z with 09:00Z and returns 09:00Z.
    return a < b ? b.toUTC() : a.toUTC();
}

QDateTime siteDate(const std::optional<SiteDesignSummary> &summary)
{
    // A design that is not listed, or a date text that parse() refuses, gives an invalid date, so
    // later() falls back on the other date.
    if (!summary)
        return {};
    return SiteLibraryDate::parse(summary->updatedAt).value_or(QDateTime());
}

// Only an empty name is replaced. Records and site designs go through here; a file keeps the title
// the scan gave it.
QString untitled(const QString &name) { return name.isEmpty() ? L10n::tr(u"Sans titre"_s) : name; }

// Tags are compared by their key rather than their spelling, so the caller must pass a key that
// already went through tagKey().
bool hasTag(const ItemOrganization &org, const QString &key)
{
    for (const QString &tag : org.tags) {
        if (OrganizationText::tagKey(tag) == key)
            return true;
    }
    return false;
}

} // namespace

QList<LibraryUnifiedEntry> merge(const QList<LocalScenarioFile> &files,
                                 const WorkspaceObserverState &state,
                                 const std::optional<QString> &accountKey,
                                 const std::optional<QString> &libraryFolder)
{
    // Both tables point into the lists of `state`, which must stay unchanged for the whole call.
    // Without an account they stay empty.
    QHash<QUuid, const SiteSyncRecord *> records;
    QHash<qint64, const SiteDesignSummary *> designs;
    if (accountKey) {
        records.reserve(state.records.size());
        // With duplicate ids the first record wins; a bare insert() would let the last one replace
        // it. The designs below follow the same rule.
        for (const SiteSyncRecord &record : state.records)
            if (!records.contains(record.id))
                records.insert(record.id, &record);
        designs.reserve(state.remoteDesigns.size());
        for (const SiteDesignSummary &design : state.remoteDesigns)
            if (!designs.contains(design.id))
                designs.insert(design.id, &design);
    }
    QSet<QUuid> usedRecords;
    QSet<qint64> usedDesigns;
    // Looking a design up also claims it, so that the last loop does not list it a second time as
    // a design known only on the site. This is why files and records must be handled before the
    // designs.
    const auto summaryOf = [&](std::optional<qint64> id) -> std::optional<SiteDesignSummary> {
        if (!id)
            return std::nullopt;
        usedDesigns.insert(*id);
        if (const SiteDesignSummary *found = designs.value(*id))
            return *found;
        return std::nullopt;
    };

    QList<LibraryUnifiedEntry> entries;
    entries.reserve(files.size() + state.records.size() + state.remoteDesigns.size());
    for (const LocalScenarioFile &file : files) {
        LibraryUnifiedEntry entry;
        const std::optional<SyncDocumentIdentity> &identity = file.identity;
        // A file is tied to a record only when its identity names the current account. A file
        // synced with another account gets no record or summary, though its own account's sync key
        // is still used below.
        if (accountKey && identity && identity->accountKey == *accountKey) {
            if (const SiteSyncRecord *record = records.value(identity->id))
                entry.record = *record;
        }
        std::optional<qint64> remoteID;
        // The design id comes from the record alone, so a file whose record is not found has no
        // site summary either.
        if (entry.record) {
            usedRecords.insert(entry.record->id);
            remoteID = entry.record->remoteID;
        }
        entry.summary = summaryOf(remoteID);
        entry.modified = later(siteDate(entry.summary), file.modified);
        // Keys go from the widest to the most local: site design, sync record, file. The first
        // becomes the primary key and the rest the fallbacks. A file whose record has design 42
        // gets the key of 42, then its sync and file keys; a file without an identity has just its
        // file key and no fallbacks.
        QStringList keys;
        // A design id implies a record, and a record was looked up through the identity, so
        // `identity` holds a value here.
        if (remoteID)
            keys.append(OrganizationStore::remoteKey(identity->accountKey, *remoteID));
        if (identity)
            keys.append(OrganizationStore::syncKey(identity->accountKey, identity->id));
        keys.append(OrganizationStore::fileKey(file.url, libraryFolder));
        entry.primaryKey = keys.takeFirst();
        entry.fallbacks = keys;
        // The prefixes "file-", "rec-" and "remote-" keep ids from the three sources apart, and
        // cleanPath() gives two writings of one path the same id.
        entry.id = u"file-"_s + QDir::cleanPath(file.url);
        entry.title = file.title;
        entry.localFile = file;
        entries.append(std::move(entry));
    }
    // Everything below dereferences the account key, and without one the records and designs must
    // not show.
    if (!accountKey)
        return entries;

    for (const SiteSyncRecord &record : state.records) {
        // Skips records already shown through their file. Inserting the id right after also drops
        // a second record with the same id.
        if (usedRecords.contains(record.id))
            continue;
        usedRecords.insert(record.id);
        LibraryUnifiedEntry entry;
        entry.summary = summaryOf(record.remoteID);
        QStringList keys;
        if (record.remoteID)
            keys.append(OrganizationStore::remoteKey(*accountKey, *record.remoteID));
        keys.append(OrganizationStore::syncKey(*accountKey, record.id));
        entry.primaryKey = keys.takeFirst();
        entry.fallbacks = keys;
        // The record's own date is that of its last synchronisation; one never synced takes the
        // site's date, or stays undated.
        entry.modified = later(record.lastSyncedAt.value_or(QDateTime()), siteDate(entry.summary));
        entry.title = untitled(record.local.name());
        entry.id = u"rec-"_s + record.id.toString(QUuid::WithoutBraces).toUpper();
        entry.record = record;
        entries.append(std::move(entry));
    }
    for (const SiteDesignSummary &design : state.remoteDesigns) {
        // Leaves out the designs claimed by a file or a record above, and repeats within the
        // listing itself.
        if (usedDesigns.contains(design.id))
            continue;
        usedDesigns.insert(design.id);
        LibraryUnifiedEntry entry;
        entry.id = u"remote-"_s + QString::number(design.id);
        entry.title = untitled(design.title);
        // Pairing with an invalid date changes nothing but the zone: the result is the site's date
        // in UTC, as for the other entries.
        entry.modified = later(siteDate(design), QDateTime());
        entry.primaryKey = OrganizationStore::remoteKey(*accountKey, design.id);
        entry.summary = design;
        entries.append(std::move(entry));
    }
    return entries;
}

bool Filters::narrowsResults() const
{
    // The sidebar selection, the source filter and the sort order do not count here, and a search
    // made of blanks alone is no search.
    return !search.trimmed().isEmpty() || dateFilter != LibraryDateFilter::All || tagFilter;
}

LibrarySidebarCounts sidebarCounts(const QList<LibraryUnifiedEntry> &entries,
                                   const OrganizationStore &organization)
{
    QList<LibrarySidebarCounts::Entry> counted;
    counted.reserve(entries.size());
    for (const LibraryUnifiedEntry &entry : entries)
        counted.append({entry.primaryKey, entry.fallbacks, entry.shared()});
    return LibrarySidebarCounts::count(counted, organization);
}

QList<OrganizationStore::TagCount> availableTags(const QList<LibraryUnifiedEntry> &entries,
                                                 const OrganizationStore &organization)
{
    QList<OrganizationStore::ItemKeys> items;
    items.reserve(entries.size());
    for (const LibraryUnifiedEntry &entry : entries)
        items.append({entry.primaryKey, entry.fallbacks});
    return organization.allTags(items);
}

QList<Searchable> searchables(const QList<LibraryUnifiedEntry> &entries,
                              const OrganizationStore &organization)
{
    QList<Searchable> out;
    out.reserve(entries.size());
    for (const LibraryUnifiedEntry &entry : entries) {
        // One item is added per entry, even without any organization, because filteredPositions()
        // reads both lists at the same index.
        Searchable item{organization.organization(entry.primaryKey, entry.fallbacks), {}};
        // Title, folder name, owner, then the tags, as a search reads them.
        QStringList texts{entry.title};
        const std::optional<ScenarioOrgFolder> folder =
            organization.folder(item.organization.folderID);
        texts.append(folder ? folder->name : QString());
        texts.append(entry.summary && entry.summary->owner ? *entry.summary->owner : QString());
        texts.append(item.organization.tags);
        // All fields end up in one text, so the words of a search may match in different places:
        // "dupont rouge" finds a scenario owned by Dupont and tagged "rouge". The query is
        // collapsed and folded the same way, otherwise the two would not compare.
        item.foldedText = OrganizationText::folded(OrganizationText::collapsed(texts.join(u' ')));
        out.append(std::move(item));
    }
    return out;
}

QList<qsizetype> filteredPositions(const QList<LibraryUnifiedEntry> &entries,
                                   const QList<Searchable> &searchable, const Filters &filters,
                                   const QDateTime &now)
{
    using Kind = LibrarySidebarItem::Kind;
    const std::optional<LibrarySidebarItem> &selection = filters.selection;
    // Worked out once before the loop, since hasTag() expects a key and the selection does not
    // change from one entry to the next.
    const QString selectedTag = selection && selection->kind == Kind::Tag
                                    ? OrganizationText::tagKey(selection->value)
                                    : QString();
    const std::optional<QString> filterTag =
        filters.tagFilter ? std::optional(OrganizationText::tagKey(*filters.tagFilter))
                          : std::nullopt;
    // The words of OrganizationText::matchesQuery, folded once for every entry.
    const QStringList words =
        OrganizationText::folded(OrganizationText::collapsed(filters.search.trimmed()))
            .split(u' ', Qt::SkipEmptyParts);
    const QDateTime nowUTC = now.toUTC();

    QList<qsizetype> kept;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const LibraryUnifiedEntry &entry = entries.at(i);
        const ItemOrganization &org = searchable.at(i).organization;
        // Inside this switch `break` means the entry passed the selection and goes on to the other
        // filters, while `continue` belongs to the loop around it and drops the entry.
        if (selection) {
            switch (selection->kind) {
            case Kind::All:
                break;
            case Kind::Favorites:
                if (!org.isFavorite)
                    continue;
                break;
            case Kind::Shared:
                if (!entry.shared())
                    continue;
                break;
            case Kind::Folder:
                // An entry outside any folder has no folderID, which differs from every folder's
                // id, so it is dropped.
                if (org.folderID != selection->value)
                    continue;
                break;
            case Kind::Tag:
                if (!hasTag(org, selectedTag))
                    continue;
                break;
            }
        }
        // This adds to the selection: with one tag selected in the sidebar and another in the
        // filter, an entry needs both.
        if (filterTag && !hasTag(org, *filterTag))
            continue;
        if (filters.dateFilter != LibraryDateFilter::All &&
            !LibraryDates::matches(filters.dateFilter, entry.modified, nowUTC))
            continue;
        // The two sources overlap: a synced scenario that is on this device and listed by the site
        // passes either filter.
        if (filters.sourceFilter == LibrarySourceFilter::local && !entry.isOnDevice())
            continue;
        if (filters.sourceFilter == LibrarySourceFilter::remote && !entry.summary)
            continue;
        const QString &text = searchable.at(i).foldedText;
        // Every word must occur, in any order and also inside longer words. An empty search has no
        // words, and all_of() over nothing is true, so each entry passes.
        if (!std::all_of(words.cbegin(), words.cend(),
                         [&text](const QString &word) { return text.contains(word); }))
            continue;
        kept.append(i);
    }
    // Only the positions are sorted; the titles and dates are looked up through them, so the
    // entries themselves are not moved or copied.
    LibrarySort::sort(
        kept, filters.sortOrder, [&entries](qsizetype i) { return entries.at(i).title; },
        [&entries](qsizetype i) { return entries.at(i).modified; });
    return kept;
}

QList<LibraryUnifiedEntry> filtered(const QList<LibraryUnifiedEntry> &entries,
                                    const Filters &filters, const OrganizationStore &organization,
                                    const QDateTime &now)
{
    const QList<qsizetype> positions =
        filteredPositions(entries, searchables(entries, organization), filters, now);
    QList<LibraryUnifiedEntry> kept;
    kept.reserve(positions.size());
    for (qsizetype i : positions)
        kept.append(entries.at(i));
    return kept;
}

QString headerTitle(const std::optional<LibrarySidebarItem> &selection,
                    const OrganizationStore &organization)
{
    using Kind = LibrarySidebarItem::Kind;
    // No selection at all reads as the whole library.
    switch (selection ? selection->kind : Kind::All) {
    case Kind::All:
        break;
    case Kind::Favorites:
        return L10n::tr(u"Favoris"_s);
    case Kind::Shared:
        return L10n::tr(u"Partagés"_s);
    case Kind::Folder:
        // The selected folder may be unknown to the store, in which case a general word stands in
        // for its name.
        if (const std::optional<ScenarioOrgFolder> folder = organization.folder(selection->value))
            return folder->name;
        return L10n::tr(u"Dossier"_s);
    case Kind::Tag:
        return u"#"_s + selection->value;
    }
    return L10n::tr(u"Tous les scénarios"_s);
}

EmptyState emptyState(const Filters &filters)
{
    using Kind = LibrarySidebarItem::Kind;
    // Tested before the selection, so that a search without result inside a folder does not claim
    // that the folder is empty. It is the one case that offers a reset; the others leave
    // offersReset at false.
    if (filters.narrowsResults())
        return {L10n::tr(u"Aucun résultat"_s),
                L10n::tr(u"Modifiez votre recherche ou vos filtres pour afficher d’autres "
                         u"scénarios."_s),
                true};
    const QString everywhere = L10n::tr(
        u"Les scénarios de votre dossier local et de votre compte Lumetra apparaissent ici."_s);
    switch (filters.selection ? filters.selection->kind : Kind::All) {
    case Kind::Folder:
        return {L10n::tr(u"Dossier vide"_s),
                L10n::tr(u"Glissez un scénario dans ce dossier ou utilisez le bouton Classer."_s)};
    case Kind::Tag:
        return {L10n::tr(u"Aucun scénario avec cette étiquette"_s), everywhere};
    case Kind::Favorites:
        return {L10n::tr(u"Aucun favori"_s),
                L10n::tr(u"Cliquez sur l’étoile d’un scénario pour le retrouver ici."_s)};
    case Kind::Shared:
        return {L10n::tr(u"Aucun scénario partagé"_s), everywhere};
    case Kind::All:
        break;
    }
    return {L10n::tr(u"Aucun scénario"_s), everywhere};
}

} // namespace lumetra::SiteLibraryEntries
