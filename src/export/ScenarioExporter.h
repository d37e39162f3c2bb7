#pragma once

#include "export/ScenarioFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace lumetra {

// The writers of the exported files. Every writer receives the scoped copy of the scenario.
namespace ScenarioExporter {

// Rows of cell texts, header first.
using Table = QList<QStringList>;

// Every cell quoted, quotes doubled, CR LF between rows, led by a byte-order mark.
QString csv(const Table &table);
// A one-sheet .xlsx package holding the table as inline strings.
QByteArray workbook(const Table &table);

// Spreadsheet column letters of a 1-based column number; "" below 1.
QString column(int number);
// Escaped for XML character data and attribute values; characters XML cannot hold are dropped.
QString xml(const QString &text);
// Shortest text that reads back as the same double, ".0" after a whole number.
QString numberText(double value);
// A lone CR becomes LF: readers turn it into a line break, so a copy keeps reading the same.
QString withLineFeeds(const QString &text);

} // namespace ScenarioExporter

} // namespace lumetra
