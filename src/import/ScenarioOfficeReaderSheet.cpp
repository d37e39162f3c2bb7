/*
 * Reads an .xlsx workbook as rows of cell text, from the first worksheet whose header has both a
 * session index and a session title column. The constructor loads the shared strings and lists the
 * worksheets in workbook order. next() then opens them one by one, holds back a few leading rows
 * until the sheet is accepted or passed over, and hands rows out singly. sheetRow() streams the
 * XML with a stack of element roles that lives on between calls. The row and cell counts run
 * across sheets, and broken input ends in a ScenarioError.
 */
#include "import/ImportValues.h"
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QSet>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioOfficeReader {

namespace {

// Counted over every worksheet read in one call.
constexpr qint64 maximumRows = 100'000;
// Empty cells filled in before a referenced one count too, since each takes a place in the row.
constexpr qint64 maximumCells = 1'000'000;
constexpr qsizetype maximumColumns = 4096;
// Three letters reach at most "ZZZ", the number 18278, so the sum in referencedColumn() cannot
// overflow; maximumColumns then sets the real bound.
constexpr qsizetype maximumColumnLetters = 3;

ScenarioError invalid(const QString &message) { return ScenarioError::invalid(L10n::tr(message)); }

ScenarioError badColumns() { return invalid(u"Colonnes Excel invalides ou trop nombreuses."_s); }

// The technical key and the French and English headers, stored as tokens so that they compare
// equal to header cells folded the same way.
const QSet<QString> &indexGroup()
{
    static const QSet<QString> group = {ImportValues::token(u"session_index"_s),
                                        ImportValues::token(u"N° de séance"_s),
                                        ImportValues::token(u"Session #"_s)};
    return group;
}

const QSet<QString> &titleGroup()
{
    static const QSet<QString> group = {ImportValues::token(u"session_title"_s),
                                        ImportValues::token(u"Titre de la séance"_s),
                                        ImportValues::token(u"Session title"_s)};
    return group;
}

// Column index from a reference of letters then a row number ("aa7"), checked before anything
// grows. Read by hand: a million cells would otherwise compile a million patterns.
qsizetype referencedColumn(QStringView reference)
{
    qsizetype letters = 0;
    while (letters < reference.size() && reference[letters].isLetter() &&
           reference[letters].unicode() < 128)
        ++letters;
    // The row number has to start with 1 to 9, so "A0" and a bare "A" are refused. Its digits are
    // checked but its value is not used.
    bool valid = letters > 0 && letters <= maximumColumnLetters && letters < reference.size() &&
                 reference[letters] >= u'1' && reference[letters] <= u'9';
    for (qsizetype i = letters + 1; valid && i < reference.size(); ++i)
        valid = reference[i] >= u'0' && reference[i] <= u'9';
    if (!valid)
        throw invalid(u"Référence de cellule Excel invalide."_s);
    qsizetype n = 0;
    // Base 26 without a zero, with A as 1 and Z as 26: "aa7" gives 1, then 1 * 26 + 1 = 27, and
    // index 26 after the subtraction.
    for (qsizetype i = 0; i < letters; ++i)
        n = n * 26 + (reference[i].toUpper().unicode() - 64);
    return n - 1;
}

// Optional sign, then ASCII digits only.
std::optional<qint64> decimal(QStringView text)
{
    // Empty text, a sign alone, any other character and a number too large all give nullopt, never
    // a partial value.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Tested before multiplying, so that value * 10 + 9 still fits and the signed overflow
        // cannot happen.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

QString sheetPath(const QString &target)
{
    // A leading slash counts from the root of the archive, anything else from "xl/":
    // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" give the same path.
    const QString path = target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
    // Only "." and repeated separators collapse; ".." stays, and an unknown name is skipped.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &part : parts) {
        if (part != u".")
            kept.append(part);
    }
    return kept.join(u'/');
}

// Both columns are required, in any order and among any others.
bool isScenarioHeader(const QStringList &header)
{
    bool index = false;
    bool title = false;
    for (const QString &cell : header) {
        const QString token = ImportValues::token(cell);
        index = index || indexGroup().contains(token);
        title = title || titleGroup().contains(token);
    }
    return index && title;
}

} // namespace

SpreadsheetRows::SpreadsheetRows(QByteArrayView data)
    : m_archive(data)
{
    const QString workbookName = u"xl/workbook.xml"_s;
    const QString relationsName = u"xl/_rels/workbook.xml.rels"_s;
    // Both parts are needed: the workbook gives the order of the sheets and an id for each, the
    // relations turn the id into a path.
    if (!m_archive.contains(workbookName) || !m_archive.contains(relationsName))
        throw invalid(u"Ce fichier n’est pas un classeur Excel .xlsx reconnu."_s);
    const XMLTree workbook = part(m_archive.read(workbookName));
    const XMLTree relations = part(m_archive.read(relationsName));

    const QString sharedName = u"xl/sharedStrings.xml"_s;
    // The part is optional. Without it the list stays empty, and a cell that refers to a shared
    // string is refused later.
    if (m_archive.contains(sharedName)) {
        // Each "si" is the texts of the "t" elements below it, joined with nothing.
        StreamedPart strings(m_archive, sharedName);
        // Both are depths: item counts open "si" elements and runs the open "t" elements inside
        // them. Text is taken only while runs is above zero, so "Bon" and "jour" in two runs of
        // one item become "Bonjour".
        int item = 0;
        int runs = 0;
        QString text;
        for (auto token = strings.next(); token != QXmlStreamReader::EndDocument;
             token = strings.next()) {
            const QStringView name = strings.localName();
            if (token == QXmlStreamReader::StartElement) {
                if (name == u"si" && item++ == 0)
                    text.clear();
                else if (name == u"t" && item > 0)
                    ++runs;
            } else if (token == QXmlStreamReader::EndElement) {
                if (name == u"t" && runs > 0) {
                    --runs;
                } else if (name == u"si" && item > 0 && --item == 0) {
                    // Empty items are appended as well, because cells refer to these strings by
                    // position.
                    m_shared.append(text);
                }
            } else if (runs > 0) {
                text += strings.text();
            }
        }
    }

    const QList<XMLNode> relationships =
        descendants(relations.document().children(), u"Relationship");
    for (const XMLNode &sheet : descendants(workbook.document().children(), u"sheet")) {
        const QString id = sheet.attribute(u"id");
        XMLNode relationship;
        for (const XMLNode &candidate : relationships) {
            if (candidate.attribute(u"Id") == id) {
                relationship = candidate;
                break;
            }
        }
        // Other kinds of sheet, external targets and ids without a relationship are passed over
        // silently. If no worksheet is left, the first call of next() throws.
        if (relationship.isNull() || !relationship.attribute(u"Type").endsWith(u"/worksheet") ||
            relationship.attribute(u"TargetMode") == u"External")
            continue;
        const QString path = sheetPath(relationship.attribute(u"Target"));
        if (m_archive.contains(path))
            m_sheets.append(path);
    }
}

bool SpreadsheetRows::next(QStringList &row)
{
    // Held rows go out before anything new is read. With one title row above the header, the call
    // that finds the header returns the title and the next call returns the header.
    if (!m_pending.isEmpty()) {
        row = m_pending.takeFirst();
        return true;
    }
    while (!m_done) {
        // Running out of sheets here means that none had the columns, which is an error; the
        // normal end goes through m_done and returns false.
        if (!m_sheet && !openNextSheet())
            throw invalid(u"Aucune feuille ne contient les colonnes d’un scénario Lumetra."_s);
        if (!sheetRow(row)) {
            m_sheet.reset();
            m_pending.clear();
            // Only the first sheet with the scenario's columns is read.
            m_done = m_scenarioSheet;
            continue;
        }
        if (m_scenarioSheet)
            return true;
        // The first kept row decides, after at most two rows of one cell (a teacher's title
        // above the header); a sheet without the columns still counts toward the limits to its
        // end.
        if (isScenarioHeader(row)) {
            m_scenarioSheet = true;
            m_pending.append(row);
            row = m_pending.takeFirst();
            return true;
        }
        const auto filled = std::count_if(row.cbegin(), row.cend(), [](const QString &cell) {
            return !cell.trimmed().isEmpty();
        });
        // A third row with a single filled cell no longer counts as a title, and the sheet is
        // given up.
        if (filled <= 1 && m_pending.size() < 2) {
            m_pending.append(row);
            continue;
        }
        m_pending.clear();
        // These rows are discarded, but sheetRow() still raises its errors for them.
        QStringList rest;
        while (sheetRow(rest)) {
        }
        m_sheet.reset();
    }
    return false;
}

bool SpreadsheetRows::openNextSheet()
{
    if (m_nextSheet >= m_sheets.size())
        return false;
    m_sheet = std::make_unique<StreamedPart>(m_archive, m_sheets[m_nextSheet++]);
    // The role stack belongs to one sheet's elements and has to start empty with each new one.
    m_open.clear();
    return true;
}

// The next row that holds text: the "row" children of any "sheetData", in document order.
bool SpreadsheetRows::sheetRow(QStringList &row)
{
    // Kept in a member because a return at the end of a row leaves "sheetData" open; the next call
    // needs it as the parent of the following row.
    std::vector<Role> &open = m_open;
    bool inRow = false;
    bool content = false;
    QString reference;
    QString type;
    QString raw;
    QString runs;
    bool hasValue = false;
    int runDepth = 0;
    // Position of the open cell in the role stack, or -1 outside a cell.
    qsizetype cellDepth = -1;
    for (;;) {
        const QXmlStreamReader::TokenType token = m_sheet->next();
        if (token == QXmlStreamReader::EndDocument)
            return false;
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = m_sheet->localName();
            const Role parent = open.empty() ? Role::Other : open.back();
            Role role = Role::Other;
            if (name == u"sheetData") {
                role = Role::SheetData;
            } else if (name == u"row" && parent == Role::SheetData && !inRow) {
                // Counted as the row opens, so rows without text, which are never returned, use up
                // the limit too.
                if (++m_rows > maximumRows)
                    throw invalid(u"Le classeur contient trop de lignes."_s);
                role = Role::Row;
                inRow = true;
                content = false;
                row.clear();
            } else if (name == u"c" && parent == Role::Row) {
                role = Role::Cell;
                cellDepth = qsizetype(open.size());
                reference = m_sheet->attribute(u"r");
                type = m_sheet->attribute(u"t");
                raw.clear();
                runs.clear();
                hasValue = false;
                // A cell without a reference follows the one before it. A reference to a column
                // already filled, repeated or out of order, is refused.
                qsizetype index = row.size();
                if (!reference.isEmpty()) {
                    index = referencedColumn(reference);
                    if (index < row.size())
                        throw badColumns();
                }
                if (index >= maximumColumns)
                    throw badColumns();
                // Counts the gap as well: with one cell in the row, a cell at index 3 adds 3 - 1 +
                // 1 = 3. Both limits are tested before the padding, so one far reference cannot
                // make the row grow beyond them.
                m_cells += index - row.size() + 1;
                if (m_cells > maximumCells)
                    throw invalid(
                        u"Le classeur contient trop de cellules, y compris les cellules vides intermédiaires."_s);
                // Empty strings fill the gap, so that the position in the row is the column index.
                while (row.size() < index)
                    row.append(QString());
            } else if (name == u"v" && parent == Role::Cell && !hasValue) {
                role = Role::FirstValue;
                hasValue = true;
            }
            if (cellDepth >= 0 && name == u"t")
                ++runDepth;
            // Elements without a role are pushed too, so each end element pops its own start.
            open.push_back(role);
        } else if (token == QXmlStreamReader::EndElement) {
            const Role role = open.empty() ? Role::Other : open.back();
            if (!open.empty())
                open.pop_back();
            if (cellDepth >= 0 && m_sheet->localName() == u"t" && runDepth > 0)
                --runDepth;
            if (role == Role::Cell) {
                cellDepth = -1;
                QString value;
                if (type == u"s") {
                    // The raw value is a position in the shared strings: "3" gives the fourth. An
                    // empty or non-numeric value is refused like one out of range.
                    const auto at = decimal(raw);
                    if (!at || *at < 0 || *at >= m_shared.size())
                        throw invalid(u"Texte partagé Excel introuvable."_s);
                    value = m_shared[qsizetype(*at)];
                } else if (type == u"inlineStr") {
                    value = runs;
                } else if (type == u"e") {
                    throw ScenarioError::invalid(L10n::fmt(
                        u"Le classeur contient une cellule en erreur (%@)."_s, {reference}));
                } else {
                    // Numbers and the rest are taken as stored, without applying any number
                    // format.
                    value = raw;
                }
                if (!content && !ImportValues::cleaned(value).isEmpty())
                    content = true;
                row.append(value);
            } else if (role == Role::Row) {
                inRow = false;
                // A row without text is dropped here; the loop goes on and the next row clears it.
                if (content)
                    return true;
            }
        } else if (cellDepth >= 0) {
            const QStringView text = m_sheet->text();
            // Looks from the cell upward in the stack, so text nested deeper in the first value
            // counts, while that of a second "v" does not.
            if (std::find(open.begin() + cellDepth, open.end(), Role::FirstValue) != open.end())
                raw += text;
            if (runDepth > 0)
                runs += text;
        }
    }
}

// Reads everything into memory at once. Any exception from the reader passes through, so a caller
// gets the complete rows or none.
ScenarioTableReader::Rows spreadsheet(QByteArrayView data)
{
    SpreadsheetRows reader(data);
    ScenarioTableReader::Rows rows;
    QStringList row;
    while (reader.next(row))
        rows.append(row);
    return rows;
}

} // namespace lumetra::ScenarioOfficeReader
