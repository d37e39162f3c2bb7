#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace lumetra {

class OrganizationStore;

// The numbers beside the sidebar's rows, counted over all entries whatever the filters.
struct LibrarySidebarCounts
{
    int all = 0;
    int favorites = 0;
    int shared = 0;
    // Folder id -> entries filed there; folders without entries have no key.
    QHash<QString, int> folders;

    bool operator==(const LibrarySidebarCounts &other) const = default;

    struct Entry
    {
        QString primaryKey;
        QStringList fallbacks;
        bool shared = false;
    };
    static LibrarySidebarCounts count(const QList<Entry> &entries,
                                      const OrganizationStore &organization);

    // A count as the library shows it, beside a row or above the list: grouped as the interface
    // language groups digits, so that every count of the window reads alike.
    static QString text(qsizetype count);
};

} // namespace lumetra
