/*
 * Works out what one library row displays from its entry and the library's current state, so that
 * nothing is left to decide when drawing. The row is filled in sequence: organization and tag,
 * source and age, sharing, the state control, then opening and deletion. Fields that are not
 * assigned on the way keep the defaults of the struct, which are therefore part of the result. Two
 * helpers turn a sync status and a date into their visible forms.
 */
#include "site/library/SiteLibraryRows.h"

#include "model/L10n.h"
#include "site/library/SiteLibraryDate.h"
#include "site/library/SiteLibraryListing.h"
#include "site/library/SiteLibraryModel.h"
#include "site/library/SiteLibraryRemoval.h"
#include "site/sync/SiteAccountModel.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

struct StatusLook
{
    const char16_t *icon;
    SiteLibraryRow::Tint tint;
};

StatusLook look(SiteSyncStatus status)
{
    using T = SiteLibraryRow::Tint;
    switch (status) {
    case SiteSyncStatus::local:
        return {u"internaldrive", T::secondary};
    case SiteSyncStatus::pending:
        return {u"arrow.triangle.2.circlepath", T::secondary};
    case SiteSyncStatus::synced:
        return {u"checkmark.icloud", T::green};
    case SiteSyncStatus::conflict:
        return {u"exclamationmark.arrow.triangle.2.circlepath", T::orange};
    case SiteSyncStatus::deletedOnSite:
        // Leaves the switch so that the final return serves this status and also a value outside
        // the enumerators; every path yields a look.
        break;
    }
    return {u"icloud.slash", T::red};
}

} // namespace

QString relativeAge(const QDateTime &date, const QDateTime &now)
{
    // A date later than now gives a negative count, which the first test catches: it reads as just
    // now.
    const qint64 seconds = date.secsTo(now);
    if (seconds < 60)
        return L10n::tr(u"à l’instant"_s);
    const auto ago = [](qint64 count, const char16_t *one, const char16_t *other) {
        return L10n::fmt(L10n::plural(count, QString::fromUtf16(one), QString::fromUtf16(other)),
                         count);
    };
    if (seconds < 3600)
        return ago(seconds / 60, u"il y a %lld minute", u"il y a %lld minutes");
    if (seconds < 86400)
        return ago(seconds / 3600, u"il y a %lld heure", u"il y a %lld heures");
    // From 24 hours on, calendar days count instead of elapsed hours. Monday 23:00 seen on
    // Wednesday at 01:00 is 26 hours old but two days ago; Monday 01:00 seen on Tuesday at 23:00
    // is 46 hours old and still yesterday.
    const qint64 days = date.date().daysTo(now.date());
    if (days <= 1)
        return L10n::tr(u"hier"_s);
    if (days < 7)
        return ago(days, u"il y a %lld jour", u"il y a %lld jours");
    if (days < 30)
        return ago(days / 7, u"il y a %lld semaine", u"il y a %lld semaines");
    // Takes days 30 to 59, so the division by 30 below starts at 2 months. It ends at 364 / 30 =
    // 12, and day 365 becomes one year.
    if (days < 60)
        return L10n::tr(u"le mois dernier"_s);
    if (days < 365)
        return ago(days / 30, u"il y a %lld mois", u"il y a %lld mois");
    return ago(days / 365, u"il y a %lld an", u"il y a %lld ans");
}

SiteLibraryRow SiteLibraryRow::make(const LibraryUnifiedEntry &entry, SiteLibraryModel &library,
                                    const QDateTime &now)
{
    using Kind = LibrarySidebarItem::Kind;
    const OrganizationStore &store = library.organization();
    const SiteLibraryEntries::Filters &filters = library.listing().filters();
    const bool online = library.account().networkAvailable();
    SiteLibraryRow row;
    row.id = entry.id;
    row.title = entry.title;
    row.organization = store.organization(entry.primaryKey, entry.fallbacks);
    // Inside a folder, a badge naming that folder would say nothing new. A selected folder that
    // the store does not find does not count as shown, so the badge stays.
    const bool inShownFolder = filters.selection && filters.selection->kind == Kind::Folder &&
                               store.folder(filters.selection->value);
    if (!inShownFolder)
        row.badgeFolder = store.folder(row.organization.folderID);
    // An explicit tag filter wins over a tag selected in the sidebar.
    if (filters.tagFilter)
        row.activeTag = filters.tagFilter;
    else if (filters.selection && filters.selection->kind == Kind::Tag)
        row.activeTag = filters.selection->value;

    row.sharedWithMe = entry.summary && isShareRole(entry.summary->role);
    // A record comes before a local file, and a local file before a site summary. Only the record
    // branch sets a tint.
    if (entry.record) {
        const SiteSyncStatus status = entry.record->status();
        const StatusLook shown = look(status);
        row.sourceIcon = QString::fromUtf16(shown.icon);
        row.sourceTint = shown.tint;
        row.sourceText = label(status);
    } else if (entry.localFile) {
        row.sourceIcon = u"internaldrive"_s;
        row.sourceText = L10n::fmt(u"Sur %@"_s, machineName());
    } else if (entry.summary) {
        row.sourceIcon = row.sharedWithMe ? u"person.2"_s : u"icloud"_s;
        row.sourceText = row.sharedWithMe ? SiteLibraryDate::sharing(*entry.summary)
                                          : L10n::tr(u"Sur le site"_s);
    }
    if (entry.modified.isValid())
        row.age = relativeAge(entry.modified, now);
    if (entry.record && entry.summary && entry.summary->shared.value_or(false))
        row.sharing = SiteLibraryDate::sharing(*entry.summary);

    // The order of these tests matters: a running sync hides a conflict, and a conflict can be
    // examined even without a workspace. Only the synchronize action depends on the network;
    // keeping a copy stays enabled offline.
    if (!entry.record) {
        if (entry.summary && library.opening() == entry.summary->id)
            row.state = State::progress;
    } else if (library.wsState().syncing.contains(entry.record->id)) {
        row.state = State::progress;
    } else if (entry.record->status() == SiteSyncStatus::conflict) {
        row.state = State::examine;
    } else if (!library.workspace()) {
        row.state = State::none;
    } else if (entry.record->status() != SiteSyncStatus::deletedOnSite) {
        row.state = State::synchronize;
        row.stateEnabled = online;
    } else {
        row.state = State::keepCopy;
    }

    row.onDevice = entry.isOnDevice();
    if (row.onDevice) {
        row.openIcon = u"arrow.up.forward.square"_s;
        row.openToolTip = L10n::tr(u"Ouvrir ce scénario"_s);
    } else {
        row.openIcon = u"icloud.and.arrow.down"_s;
        row.openToolTip = L10n::fmt(u"Ouvrir sur %@"_s, machineName());
        // An entry that must be fetched waits for the network and for any opening already running,
        // even that of another entry. Entries on the device keep the default, enabled.
        row.openEnabled = !library.opening() && online;
    }
    row.deleteEnabled = !library.removal().deleteDisabled(entry);
    return row;
}

} // namespace lumetra
