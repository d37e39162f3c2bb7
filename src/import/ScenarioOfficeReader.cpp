/*
 * Gives the Office and HTML readers their shared tools: lookups by local name in XML trees, tests
 * for headings and labels, the rewriting of tables and first lines as Markdown, and guarded
 * parsing of XML parts. part() and StreamedPart both run DeclarationScan over the decoded text
 * before parsing starts, and both report parser faults as ScenarioError. StreamedPart goes through
 * its entry twice, once to scan and once to parse, and its callers then pull tokens with next()
 * and ask for the current element's name and attributes.
 */
#include "import/ScenarioOfficeReader.h"

#include "formats/ScenarioTextLines.h"
#include "import/ImportValues.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioOfficeReader {

QList<XMLNode> descendants(const QList<XMLNode> &nodes, QStringView localName)
{
    QList<XMLNode> out;
    for (const XMLNode &node : nodes) {
        if (!node.isNull())
            node.appendDescendants(localName, out);
    }
    return out;
}

QList<XMLNode> children(const XMLNode &node, QStringView localName)
{
    QList<XMLNode> out;
    if (!node.isNull())
        node.appendChildren(localName, out);
    return out;
}

QString attribute(const XMLNode &node, QStringView localName)
{
    return node.isNull() ? QString() : node.attribute(localName);
}

QString textRuns(const XMLNode &node)
{
    QString out;
    if (node.isNull())
        return out;
    // descendants() also matches the nodes it is given, so the children are passed instead of the
    // node itself.
    for (const XMLNode &t : descendants(node.children(), u"t"))
        out += t.stringValue();
    return out;
}

namespace {

ScenarioError declarations()
{
    return ScenarioError::invalid(
        L10n::tr(u"Les déclarations d’entités XML ne sont pas acceptées."_s));
}

ScenarioError invalidXml()
{
    return ScenarioError::invalid(L10n::tr(u"Le document contient un fichier XML invalide."_s));
}

// The part's text as ScenarioImporter::text() decodes it, upper-cased and searched for
// declarations, piece by piece: each piece is cut where no character is split and handed to the
// same decoder, after the part's byte-order mark for UTF-16. Throws ScenarioError.
class DeclarationScan
{
public:
    // Decodes as much of the pending bytes as ends on a character boundary and keeps the rest for
    // the next call. The last call takes everything left, so a character cut off at the end
    // reaches the decoder and is refused there. Without that call the tail would go unchecked.
    void feed(QByteArrayView bytes, bool last)
    {
        m_pending.append(bytes.data(), bytes.size());
        // Asks whether the encoding is settled, not whether it is UTF-16: the optional stays empty
        // until two bytes, or the last call, decide it.
        if (!m_utf16) {
            if (m_pending.size() < 2 && !last)
                return;
            const bool le = m_pending.startsWith("\xFF\xFE");
            m_utf16 = le || m_pending.startsWith("\xFE\xFF");
            if (*m_utf16)
                m_mark = m_pending.left(2);
        }
        const qsizetype cut = last ? m_pending.size() : whole(m_pending);
        if (cut == 0)
            return;
        const bool first = !m_started;
        m_started = true;
        QByteArray piece = m_pending.left(cut);
        m_pending.remove(0, cut);
        // text() knows UTF-16 by its mark alone, so later pieces need it put back; the first still
        // carries its own.
        if (*m_utf16 && !first)
            piece.prepend(m_mark);
        // The carry joins a marker split between pieces: "<!DOC" at the end of one and "TYPE" at
        // the start of the next are found together.
        const QString window = m_carry + ScenarioImporter::text(piece).toUpper();
        if (window.contains(u"<!DOCTYPE") || window.contains(u"<!ENTITY"))
            throw declarations();
        // The longest marker, "<!DOCTYPE", has nine characters, so at most eight of them can stand
        // before a cut. A longer marker would need a longer carry.
        m_carry = window.right(8);
    }

private:
    // How much of the bytes ends on a character boundary.
    qsizetype whole(const QByteArray &bytes) const
    {
        qsizetype n = bytes.size();
        if (*m_utf16) {
            // An odd last byte waits, and so does a high surrogate whose low half has not come: of
            // 7 bytes 6 are taken, or 4 if the last full unit is a high surrogate.
            n -= n % 2;
            if (n >= 2) {
                const bool le = m_mark.startsWith('\xFF');
                const auto unit = le ? char16_t(uchar(bytes[n - 1]) << 8 | uchar(bytes[n - 2]))
                                     : char16_t(uchar(bytes[n - 2]) << 8 | uchar(bytes[n - 1]));
                if (QChar::isHighSurrogate(unit))
                    n -= 2;
            }
            return n;
        }
        // A UTF-8 sequence that the bytes end inside waits for the next piece.
        for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
            const uchar c = uchar(bytes[n - back]);
            if ((c & 0xC0) == 0x80)
                continue;
            // The lead byte gives the sequence's length. For bytes ending in E2 82, E2 is found at
            // back 2 with length 3, so both wait; once AC follows, back is 3 and all pass. A
            // complete four-byte sequence shows three continuation bytes and passes after the
            // loop.
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return length > back ? n - back : n;
        }
        return n;
    }

    // Holds at most three bytes between calls: the start of one unfinished character.
    QByteArray m_pending;
    QByteArray m_mark;
    QString m_carry;
    std::optional<bool> m_utf16;
    bool m_started = false;
};

} // namespace

bool isActivityHeading(const QString &text)
{
    thread_local const QRegularExpression pattern(
        u"^(?:\\d+\\.\\d+|(?:Activit[eé]|Activity)\\s+\\d+)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

bool isMomentHeading(const QString &text)
{
    // The white space after the dot keeps the two kinds of heading apart: "2. Mise en route"
    // matches here, while "1.2" has a digit there and opens an activity.
    thread_local const QRegularExpression pattern(u"^\\d+\\.\\s"_s,
                                                  QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

bool isExportEyebrow(const QString &text)
{
    return ScenarioTextLines::oneOf(ImportValues::token(text),
                                    {u"scenario pedagogique", u"learning scenario"});
}

// An empty label counts as a fact, so a caller that must refuse blank headers has to test for them
// itself, as activityColumn() does.
bool isFactLabel(const QString &name)
{
    return name.isEmpty() || ScenarioTextLines::isActivityFact(name);
}

bool isActivityFieldLabel(const QString &name)
{
    return isActivityTextLabel(name) ||
           ScenarioTextLines::oneOf(name, {u"titre", u"title", u"description", u"consignes"});
}

namespace {

// The label under which the Markdown reader takes a column of a teacher's table of activities,
// empty for a column it has no place for.
QString activityColumn(const QString &header)
{
    // activityRows() compares Titre, Description, Consignes and Notes letter for letter, in its
    // header test and its sort order, so those spellings must change in both places together.
    const QString name = ImportValues::token(header);
    if (ScenarioTextLines::oneOf(name, {u"activite", u"activites", u"activity", u"activities",
                                        u"titre", u"title", u"intitule", u"nom", u"name"}))
        return u"Titre"_s;
    if (ScenarioTextLines::oneOf(name, {u"duree", u"duration", u"duree (minutes)", u"duree (min)",
                                        u"duration (minutes)", u"temps", u"time"}))
        return u"Durée"_s;
    if (ScenarioTextLines::oneOf(name, {u"description", u"deroulement", u"deroule"}))
        return u"Description"_s;
    if (ScenarioTextLines::oneOf(name, {u"consignes", u"consignes pour les eleves", u"instructions",
                                        u"instructions for students", u"student instructions"}))
        return u"Consignes"_s;
    if (ScenarioTextLines::oneOf(name, {u"notes", u"remarques", u"remarks"}))
        return u"Notes"_s;
    if (!name.isEmpty() && isFactLabel(name))
        return ImportValues::cleaned(header);
    return {};
}

} // namespace

bool activityRows(const QList<QStringList> &rows, QStringList &lines, int &numbered,
                  qsizetype &dropped)
{
    // A caption, a header and one activity make three rows, so with only two the first is always
    // taken as the header.
    const qsizetype head = rows.size() > 2 && rows[0].size() == 1 ? 1 : 0;
    if (rows.size() - head < 2)
        return false;
    QStringList labels;
    qsizetype known = 0;
    bool named = false;
    // labels gets one entry per header cell, empty for an unknown column, so that a cell's index
    // finds its label in the rows below.
    for (const QString &cell : rows[head]) {
        const QString label = activityColumn(cell);
        labels.append(label);
        known += label.isEmpty() ? 0 : 1;
        named = named || label == u"Titre" || label == u"Description";
    }
    // Nothing has been written yet, so a table refused here leaves lines, numbered and dropped as
    // they were.
    if (known < 2 || !named)
        return false;
    // Texts first, facts last: a fact leaves no field open for what follows the table.
    const auto order = [](const QString &label) {
        return label == u"Titre"         ? 0
               : label == u"Description" ? 1
               : label == u"Consignes"   ? 2
               : label == u"Notes"       ? 3
                                         : 4;
    };
    for (qsizetype r = head + 1; r < rows.size(); ++r) {
        QList<std::pair<QString, QString>> fields;
        for (qsizetype j = 0; j < rows[r].size(); ++j) {
            const QString &value = rows[r][j];
            if (value.isEmpty())
                continue;
            // Cells beyond the header's width have no label and count as dropped too.
            if (j < labels.size() && !labels[j].isEmpty())
                fields.append({labels[j], value});
            else
                ++dropped;
        }
        // A row with no usable cell takes no number, though its dropped cells have been counted.
        if (fields.isEmpty())
            continue;
        // Stable, so columns of equal rank, such as several facts, keep the table's order. Durée,
        // Titre, Consignes comes out as Titre, Consignes, Durée.
        std::stable_sort(fields.begin(), fields.end(), [&](const auto &a, const auto &b) {
            return order(a.first) < order(b.first);
        });
        lines.append(u"### Activité "_s + QString::number(++numbered));
        for (const auto &[label, value] : fields) {
            // Competences go on one line, so a cell with the lines A and B is written as "A ; B";
            // other values keep their line breaks.
            const bool list = ScenarioTextLines::oneOf(ImportValues::token(label),
                                                       {u"competences", u"competencies"});
            lines.append(u"- "_s + label + u": "_s +
                         (list ? value.split(u'\n', Qt::SkipEmptyParts).join(u" ; "_s) : value));
        }
        lines.append(QString());
    }
    return true;
}

void titleFromFirstLine(QStringList &lines)
{
    // The first pass covers all lines: a "# " line anywhere means the document has its title, and
    // without a lower heading the text is left alone.
    bool headings = false;
    for (const QString &line : std::as_const(lines)) {
        if (line.startsWith(u"# "))
            return;
        headings = headings || line.startsWith(u"## ") || line.startsWith(u"### ");
    }
    if (!headings)
        return;
    for (QString &line : lines) {
        if (line.startsWith(u'#'))
            return;
        const QString text = ImportValues::cleaned(line);
        if (text.isEmpty())
            continue;
        // Only the first line with text is considered. A list item, a quote or the export's
        // closing line leaves the document without a title instead of passing the role to a later
        // line. "Mon cours" above "## Séance 1" becomes "# Mon cours".
        if (!text.startsWith(u'-') && !text.startsWith(u'>') && !text.startsWith(u'*') &&
            !text.contains(u'\n') && !isExportClosingLine(text))
            line = u"# "_s + text;
        return;
    }
}

bool isStructureHeading(const QString &name)
{
    return ScenarioTextLines::isSectionHeading(name) || ScenarioTextLines::scenarioHeading(name) ||
           ScenarioTextLines::isOutcomesHeading(name);
}

// "notes" is also in isActivityTextLabel(), so the label alone does not tell a moment's notes from
// an activity's.
bool isMomentTextLabel(const QString &name)
{
    return ScenarioTextLines::oneOf(name, {u"objectifs", u"objectives", u"choix pedagogiques",
                                           u"pedagogical choices", u"pedagogical intentions",
                                           u"teaching intentions", u"notes"});
}

bool isActivityTextLabel(const QString &name)
{
    return ScenarioTextLines::oneOf(
        name, {u"consignes pour les eleves", u"instructions for students",
               u"instructions for learners", u"student instructions", u"notes"});
}

bool isExportClosingLine(const QString &text)
{
    // Some text must follow the opening words, so the bare phrase does not match. Case counts
    // here, unlike in isActivityHeading().
    thread_local const QRegularExpression pattern(
        u"^\\s*(?:Exporté depuis Lumetra le|Exported from Lumetra on)\\s+\\S[^\\n]*$"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

XMLTree part(QByteArrayView bytes)
{
    DeclarationScan scan;
    scan.feed(bytes, true);
    try {
        return XMLTree::fromXml(bytes);
    } catch (const XMLTree::ParseError &error) {
        // The text test misses UTF-16 without a byte-order mark and UTF-32; the parser does not.
        if (error.fault == XMLTree::Fault::Declaration)
            throw declarations();
        throw invalidXml();
    }
}

StreamedPart::StreamedPart(const ImportZip::Archive &archive, const QString &name)
{
    {
        // This pass only scans. The block ends its stream before the entry is opened again for the
        // parser.
        const auto scanned = archive.open(name);
        if (!scanned)
            throw invalidXml();
        DeclarationScan scan;
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 got = scanned->read(chunk.data(), chunk.size());
            if (got <= 0)
                break;
            scan.feed(QByteArrayView(chunk).first(got), false);
        }
        // Comes before the final feed because a damaged entry may stop inside a character, which
        // would otherwise be reported as an encoding error.
        scanned->check();
        scan.feed({}, true);
    }
    m_stream = archive.open(name);
    // The reader only borrows the stream. m_stream is declared before m_reader, so it is destroyed
    // after it.
    m_reader.setDevice(m_stream.get());
    // Prefixes then stay part of the qualified names, and withoutPrefix() removes them: "w:p"
    // becomes "p".
    m_reader.setNamespaceProcessing(false);
}

namespace {

QStringView withoutPrefix(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(u':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

} // namespace

// The view points into the reader, so it must be used or copied before the next call to next().
QStringView StreamedPart::localName() const { return withoutPrefix(m_reader.qualifiedName()); }

QString StreamedPart::attribute(QStringView localName) const
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    for (const QXmlStreamAttribute &attr : attributes) {
        const QStringView qualified = attr.qualifiedName();
        // With namespace processing off, declarations are listed as ordinary attributes. Without
        // this test, "xmlns:r" would answer a search for "r" with a namespace address.
        if (qualified != u"xmlns" && !qualified.startsWith(u"xmlns:") &&
            withoutPrefix(qualified) == localName)
            return attr.value().toString();
    }
    return QString();
}

QXmlStreamReader::TokenType StreamedPart::next()
{
    for (;;) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::DTD:
        // Predefined entities such as &amp; arrive as plain text; this token stands for a
        // reference the parser could not resolve.
        case QXmlStreamReader::EntityReference:
            throw declarations();
        case QXmlStreamReader::StartElement:
            // Counts the open elements, so the limit is on nesting and not on the number of
            // elements; each end tag gives its level back.
            if (++m_depth > XMLTree::maximumDepth)
                throw invalidXml();
            return QXmlStreamReader::StartElement;
        case QXmlStreamReader::EndElement:
            --m_depth;
            return QXmlStreamReader::EndElement;
        case QXmlStreamReader::Characters:
            return QXmlStreamReader::Characters;
        case QXmlStreamReader::EndDocument:
            m_stream->check();
            return QXmlStreamReader::EndDocument;
        case QXmlStreamReader::Invalid:
            // A damaged entry ends the text early; that is the fault to report.
            m_stream->check();
            throw invalidXml();
        // Comments and processing instructions are passed over, so text on both sides of a comment
        // comes as separate Characters tokens, which callers have to join.
        default:
            break;
        }
    }
}

} // namespace lumetra::ScenarioOfficeReader
