#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lumetra {

class Scenario;

// Tables (delimited text, worksheet rows) to scenarios.
namespace ScenarioTableReader {

using Rows = QList<QStringList>;

// Records of a delimited text: comma, semicolon or TAB, chosen from the first record. Fields are
// neither trimmed nor checked for length. Throws ScenarioError; nothing partial comes out.
Rows csv(QStringView text);

// Whether a spreadsheet would run the cell as a formula, behind any apostrophes of its own.
bool startsFormula(QStringView cell);
// The cell without the one apostrophe that a CSV writer puts before a formula-like text.
QString unguarded(QString cell);

// The 34 column ids of the scenario table, in table order.
const QStringList &keys();

// Header first, then one activity per row, grouped into moments by session number.
Scenario scenario(const Rows &rows);

} // namespace ScenarioTableReader
} // namespace lumetra
