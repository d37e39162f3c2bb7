#pragma once

#include "model/Scenario.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace lumetra {

// The lossless copy of the scenario that HTML and Word exports carry; it sits with the readers
// because the import entry tries it first. It is tied by a CRC-32 to
// the visible part of the file, so that a file edited by hand is read from what it shows. The
// checksum only detects accidents; it proves nothing about who wrote the file.
namespace ExportPayload {

inline constexpr QStringView htmlMarker = u"<script type=\"application/json\" id=\"lumetra-data\">";
inline constexpr QStringView wordEntry = u"lumetra/scenario.json";

// Throws the JSON writer's error.
QString encode(const Scenario &scenario, quint32 checksum);
// Nothing unless the format tag is right and the stored checksum equals the given one. Program
// markers ("_lumetra…") at the root are dropped: a file never brings them in.
std::optional<Scenario> decode(const QString &text, quint32 checksum);
// The page text as the importer decoded it (LF line ends).
std::optional<Scenario> html(const QString &text);
// The bytes of a .docx package.
std::optional<Scenario> word(QByteArrayView data);

} // namespace ExportPayload

} // namespace lumetra
