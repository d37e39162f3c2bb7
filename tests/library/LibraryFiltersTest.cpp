/*
 * Checks three library helpers against hand-worked results: which date filters accept a date, how
 * a list is ordered, and how the sidebar totals add up. The date and sort tests pass fixed
 * instants to plain calls, so the clock of the machine plays no part. The count test fills a real
 * OrganizationStore in a temporary folder first, then hands it to count().
 */
#include "library/LibraryDateFilter.h"
#include "library/LibrarySidebarCounts.h"
#include "library/LibrarySortOrder.h"
#include "library/OrganizationStore.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

TEST(LibraryDateFilter, Periods)
{
    const QTimeZone paris("Europe/Paris");
    // Wednesday 12 March 2025, 10:00 in Paris.
    const QDateTime now(QDate(2025, 3, 12), QTime(10, 0), paris);
    const QDateTime distantPast;
    using F = LibraryDateFilter;
    // matching names the filters that must accept the date, and the loop tries the others too, so
    // a filter left out must refuse it. Today and Year follow the Paris calendar: 23:59 the
    // evening before is about ten hours old, yet not Today. Week and Month are sliding spans that
    // include their exact limit. Older starts one second past 30 days, even inside the current
    // year. An invalid date matches All alone.
    const struct
    {
        const char *name;
        QDateTime date;
        QList<F> matching;
    } cases[] = {
        {"now", now, {F::All, F::Today, F::Week, F::Month, F::Year}},
        {"this morning",
         QDateTime(QDate(2025, 3, 12), QTime(0, 0), paris),
         {F::All, F::Today, F::Week, F::Month, F::Year}},
        {"last night",
         QDateTime(QDate(2025, 3, 11), QTime(23, 59), paris),
         {F::All, F::Week, F::Month, F::Year}},
        {"exactly 7 days", now.addDays(-7), {F::All, F::Week, F::Month, F::Year}},
        {"7 days and a second", now.addDays(-7).addSecs(-1), {F::All, F::Month, F::Year}},
        {"exactly 30 days", now.addDays(-30), {F::All, F::Month, F::Year}},
        {"30 days and a second", now.addDays(-30).addSecs(-1), {F::All, F::Year, F::Older}},
        {"1 January, midnight",
         QDateTime(QDate(2025, 1, 1), QTime(0, 0), paris),
         {F::All, F::Year, F::Older}},
        {"New Year's Eve",
         QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), paris),
         {F::All, F::Older}},
        {"distant past", distantPast, {F::All}},
        {"in the future", now.addDays(3), {F::All, F::Week, F::Month, F::Year}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (F filter : LibraryDates::allFilters())
            EXPECT_EQ(LibraryDates::matches(filter, c.date, now, paris),
                      c.matching.contains(filter))
                << int(filter);
    }
}

TEST(LibrarySortOrder, OrdersByDateThenTitle)
{
    struct Item
    {
        QString title;
        QDateTime modified;
    };
    const QDateTime t0(QDate(2025, 1, 1), QTime(8, 0), QTimeZone::utc());
    const QList<Item> items{{u"b"_s, t0},
                            {u"Séance 10"_s, t0.addDays(1)},
                            {u"A"_s, t0},
                            {u"séance 9"_s, t0.addDays(-1)},
                            {u"Inconnue"_s, QDateTime()}};
    auto sorted = [&](LibrarySortOrder order) {
        // Sorts a fresh copy, so each order starts from the same unsorted input.
        QList<Item> list = items;
        LibrarySort::sort(
            list, order, [](const Item &i) { return i.title; },
            [](const Item &i) { return i.modified; });
        QStringList titles;
        for (const Item &item : list)
            titles.append(item.title);
        return titles;
    };
    // A and b share a date and fall back to the title. The undated item counts as the oldest.
    EXPECT_EQ(sorted(LibrarySortOrder::Recent),
              (QStringList{u"Séance 10"_s, u"A"_s, u"b"_s, u"séance 9"_s, u"Inconnue"_s}));
    // Not the mirror of Recent: on equal dates the titles still go from A to b.
    EXPECT_EQ(sorted(LibrarySortOrder::Oldest),
              (QStringList{u"Inconnue"_s, u"séance 9"_s, u"A"_s, u"b"_s, u"Séance 10"_s}));
    // Case is ignored and digits compare as numbers, so 9 comes before 10.
    EXPECT_EQ(sorted(LibrarySortOrder::Title),
              (QStringList{u"A"_s, u"b"_s, u"Inconnue"_s, u"séance 9"_s, u"Séance 10"_s}));
}

TEST(LibrarySidebarCounts, CountsFavoritesFoldersAndShared)
{
    QTemporaryDir dir;
    OrganizationStore store(dir.filePath(u"organization.json"_s));
    const ScenarioOrgFolder one = store.createFolder(u"Un"_s, FolderColor::Slate, {}, false);
    const ScenarioOrgFolder two = store.createFolder(u"Deux"_s, FolderColor::Slate, {}, false);
    store.setOrganization({one.id, true, {}}, u"remote:k:1"_s, {});
    store.setOrganization({one.id, false, {u"x"_s}}, u"file:rel:b.json"_s, {});
    store.setOrganization({two.id, true, {}}, u"sync:k:3"_s, {});
    // Unfiles sync:k:3 but leaves it a favourite, so it still counts below.
    store.deleteFolder(two.id);

    const LibrarySidebarCounts counts =
        LibrarySidebarCounts::count({{u"remote:k:1"_s, {u"sync:k:1"_s}, true},
                                     {u"file:rel:a.json"_s, {}, false},
                                     {u"sync:k:9"_s, {u"file:rel:b.json"_s}, true},
                                     {u"sync:k:3"_s, {}, false}},
                                    store);
    // Favourites are remote:k:1 and sync:k:3. Folder one holds remote:k:1 and, through its
    // fallback key, sync:k:9. The deleted folder has no entry.
    LibrarySidebarCounts expected;
    expected.all = 4;
    expected.favorites = 2;
    expected.shared = 2;
    expected.folders = {{one.id, 2}};
    EXPECT_EQ(counts, expected);
}
