#pragma once

#include "export/ExportContent.h"
#include "model/Scenario.h"

#include <QDateTime>
#include <QString>

namespace lumetra {

// The self-contained HTML page of an export: inline style sheet, the math renderer only when the
// scenario has math, and the lossless payload in the head.
namespace ExportHTML {

// Throws the payload's JSON writer error.
QString document(const Scenario &scenario, bool students, bool math, const QDateTime &date);
// Everything inside <main>, lines joined with LF.
QString body(const ExportContent &content, const QDateTime &date);
// One field text; headings demoted below the page's own, math left for the page's renderer.
QString markdown(const QString &text);
// The constant style sheet of every page.
const QString &styleSheet();

} // namespace ExportHTML

} // namespace lumetra
