/*
 * Decides whether a library row counts as shared and gives the source filters their raw keys and
 * their translated labels. fromRawText has no table of its own: it tries rawText on each value of
 * allFilters, so a filter missing from that list cannot be read back.
 */
#include "site/library/LibraryUnifiedEntry.h"

#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

bool isShareRole(const std::optional<QString> &role)
{
    return role && (*role == u"editor"_s || *role == u"viewer"_s);
}

bool LibraryUnifiedEntry::shared() const
{
    // The role counts even when the mark is absent or false: role "viewer" alone gives true. A row
    // without a site design is not shared.
    return summary && (summary->shared.value_or(false) || isShareRole(summary->role));
}

QString machineName() { return L10n::tr(u"cet ordinateur"_s); }

namespace LibrarySources {

const QList<LibrarySourceFilter> &allFilters()
{
    static const QList<LibrarySourceFilter> filters{
        LibrarySourceFilter::all, LibrarySourceFilter::local, LibrarySourceFilter::remote};
    return filters;
}

QString rawText(LibrarySourceFilter filter)
{
    switch (filter) {
    case LibrarySourceFilter::local:
        return u"local"_s;
    case LibrarySourceFilter::remote:
        return u"remote"_s;
    case LibrarySourceFilter::all:
        break;
    }
    return u"all"_s;
}

std::optional<LibrarySourceFilter> fromRawText(const QString &text)
{
    // The match is exact and case-sensitive: "local" finds its filter, "Local" gives nullopt.
    for (LibrarySourceFilter filter : allFilters()) {
        if (rawText(filter) == text)
            return filter;
    }
    return std::nullopt;
}

QString label(LibrarySourceFilter filter)
{
    switch (filter) {
    case LibrarySourceFilter::local:
        return L10n::fmt(u"Sur %@"_s, machineName());
    case LibrarySourceFilter::remote:
        return L10n::tr(u"Sur le site"_s);
    case LibrarySourceFilter::all:
        break;
    }
    return L10n::tr(u"Tous"_s);
}

} // namespace LibrarySources

} // namespace lumetra
