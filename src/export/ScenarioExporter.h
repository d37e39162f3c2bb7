#pragma once

#include "export/ScenarioFormat.h"
#include "model/Scenario.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lumetra {

// The writers of the exported files, in the interface language current at export time. Every
// writer receives the scoped copy: chosen moments only, reduced for the student version.
namespace ScenarioExporter {

// Rows of cell texts, header first.
using Table = QList<QStringList>;

// The complete file. Throws the JSON writer's error, which the HTML and Word payloads share.
QByteArray data(const Scenario &scenario, ScenarioFormat format, bool students,
                const QSet<QString> &moments);
// The chosen moments in their order; the student version keeps only what students need.
Scenario scoped(const Scenario &scenario, bool students, const QSet<QString> &moments);
// The proposed file name: the name with "/" as "-" (or "scenario"), the student suffix, extension.
QString fileName(const Scenario &scenario, bool students, ScenarioFormat format);

QString markdown(const Scenario &scenario, bool students);
// Minutes as the Markdown export writes them: plain digits, no grouping, the system locale's
// decimal comma or else a point, exactly enough digits to read back the same value.
QString durationText(double minutes);
// A learning outcome as one line of text: "verb : text", or the text alone when no verb is
// needed to read it back.
QString outcomeText(const QString &verb, const QString &text);

Table rows(const Scenario &scenario, bool students);
QByteArray excel(const Scenario &scenario, bool students);
const QStringList &frenchHeaders();
const QStringList &englishHeaders();
const QStringList &frenchStudentHeaders();
const QStringList &englishStudentHeaders();

// Every cell quoted, quotes doubled, CR LF between rows, led by a byte-order mark. A text cell
// that a spreadsheet would run as a formula gets a leading apostrophe, which the CSV reader
// removes; the number columns stay as they are.
QString csv(const Table &table, const QList<qsizetype> &numberColumns = {});
// The 0-based columns of rows() that hold numbers written by the exporter.
QList<qsizetype> numberColumns(bool students);
// A one-sheet .xlsx package holding the table as inline strings.
QByteArray workbook(const Table &table);

// Spreadsheet column letters of a 1-based column number; "" below 1.
QString column(int number);
// Escaped for XML character data and attribute values; characters XML cannot hold are dropped.
QString xml(const QString &text);
// Shortest text that reads back as the same double, ".0" after a whole number.
QString numberText(double value);
// Shortest plain decimal (ASCII digits, "." and no exponent) that reads back as the same double.
QString plainDecimal(double value);
// A lone CR becomes LF: readers turn it into a line break, so a copy keeps reading the same.
QString withLineFeeds(const QString &text);

} // namespace ScenarioExporter

} // namespace lumetra
