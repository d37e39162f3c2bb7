#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lumetra {

// The export formats, in the order the format picker shows them.
enum class ScenarioFormat { json, markdown, html, word, excel, csv };

namespace ScenarioFormats {

QList<ScenarioFormat> all();
// Also the exported file's extension.
QString rawValue(ScenarioFormat format);
// Only the exact raw values give a format.
std::optional<ScenarioFormat> fromRawValue(const QString &raw);
// The name shown by the format picker.
QString label(ScenarioFormat format);

} // namespace ScenarioFormats

} // namespace lumetra
