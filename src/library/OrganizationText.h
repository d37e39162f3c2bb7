#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace lumetra {

// Folding and matching of folder names, tags and library searches.
namespace OrganizationText {

// Folder names are cut to this many Unicode scalars.
inline constexpr int kMaxFolderNameScalars = 80;

const QLocale &frLocale();
// Every run of white space replaced by one space, both ends trimmed.
QString collapsed(const QString &text);
// Case- and diacritic-insensitive form in fr_FR ("Élève" and "eleve" fold alike).
QString folded(const QString &text);
// The key under which two tags (or two folder names) count as the same.
QString tagKey(const QString &tag);
// Collapsed, then cut to the first 80 Unicode scalars; "Nouveau dossier" when empty and allowed.
QString folderName(const QString &name, bool allowDefault);
// Every word of the folded query is contained in the folded, joined texts; an empty query matches.
bool matchesQuery(const QString &query, const QStringList &texts);
// Tags collapsed, empty ones dropped, repeats (same tag key) dropped keeping the first spelling.
QStringList normalizedTags(const QStringList &tags);

} // namespace OrganizationText

} // namespace lumetra
