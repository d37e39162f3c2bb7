#pragma once

#include "import/ScenarioTableReader.h"
#include "import/XMLTree.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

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

// An Office part: decoded as UTF-8 or UTF-16 and checked for declarations as text, then parsed
// from its stored bytes. Throws ScenarioError.
XMLTree part(QByteArrayView bytes);

// The rows of the first worksheet whose header carries the scenario table's columns, header
// first. Throws ScenarioError.
ScenarioTableReader::Rows spreadsheet(QByteArrayView data);

// Markdown in the layout of the Markdown export, from a .docx package. Throws ScenarioError.
QString word(QByteArrayView data);

// An HTML page whose accepted document types the caller has already taken out: refused when it
// still declares anything, else parsed. Throws ScenarioError.
XMLTree htmlTree(const QString &source);
// Where the page's text starts: its body, else its first element; null for an empty page.
XMLNode htmlStart(const XMLTree &tree);

// Markdown in the layout of the Markdown export, from an HTML page. Throws ScenarioError.
QString html(const QString &text);

} // namespace ScenarioOfficeReader
} // namespace lumetra
