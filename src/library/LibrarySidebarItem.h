#pragma once

#include <QString>

namespace lumetra {

// A row of the library sidebar: a collection, a folder (by id) or a tag.
struct LibrarySidebarItem
{
    enum class Kind { All, Favorites, Shared, Folder, Tag };

    Kind kind = Kind::All;
    // The folder id or the tag; empty for the collections.
    QString value;

    static LibrarySidebarItem all() { return {Kind::All, {}}; }
    static LibrarySidebarItem favorites() { return {Kind::Favorites, {}}; }
    static LibrarySidebarItem shared() { return {Kind::Shared, {}}; }
    static LibrarySidebarItem folder(const QString &id) { return {Kind::Folder, id}; }
    static LibrarySidebarItem tag(const QString &tag) { return {Kind::Tag, tag}; }

    bool operator==(const LibrarySidebarItem &other) const = default;
};

} // namespace lumetra
