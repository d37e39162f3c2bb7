#pragma once

#include <QString>
#include <QStringView>

namespace lumetra {

// Markdown that a converter made of a rich export (pandoc from our Word document) back in the
// layout the Markdown reader reads: levels by numbering, the cover reduced to the title, wrapped
// lines joined, facts out of their tables.
namespace ScenarioTextLayout {

// Whether the text opens without a title heading and holds moments or activities at other
// heading levels than the Markdown export's.
bool isOfficeLayout(QStringView text);
QString exportLayout(QStringView text);

} // namespace ScenarioTextLayout
} // namespace lumetra
