#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace lumetra {

class Scenario;

// Tables (delimited text, worksheet rows) to scenarios.
namespace ScenarioTableReader {

using Rows = QList<QStringList>;

// Records of a delimited text: comma, semicolon or TAB, chosen from the first record. Fields are
// neither trimmed nor checked for length. Throws ScenarioError; nothing partial comes out.
Rows csv(QStringView text);

// The records of csv() one at a time, so that a reader can stop before the end. The text must
// outlive the reader.
class CSVRecords
{
public:
    explicit CSVRecords(QStringView text);
    // The next record into `record`; false at the end. Throws csv()'s errors.
    bool next(QStringList &record);

private:
    QStringView m_text;
    QChar m_delimiter;
    qsizetype m_position = 0;
    qsizetype m_count = 0;
    // Records of one table tend to share a width and repeat their scenario and session cells:
    // the last record gives the next one's reserve and the texts it can share.
    qsizetype m_width = 0;
    QStringList m_previous;
};

// Header first, then one activity per row, grouped into moments by session number.
Scenario scenario(const Rows &rows);

// The same, the rows taken from `next` (false at the end), counting the size of the scenario's
// pretty JSON as it is built: nothing once that size passes `prettyBound` (the rest is then
// neither read nor built), else the scenario and its size in `prettySize`.
// The names of the header's columns that the scenario has no place for and that hold text in
// some row go to `ignoredColumns`, in the header's order.
std::optional<Scenario> scenario(const std::function<bool(QStringList &)> &next,
                                 qsizetype prettyBound, qsizetype *prettySize = nullptr,
                                 QStringList *ignoredColumns = nullptr);

} // namespace ScenarioTableReader
} // namespace lumetra
