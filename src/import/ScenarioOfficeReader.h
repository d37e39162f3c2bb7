#pragma once

#include "formats/ImportZip.h"
#include "import/ScenarioTableReader.h"
#include "import/XMLTree.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace lumetra {

// Word, Excel and HTML documents read through XML trees. Elements and attributes are found by
// local name whatever their namespace prefix.
namespace ScenarioOfficeReader {

// Elements among the nodes and below them with the local name, in document order; a listed node
// is included when it matches, and nested matches are returned too.
QList<XMLNode> descendants(const QList<XMLNode> &nodes, QStringView localName);
// Direct child elements with the local name, in order.
QList<XMLNode> children(const XMLNode &node, QStringView localName);
// The value of the element's first attribute with the local name; "" when there is none.
QString attribute(const XMLNode &node, QStringView localName);
// The texts of the "t" elements below the node (not the node itself), joined with nothing.
QString textRuns(const XMLNode &node);

// Whether a heading opens an activity: "1.2 …" or "Activité 3 …".
bool isActivityHeading(const QString &text);
// Whether a heading opens a moment: "2. Mise en route".
bool isMomentHeading(const QString &text);
// Whether a paragraph is the line the rich exports write above the scenario's title.
bool isExportEyebrow(const QString &text);
// Folded labels of the facts that tables lay out as a row of labels over a row of values.
bool isFactLabel(const QString &name);
// Folded labels of an activity's texts as a paragraph of their own, the word processor having
// dropped the style that marked them.
bool isActivityFieldLabel(const QString &name);
// A teacher's table of a session's activities, as cell texts row by row: a header naming at
// least two of an activity's fields, one of them its title or description, over one activity a
// row (a row of one cell above the header is its caption). Writes the activities' lines,
// numbering them on from `numbered`, and adds to `dropped` the cells of columns with no place;
// false, writing nothing, for any other table.
bool activityRows(const QList<QStringList> &rows, QStringList &lines, int &numbered,
                  qsizetype &dropped);
// A document that names no title in a heading: its first line of text above the first heading
// becomes the title line. The lines are the readers' Markdown.
void titleFromFirstLine(QStringList &lines);
// Whether a folded heading is one the Markdown reader takes as a section or a scenario field
// rather than a moment.
bool isStructureHeading(const QString &name);
// Folded labels of a moment's texts, and of an activity's texts, as the Word and HTML exports
// write them.
bool isMomentTextLabel(const QString &name);
bool isActivityTextLabel(const QString &name);

// An Office part: decoded as UTF-8 or UTF-16 and checked for declarations as text, then parsed
// from its stored bytes. Throws ScenarioError.
XMLTree part(QByteArrayView bytes);

// The same guards over an entry that is never held whole: the entry is inflated once to be
// checked as text, then again as the parser asks for it.
class StreamedPart
{
public:
    // Throws ScenarioError; the archive must outlive the part.
    StreamedPart(const ImportZip::Archive &archive, const QString &name);
    // The next start, end or text token, then EndDocument once the entry is read through and
    // checked. Throws ScenarioError.
    QXmlStreamReader::TokenType next();
    // The current element's name without its prefix.
    QStringView localName() const;
    // The current element's first attribute with the local name; "" when there is none.
    QString attribute(QStringView localName) const;
    // The current text.
    QStringView text() const { return m_reader.text(); }

private:
    std::unique_ptr<ImportZip::Archive::Stream> m_stream;
    QXmlStreamReader m_reader;
    int m_depth = 0;
};

// The rows of the first worksheet whose header carries the scenario table's columns, header
// first. Throws ScenarioError.
ScenarioTableReader::Rows spreadsheet(QByteArrayView data);

// The same rows one at a time, the worksheet and the shared strings read as streams, so that a
// large workbook is never held whole in any form. The data must outlive the reader.
class SpreadsheetRows
{
public:
    // Reads the workbook, its relationships and the shared strings. Throws ScenarioError.
    explicit SpreadsheetRows(QByteArrayView data);
    explicit SpreadsheetRows(QByteArray &&) = delete;
    // The next row into `row`, header first; false after the last. Throws spreadsheet()'s errors.
    bool next(QStringList &row);

private:
    bool openNextSheet();
    bool sheetRow(QStringList &row);

    ImportZip::Archive m_archive;
    QStringList m_shared;
    QStringList m_sheets;
    qsizetype m_nextSheet = 0;
    std::unique_ptr<StreamedPart> m_sheet;
    // What each open element of the worksheet is to the reader.
    enum class Role : quint8 { Other, SheetData, Row, Cell, FirstValue };
    std::vector<Role> m_open;
    // Whether the open worksheet's header carries the scenario columns.
    bool m_scenarioSheet = false;
    // Rows read ahead: those above the header, then the header.
    QList<QStringList> m_pending;
    bool m_done = false;
    qint64 m_rows = 0;
    qint64 m_cells = 0;
};

// Whether a paragraph is the closing line of the application's own rich exports ("Exporté
// depuis Lumetra le 5 mars 2025"), which the readers skip when it ends the document.
bool isExportClosingLine(const QString &text);

// Markdown in the layout of the Markdown export, from a .docx package, and the names of the
// outline styles of its paragraphs that were not taken for headings. Throws ScenarioError.
struct WordText
{
    QString markdown;
    QStringList unknownHeadings;
    // Table cells that had no place in the Markdown.
    qsizetype droppedCells = 0;
};
WordText wordText(QByteArrayView data);
// The Markdown alone.
QString word(QByteArrayView data);

// An HTML page whose accepted document types the caller has already taken out: refused when it
// still declares anything, else parsed. Throws ScenarioError.
XMLTree htmlTree(const QString &source);
// Where the page's text starts: its body, else its first element; null for an empty page.
XMLNode htmlStart(const XMLTree &tree);

// Markdown in the layout of the Markdown export, from an HTML page; the cells of tables that had
// no place in it are added to `droppedCells` when given. Throws ScenarioError.
QString html(const QString &text, qsizetype *droppedCells = nullptr);

} // namespace ScenarioOfficeReader
} // namespace lumetra
