#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>

namespace lumetra {

enum class LibrarySortOrder { Recent, Oldest, Title };

namespace LibrarySort {

const QList<LibrarySortOrder> &allOrders();
QString label(LibrarySortOrder order);
// Titles in the order a file manager gives names: case-insensitive, digits by value.
int compareTitles(const QString &a, const QString &b);
// Whether a comes strictly before b; dates that tie fall back to the titles.
bool before(LibrarySortOrder order, const QString &titleA, const QDateTime &modifiedA,
            const QString &titleB, const QDateTime &modifiedB);

// Stable sort of any list whose items give a title and a modification date.
template <typename T, typename Title, typename Modified>
void sort(QList<T> &items, LibrarySortOrder order, Title title, Modified modified)
{
    std::stable_sort(items.begin(), items.end(), [&](const T &a, const T &b) {
        return before(order, title(a), modified(a), title(b), modified(b));
    });
}

} // namespace LibrarySort

} // namespace lumetra
