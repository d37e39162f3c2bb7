#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <utility>

namespace lumetra {

// ZIP archives in their simplest form: a fixed timestamp, no extra fields, entries stored
// uncompressed or deflated. Also the program's one CRC-32.
namespace StoredZip {

// Entry name and text, both stored as UTF-8.
using Entry = std::pair<QString, QString>;

// The format's own field widths; an archive beyond them is refused instead of wrapping.
inline constexpr qint64 maxEntries = 0xFFFF;
inline constexpr qint64 maxNameBytes = 0xFFFF;
inline constexpr qint64 maxOffset = 0xFFFFFFFFLL;

// The archive bytes, entries in the given order and stored, for formats that require stored
// entries. Throws ScenarioError when a limit is exceeded.
QByteArray archive(const QList<Entry> &entries);
// The same with each entry deflated, or stored when deflating would not make it smaller.
QByteArray deflated(const QList<Entry> &entries);

// CRC-32 of ISO-HDLC / ZIP over exactly these bytes.
quint32 crc32(QByteArrayView bytes);

} // namespace StoredZip

} // namespace lumetra
