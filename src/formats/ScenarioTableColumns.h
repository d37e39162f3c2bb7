#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace lumetra {

// A column of the scenario table: its id, then its French and English headers.
struct ScenarioTableColumn
{
    QString id;
    QString french;
    QString english;
};

// What the table reader and the table export share: the columns and the formula guard.
namespace ScenarioTableColumns {

// The 34 columns of the scenario table, in table order.
const std::vector<ScenarioTableColumn> &columns();
// Their ids, in table order.
const QStringList &keys();

// Whether a spreadsheet would run the cell as a formula, behind any apostrophes of its own.
bool startsFormula(QStringView cell);
// The cell without the one apostrophe that a CSV writer puts before a formula-like text.
QString unguarded(QString cell);

} // namespace ScenarioTableColumns
} // namespace lumetra
