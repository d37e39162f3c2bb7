// The library's merged list and what is derived from it, over plain values.
#include "site/library/SiteLibraryEntries.h"

#include "library/OrganizationStore.h"
#include "model/L10n.h"
#include "site/library/SiteLibraryDate.h"
#include "site/library/SiteLibraryRows.h"
#include "support/QtPrinting.h"
#include "support/site/library/SiteLibraryFixture.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Expected keys are put together from these two values: a file "/save/a.json" is keyed
// "file:rel:a.json" and a record of this account "sync:acct:" plus its id. They are plain strings,
// so the merge tests need no folder on disk.
const QString key = u"acct"_s;
const QString root = u"/save"_s;

// The path is built under root because file keys are relative to it. The default date, 1 May 2024,
// lies before the 2030 date of design 7, which lets the merge test see which of the two wins.
// Without an identity the file counts as one no workspace has marked.
LocalScenarioFile file(const QString &name, const QString &title,
                       std::optional<SyncDocumentIdentity> identity = std::nullopt,
                       QDateTime modified = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC))
{
    LocalScenarioFile f;
    f.url = root + u'/' + name;
    f.title = title;
    f.modified = modified;
    f.identity = identity;
    return f;
}

// The date stays raw text, as the listing gives it, so that the merge has to parse it and can be
// handed a bad one. A missing role differs from an empty one, hence the optional.
SiteDesignSummary design(qint64 id, const QString &title, const QString &updatedAt = {},
                         std::optional<QString> role = std::nullopt)
{
    SiteDesignSummary summary;
    summary.id = id;
    summary.title = title;
    summary.updatedAt = updatedAt;
    summary.role = std::move(role);
    return summary;
}

// Keeps the order of the entries, so comparing the result checks membership, order and duplicates
// in one go.
QStringList ids(const QList<LibraryUnifiedEntry> &entries)
{
    QStringList out;
    for (const LibraryUnifiedEntry &entry : entries)
        out.append(entry.id);
    return out;
}

// Row ids of records ("rec-") carry the UUID in capitals, while sync keys carry it in lower case.
// The two helpers keep the expectations apart; swapping them would fail although the id is the
// same.
QString upper(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// QUuid::toString already gives lower-case hexadecimal digits, so nothing is converted here.
QString lower(const QUuid &id) { return id.toString(QUuid::WithoutBraces); }

TEST(SiteLibraryMergeTest, JoinsFilesRecordsAndDesignsOfTheSameScenarioOnce)
{
    // Four records, one per case: remote id 7 is in the listing below, 8 is not, and the last two
    // have no remote id at all. Of those two, one has an empty title and one a title of three
    // spaces.
    SiteSyncRecord linked = namedRecord(u"Linked"_s);
    linked.remoteID = 7;
    SiteSyncRecord unlisted = namedRecord(u"Unlisted"_s);
    unlisted.remoteID = 8;
    SiteSyncRecord fresh = namedRecord(QString());
    SiteSyncRecord spaces = namedRecord(u"   "_s);
    // The first identity names both the linked record and the account passed to merge, which is
    // what joins them. The second belongs to account "other" and carries an id no record has.
    const SyncDocumentIdentity mine{linked.id, key};
    const SyncDocumentIdentity other{QUuid::createUuid(), u"other"_s};
    // Two files carry the same identity on purpose: the first must not use up the record, or the
    // second would lose it. The last one has no identity.
    const QList<LocalScenarioFile> files{
        file(u"a.json"_s, u"A"_s, mine), file(u"b.json"_s, u"B"_s, mine),
        file(u"c.json"_s, u"C"_s, other), file(u"d.json"_s, u"D"_s)};
    WorkspaceObserverState state;
    state.records = {linked, unlisted, fresh, spaces};
    // Design 7 is dated later than the files. Id 9 comes twice with different titles, so the title
    // of the resulting entry tells which one was kept, and its first date cannot be parsed.
    state.remoteDesigns = {design(7, u"Linked"_s, u"2030-01-01T00:00:00Z"_s),
                           design(9, QString(), u"garbled"_s), design(9, u"Twin"_s)};

    const QList<LibraryUnifiedEntry> merged = SiteLibraryEntries::merge(files, state, key, root);
    // Files come first in the order given, then records no file carries, then designs no record
    // carries: 4 + 3 + 1 = 8 entries. The linked record and design 7 get no row of their own,
    // since a.json and b.json already stand for them.
    EXPECT_EQ(ids(merged), (QStringList{u"file-/save/a.json"_s, u"file-/save/b.json"_s,
                                        u"file-/save/c.json"_s, u"file-/save/d.json"_s,
                                        u"rec-"_s + upper(unlisted.id), u"rec-"_s + upper(fresh.id),
                                        u"rec-"_s + upper(spaces.id), u"remote-9"_s}));

    // Two files of one identity share the record and its listing; the site's later date wins.
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(merged[i].record, linked);
        // Checked with ASSERT because the next lines read through the optional.
        ASSERT_TRUE(merged[i].summary);
        EXPECT_EQ(merged[i].summary->id, 7);
        // The remote key comes first once the record has a remote id. It does not depend on the
        // file, so both files lead to the same organization.
        EXPECT_EQ(merged[i].primaryKey, OrganizationStore::remoteKey(key, 7));
        // The other keys follow from the sync key to the file key. Each of them is the primary key
        // of an entry that lacks the stronger ones: merged[5] has only the sync key, merged[3]
        // only the file key.
        EXPECT_EQ(merged[i].fallbacks,
                  (QStringList{u"sync:"_s + key + u':' + lower(linked.id),
                               OrganizationStore::fileKey(files[i].url, root)}));
        // The files say 1 May 2024 and the listing 1 January 2030, so the listing's date is taken.
        EXPECT_EQ(merged[i].modified, QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
    }
    // Another account's identity: no record, its own sync key first.
    EXPECT_FALSE(merged[2].record);
    // The account part comes from the identity itself, not from the key passed to merge. Otherwise
    // a file of another account would share keys with this one.
    EXPECT_EQ(merged[2].primaryKey, u"sync:other:"_s + lower(other.id));
    EXPECT_EQ(merged[2].fallbacks, (QStringList{u"file:rel:c.json"_s}));
    // With no identity there is neither a sync key nor a remote key, so the file key moves up to
    // primary and leaves no fallback.
    EXPECT_EQ(merged[3].primaryKey, u"file:rel:d.json"_s);
    EXPECT_TRUE(merged[3].fallbacks.isEmpty());
    // A record whose design the listing lacks keeps its id used: no remote entry appears.
    EXPECT_FALSE(merged[4].summary);
    // The key is made from the record's own remote id, so it holds even while the listing does not
    // show design 8.
    EXPECT_EQ(merged[4].primaryKey, OrganizationStore::remoteKey(key, 8));
    // Never uploaded: only its sync key, no date; titles are not trimmed.
    EXPECT_EQ(merged[5].title, u"Sans titre"_s);
    EXPECT_EQ(merged[5].primaryKey, u"sync:"_s + key + u':' + lower(fresh.id));
    EXPECT_TRUE(merged[5].fallbacks.isEmpty());
    EXPECT_FALSE(merged[5].modified.isValid());
    // Only an empty title is replaced by "Sans titre"; three spaces count as a title and stay as
    // they are.
    EXPECT_EQ(merged[6].title, u"   "_s);
    // The first design of an id is kept; an empty title reads "Sans titre", a bad date none.
    EXPECT_EQ(merged[7].title, u"Sans titre"_s);
    EXPECT_FALSE(merged[7].modified.isValid());
    EXPECT_EQ(merged[7].primaryKey, OrganizationStore::remoteKey(key, 9));
}

TEST(SiteLibraryMergeTest, WithoutAWorkspaceListsTheFilesAlone)
{
    const SyncDocumentIdentity identity{QUuid::createUuid(), key};
    WorkspaceObserverState state;
    // The state is filled although no account key is given below. Neither the record nor the
    // design may reach the list, so a state left over from a session adds no rows.
    state.records = {record(u"Stale"_s)};
    state.remoteDesigns = {design(3, u"Stale"_s)};
    const QList<LibraryUnifiedEntry> merged =
        SiteLibraryEntries::merge({file(u"a.json"_s, u"A"_s, identity)}, state, std::nullopt, root);
    ASSERT_EQ(merged.size(), 1);
    // The sync key needs only the identity written in the file, so it is there even without an
    // account, and still comes before the file key.
    EXPECT_EQ(merged[0].primaryKey, u"sync:"_s + key + u':' + lower(identity.id));
    EXPECT_EQ(merged[0].fallbacks, (QStringList{u"file:rel:a.json"_s}));
}

// Five entries, each reached by different filters. "plan" and "eco" lie in the folder Lycée, "s2"
// in a folder that is then deleted, "old" has no date, and "share" alone has a summary from the
// site. An entry's organization is stored under its primary key, "k-" plus its id, except for
// "plan", which is found only through a fallback key.
class SiteLibraryFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = organization.createFolder(u"Lycée"_s, FolderColor::Teal, std::nullopt, false);
        gone = organization.createFolder(u"Gone"_s, FolderColor::Rose, std::nullopt, false);
        SiteDesignSummary shared = design(5, u"Partagé"_s, u"2024-05-01T08:30:00Z"_s, u"viewer"_s);
        shared.owner = u"Bruno Élève"_s;
        // Read once, so that "plan" and "s2" get the very same date and their order falls to the
        // title. The dates are relative to the present because filtered() is given no clock: 1 and
        // 3 days stay within the week, 40 days do not.
        const QDateTime now = QDateTime::currentDateTime();
        entries = {entry(u"plan"_s, u"Séance 10"_s, now.addDays(-1)),
                   entry(u"eco"_s, u"Économie"_s, now.addDays(-40)),
                   entry(u"s2"_s, u"Séance 2"_s, now.addDays(-1)),
                   entry(u"old"_s, u"Sans date"_s, QDateTime())};
        // A record without a summary: the "on the site" case expects "share" alone, so this entry
        // must not pass it.
        entries[3].record = record(u"Sans date"_s);
        entries.append(entry(u"share"_s, u"Partagé"_s, now.addDays(-3)));
        entries[4].summary = shared;
        // The tag is written in capitals with two spaces. The filters look for it in other
        // spellings, and the tag list is expected to show it as "ECO LYCÉE", with one space but
        // its capitals and accent kept.
        organization.setOrganization({folder.id, true, {u"ECO  LYCÉE"_s}}, u"k-eco"_s, {});
        // Stored under a key that is not the entry's primary one; the next line lists that key
        // among the fallbacks. Without the fallback lookup "plan" would be in no folder and have
        // no tag.
        organization.setOrganization({folder.id, false, {u"plan"_s}}, u"fallback"_s, {});
        entries[0].fallbacks = {u"fallback"_s};
        // Filing has to come before the deletion below, so that "s2" has been in a folder that
        // goes away. Neither the folder's selection nor the sidebar counts may then show it.
        organization.setOrganization({gone.id, false, {}}, u"k-s2"_s, {});
        organization.deleteFolder(gone.id);
    }

    // The primary key "k-" plus id must match the keys SetUp writes to the store, or the entry
    // would read as unorganized.
    LibraryUnifiedEntry entry(const QString &id, const QString &title, const QDateTime &modified)
    {
        LibraryUnifiedEntry e;
        e.id = id;
        e.title = title;
        e.modified = modified;
        e.primaryKey = u"k-"_s + id;
        // An empty value is enough: the "on this computer" case expects all five entries, so it is
        // the presence of a file that counts, not its contents.
        e.localFile = LocalScenarioFile{};
        return e;
    }

    QStringList shown(const SiteLibraryEntries::Filters &filters)
    {
        return ids(SiteLibraryEntries::filtered(entries, filters, organization));
    }

    // Must be declared before the store: members are built in this order and destroyed in reverse,
    // so the folder exists when the store gets its path and outlives it.
    QTemporaryDir dir;
    OrganizationStore organization{dir.filePath(u"organization.json"_s)};
    ScenarioOrgFolder folder;
    ScenarioOrgFolder gone;
    QList<LibraryUnifiedEntry> entries;
};

TEST_F(SiteLibraryFilterTest, EachFilterKeepsWhatItNames)
{
    using F = SiteLibraryEntries::Filters;
    using Item = LibrarySidebarItem;
    // Starts from default filters and applies one change, so a case shows just the field it is
    // about and the whole table can be built in a single initializer.
    const auto with = [](auto change) {
        F filters;
        change(filters);
        return filters;
    };
    const struct
    {
        const char *name;
        F filters;
        // In order, not as a set. "Séance 2" comes before "Séance 10" because digits compare as
        // numbers, and "Économie" comes first by title because its accent does not push it past Z.
        // Equal dates fall back to the title in both date orders. The undated entry is last in
        // recent order and first in oldest order.
        QStringList expected;
    } cases[] = {
        {"recent, ties by title", F{}, {u"s2"_s, u"plan"_s, u"share"_s, u"eco"_s, u"old"_s}},
        {"oldest",
         with([](F &f) { f.sortOrder = LibrarySortOrder::Oldest; }),
         {u"old"_s, u"eco"_s, u"share"_s, u"s2"_s, u"plan"_s}},
        {"title",
         with([](F &f) { f.sortOrder = LibrarySortOrder::Title; }),
         {u"eco"_s, u"share"_s, u"old"_s, u"s2"_s, u"plan"_s}},
        {"favourites", with([](F &f) { f.selection = Item::favorites(); }), {u"eco"_s}},
        {"shared", with([](F &f) { f.selection = Item::shared(); }), {u"share"_s}},
        {"folder, read through a fallback",
         with([this](F &f) { f.selection = Item::folder(folder.id); }),
         {u"plan"_s, u"eco"_s}},
        {"folder pending deletion",
         with([this](F &f) { f.selection = Item::folder(gone.id); }),
         {}},
        {"sidebar tag folded",
         with([](F &f) { f.selection = Item::tag(u"Éco  Lycée"_s); }),
         {u"eco"_s}},
        {"bar tag folded", with([](F &f) { f.tagFilter = u"eco lycee"_s; }), {u"eco"_s}},
        {"both tags",
         with([](F &f) {
             // The sidebar tag and the bar tag must both match. "eco" has the first and "plan" the
             // second, so nothing is left.
             f.selection = Item::tag(u"Éco Lycée"_s);
             f.tagFilter = u"plan"_s;
         }),
         {}},
        {"week",
         with([](F &f) { f.dateFilter = LibraryDateFilter::Week; }),
         {u"s2"_s, u"plan"_s, u"share"_s}},
        {"older never takes the unknown date",
         with([](F &f) { f.dateFilter = LibraryDateFilter::Older; }),
         {u"eco"_s}},
        {"on this computer",
         with([](F &f) { f.sourceFilter = LibrarySourceFilter::local; }),
         {u"s2"_s, u"plan"_s, u"share"_s, u"eco"_s, u"old"_s}},
        {"on the site",
         with([](F &f) { f.sourceFilter = LibrarySourceFilter::remote; }),
         {u"share"_s}},
        {"spaces only",
         with([](F &f) { f.search = u"   "_s; }),
         {u"s2"_s, u"plan"_s, u"share"_s, u"eco"_s, u"old"_s}},
        {"words across title and tag",
         with([](F &f) { f.search = u"economie  lycee"_s; }),
         {u"eco"_s}},
        {"folder name", with([](F &f) { f.search = u"lycee"_s; }), {u"plan"_s, u"eco"_s}},
        {"owner", with([](F &f) { f.search = u"eleve"_s; }), {u"share"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Search ignores case and accents and wants each word somewhere in the entry: "economie
        // lycee" finds "eco" by its title and its tag. "lycee" alone also finds "plan", whose only
        // link to it is the folder name read through the fallback.
        EXPECT_EQ(shown(c.filters), c.expected);
    }
}

TEST_F(SiteLibraryFilterTest, CountsAndTagsCoverEveryEntry)
{
    const LibrarySidebarCounts counts = SiteLibraryEntries::sidebarCounts(entries, organization);
    EXPECT_EQ(counts.all, 5);
    EXPECT_EQ(counts.favorites, 1);
    EXPECT_EQ(counts.shared, 1);
    // "plan" through its fallback and "eco" make 2. Comparing the whole hash also rejects an entry
    // for the deleted folder.
    EXPECT_EQ(counts.folders, (QHash<QString, int>{{folder.id, 2}}));
    // With no entries the folder hash is empty too: the existing folder Lycée is left out rather
    // than listed with a count of 0.
    EXPECT_EQ(SiteLibraryEntries::sidebarCounts({}, organization), LibrarySidebarCounts{});
    const QList<OrganizationStore::TagCount> tags =
        SiteLibraryEntries::availableTags(entries, organization);
    EXPECT_EQ(tags, (QList<OrganizationStore::TagCount>{{u"ECO LYCÉE"_s, 1}, {u"plan"_s, 1}}));
}

TEST_F(SiteLibraryFilterTest, HeaderAndEmptyStateFollowTheSelection)
{
    using F = SiteLibraryEntries::Filters;
    using Item = LibrarySidebarItem;
    const QString everywhere =
        u"Les scénarios de votre dossier local et de votre compte Lumetra apparaissent ici."_s;
    // The selection alone picks the header, while a typed search takes over the empty text: tag
    // "bio" with search "x" keeps "#bio" above but reads "Aucun résultat" and offers the reset. A
    // deleted folder has no name to show, so its header falls back to "Dossier".
    const struct
    {
        std::optional<Item> selection;
        QString search;
        QString header;
        QString title;
        QString description;
        bool reset;
    } cases[] = {
        {std::nullopt, {}, u"Tous les scénarios"_s, u"Aucun scénario"_s, everywhere, false},
        {Item::favorites(),
         {},
         u"Favoris"_s,
         u"Aucun favori"_s,
         u"Cliquez sur l’étoile d’un scénario pour le retrouver ici."_s,
         false},
        {Item::shared(), {}, u"Partagés"_s, u"Aucun scénario partagé"_s, everywhere, false},
        {Item::folder(folder.id),
         {},
         u"Lycée"_s,
         u"Dossier vide"_s,
         u"Glissez un scénario dans ce dossier ou utilisez le bouton Classer."_s,
         false},
        {Item::folder(gone.id),
         {},
         u"Dossier"_s,
         u"Dossier vide"_s,
         u"Glissez un scénario dans ce dossier ou utilisez le bouton Classer."_s,
         false},
        {Item::tag(u"bio"_s),
         {},
         u"#bio"_s,
         u"Aucun scénario avec cette étiquette"_s,
         everywhere,
         false},
        {Item::tag(u"bio"_s), u"x"_s, u"#bio"_s, u"Aucun résultat"_s,
         u"Modifiez votre recherche ou vos filtres pour afficher d’autres scénarios."_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        F filters;
        filters.selection = c.selection;
        filters.search = c.search;
        // A source filter alone changes neither.
        filters.sourceFilter = LibrarySourceFilter::remote;
        EXPECT_EQ(SiteLibraryEntries::headerTitle(c.selection, organization), c.header);
        // Gets the filters without the store, so its texts cannot depend on a folder's name or on
        // whether the folder still exists.
        const SiteLibraryEntries::EmptyState state = SiteLibraryEntries::emptyState(filters);
        EXPECT_EQ(state.title, c.title);
        EXPECT_EQ(state.description, c.description);
        EXPECT_EQ(state.offersReset, c.reset);
    }
}

TEST(SiteLibraryDateTest, ReadsTheServiceFormsOnly)
{
    const QDateTime utc(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC);
    // Text with a space and no offset is read in the system's zone. The expected value is built in
    // that zone as well, so the case holds wherever the test runs.
    const QDateTime local(QDate(2024, 5, 1), QTime(10, 30), QTimeZone::systemTimeZone());
    const struct
    {
        QString text;
        // Empty for a refused text. The form with "T" needs an offset: 10:30+02:00 is the same
        // instant as 08:30Z, but without an offset it is refused, although the form with a space
        // is accepted.
        std::optional<QDateTime> expected;
    } cases[] = {
        {u"2024-05-01T08:30:00Z"_s, utc},
        {u"2024-05-01T10:30:00+02:00"_s, utc},
        {u"2024-05-01T08:30:00.250Z"_s, utc.addMSecs(250)},
        {u"2024-05-01 10:30:00"_s, local},
        {u"2024-05-01T10:30:00"_s, std::nullopt},
        {u"2024-05-01"_s, std::nullopt},
        {u"hier"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SiteLibraryDate::parse(c.text), c.expected);
    }
}

TEST(SiteLibraryDateTest, SharingCaptionNamesTheOwnerAndTheViewerRole)
{
    const struct
    {
        // No role and "owner" both give the plain word, even with an owner's name at hand. Other
        // roles name the owner, or say "avec vous" if the name is empty, and "viewer" adds that
        // the design is only for consultation.
        std::optional<QString> role;
        std::optional<QString> owner;
        QString fr;
        QString en;
    } cases[] = {
        {std::nullopt, u"Ana"_s, u"Partagé"_s, u"Shared"_s},
        {u"owner"_s, u"Ana"_s, u"Partagé"_s, u"Shared"_s},
        {u"editor"_s, u"Ana"_s, u"Partagé par Ana"_s, u"Shared by Ana"_s},
        {u"editor"_s, QString(), u"Partagé avec vous"_s, u"Shared with you"_s},
        {u"viewer"_s, u"Ana"_s, u"Partagé par Ana · consultation"_s,
         u"Shared by Ana · view only"_s},
    };
    for (const auto &c : cases) {
        SiteDesignSummary summary = design(1, u"t"_s, {}, c.role);
        summary.owner = c.owner;
        // The caption is computed inside the callback, while the language is in force; calling it
        // outside would use the language of the machine.
        EXPECT_EQ(L10n::withLanguage(u"fr"_s, [&] { return SiteLibraryDate::sharing(summary); }),
                  c.fr);
        EXPECT_EQ(L10n::withLanguage(u"en"_s, [&] { return SiteLibraryDate::sharing(summary); }),
                  c.en);
    }
}

TEST(SiteLibrarySourceTest, RawTextsAndLabels)
{
    EXPECT_EQ(LibrarySources::fromRawText(u"remote"_s), LibrarySourceFilter::remote);
    // Raw texts match by exact case, and an unknown one gives nothing rather than a default
    // filter.
    EXPECT_EQ(LibrarySources::fromRawText(u"Remote"_s), std::nullopt);
    EXPECT_EQ(L10n::withLanguage(u"fr"_s,
                                 [] { return LibrarySources::label(LibrarySourceFilter::local); }),
              u"Sur cet ordinateur"_s);
    EXPECT_EQ(L10n::withLanguage(u"en"_s,
                                 [] { return LibrarySources::label(LibrarySourceFilter::local); }),
              u"On this computer"_s);
}

TEST(SiteLibraryAgeTest, NamesTheLargestUnit)
{
    // A fixed moment is passed in, so the result does not depend on the day the test runs.
    const QDateTime now(QDate(2024, 5, 10), QTime(12, 0));
    // The largest unit that fits names the age: 7200 seconds are 2 hours, 14 days are 2 weeks, 90
    // days are 3 months, and 800 days, two years and 70 days, read as 2 years. Exactly one day
    // reads "hier" instead of a number.
    const struct
    {
        QDateTime date;
        QString text;
    } cases[] = {
        {now.addSecs(-20), u"à l’instant"_s},       {now.addSecs(-60), u"il y a 1 minute"_s},
        {now.addSecs(-7200), u"il y a 2 heures"_s}, {now.addDays(-1), u"hier"_s},
        {now.addDays(-3), u"il y a 3 jours"_s},     {now.addDays(-14), u"il y a 2 semaines"_s},
        {now.addDays(-90), u"il y a 3 mois"_s},     {now.addDays(-800), u"il y a 2 ans"_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(L10n::withLanguage(u"fr"_s, [&] { return relativeAge(c.date, now); }), c.text);
    }
}

} // namespace
