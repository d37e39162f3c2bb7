#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// Where one library item is filed: its folder, favourite mark and tags.
struct ItemOrganization
{
    std::optional<QString> folderID;
    bool isFavorite = false;
    QStringList tags;

    // No folder (an empty id counts as none), no favourite, no tag: the item needs no entry.
    bool isEmpty() const
    {
        return (!folderID || folderID->isEmpty()) && !isFavorite && tags.isEmpty();
    }
    bool operator==(const ItemOrganization &other) const = default;
};

} // namespace lumetra
