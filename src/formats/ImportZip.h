#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace lumetra {

// A strict in-memory reader of the ZIP archives that hold Office packages. Entry names are only
// ever keys of the result, never paths on disk.
namespace ImportZip {

inline constexpr qint64 maximumEntryBytes = 20'000'000;
inline constexpr qint64 maximumTotalBytes = 80'000'000;
inline constexpr qint64 maximumEntries = 4096;

using Files = QHash<QString, QByteArray>;

// Every entry under its exact name (directories end in "/" with empty bytes). Declared sizes are
// checked before anything is inflated. Throws ScenarioError; nothing partial comes out.
Files files(QByteArrayView archive);

} // namespace ImportZip
} // namespace lumetra
