#include "formats/ImportZip.h"
#include "formats/ScenarioTextLines.h"
#include "import/ImportValues.h"
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioOfficeReader {

namespace {

constexpr auto patternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

XMLNode first(const QList<XMLNode> &nodes) { return nodes.isEmpty() ? XMLNode() : nodes.first(); }

enum class StyleKind { Other, Title, Heading1, Heading2, Heading3, FieldLabel };

// Paragraph styles by id and by name: office programs rewrite one or the other (LibreOffice makes
// the id "Intituldechamp" of the name "Intitulé de champ"; French Word writes the id "Titre1"
// for the style named "heading 1"). Built-in styles are known by their English identity and the
// French names of both big word processors.
class WordStyles
{
public:
    explicit WordStyles(const ImportZip::Files &files)
    {
        const auto styles = files.constFind(u"word/styles.xml"_s);
        if (styles == files.constEnd())
            return;
        const XMLTree tree = part(*styles);
        QHash<QString, QString> basedOn;
        for (const XMLNode &style : descendants(tree.document().children(), u"style")) {
            const QString id = attribute(style, u"styleId");
            m_names.insert(id, attribute(first(children(style, u"name")), u"val"));
            basedOn.insert(id, attribute(first(children(style, u"basedOn")), u"val"));
            if (!descendants(children(style, u"pPr"), u"outlineLvl").isEmpty())
                m_outlined.insert(id);
        }
        // A style based on an outline style is one too; the chain is cut short against loops.
        for (auto it = basedOn.cbegin(); it != basedOn.cend(); ++it) {
            QString parent = it.value();
            for (int step = 0; step < 16 && !parent.isEmpty(); ++step) {
                if (m_outlined.contains(parent)) {
                    m_outlined.insert(it.key());
                    break;
                }
                parent = basedOn.value(parent);
            }
        }
    }

    StyleKind kind(const QString &id) const
    {
        const StyleKind byId = known(id);
        return byId != StyleKind::Other ? byId : known(m_names.value(id));
    }

    // The style's name as the word processor shows it, else its id.
    QString name(const QString &id) const
    {
        const QString name = m_names.value(id);
        return name.isEmpty() ? id : name;
    }

    bool isOutline(const QString &id) const { return m_outlined.contains(id); }

private:
    static StyleKind known(const QString &text)
    {
        QString folded = ImportValues::token(text);
        folded.remove(u' ');
        static const QHash<QString, StyleKind> kinds = {
            {u"title"_s, StyleKind::Title},           {u"titre"_s, StyleKind::Title},
            {u"heading1"_s, StyleKind::Heading1},     {u"titre1"_s, StyleKind::Heading1},
            {u"heading2"_s, StyleKind::Heading2},     {u"titre2"_s, StyleKind::Heading2},
            {u"heading3"_s, StyleKind::Heading3},     {u"titre3"_s, StyleKind::Heading3},
            {u"fieldlabel"_s, StyleKind::FieldLabel}, {u"intituledechamp"_s, StyleKind::FieldLabel},
        };
        return kinds.value(folded, StyleKind::Other);
    }

    QHash<QString, QString> m_names;
    QSet<QString> m_outlined;
};

QString paragraphStyle(const XMLNode &paragraph)
{
    return attribute(first(descendants(paragraph.children(), u"pStyle")), u"val");
}

class WordReader
{
public:
    QStringList lines;
    // Styles of outline level that the body uses and the reader does not know, by name.
    QStringList unknownHeadings;
    // Cells of tables that the reader had no place for.
    qsizetype dropped = 0;

    WordReader(const WordStyles &styles, const XMLNode &body)
        : m_styles(styles)
    {
        // A document without a title paragraph whose first heading is a plain level-1 one
        // (pandoc from Markdown, LibreOffice from HTML) is read level for level, that heading
        // being the title.
        bool titled = false;
        XMLNode firstHeading;
        for (const XMLNode &p : descendants(body.children(), u"p")) {
            const StyleKind kind = m_styles.kind(paragraphStyle(p));
            titled = titled || kind == StyleKind::Title;
            if (firstHeading.isNull() && kind != StyleKind::Other && kind != StyleKind::FieldLabel)
                firstHeading = p;
        }
        if (!titled && !firstHeading.isNull() &&
            m_styles.kind(paragraphStyle(firstHeading)) == StyleKind::Heading1) {
            const QString text = content(firstHeading);
            const QString name = ImportValues::token(text);
            m_byLevel = !name.isEmpty() && !isMomentHeading(text) && !isStructureHeading(name);
        }
    }

    // The export's own closing line is not content.
    void finish()
    {
        if (m_closingLine >= 0) {
            bool last = true;
            for (qsizetype i = m_closingLine + 1; i < lines.size() && last; ++i)
                last = lines[i].trimmed().isEmpty();
            if (last)
                lines.remove(m_closingLine);
        }
        titleFromFirstLine(lines);
    }

    void handle(const XMLNode &node)
    {
        if (!node.isElement())
            return;
        const QString name = node.localName();
        if (name == u"p")
            paragraph(node);
        else if (name == u"tbl")
            table(node);
    }

private:
    const WordStyles &m_styles;
    bool m_byLevel = false;
    bool m_titleSeen = false;
    // A level-1 line was written; a heading of any level was seen; the eyebrow line was read.
    bool m_titled = false;
    bool m_headingSeen = false;
    bool m_eyebrow = false;
    // The paragraph after a title's label is the title, whatever it reads like.
    bool m_titleDue = false;
    int m_tableActivities = 0;
    bool m_inMoment = false;
    bool m_inActivity = false;
    qsizetype m_closingLine = -1;

    // Text outside "t" elements (deleted text, field instructions) contributes nothing, the
    // paragraph's properties hold tab stops, not tabs, and an alternate content's fallback
    // repeats its first choice.
    static void content(const XMLNode &node, QString &out)
    {
        if (!node.isElement())
            return;
        const QString name = node.localName();
        if (name == u"t")
            out += node.stringValue();
        else if (name == u"br" || name == u"cr")
            out += u'\n';
        else if (name == u"tab")
            out += u'\t';
        else if (name != u"pPr" && name != u"Fallback") {
            for (const XMLNode &child : node.children())
                content(child, out);
        }
    }

    static QString content(const XMLNode &node)
    {
        QString out;
        content(node, out);
        return out;
    }

    static bool hasNumbering(const XMLNode &node)
    {
        return !descendants(node.children(), u"numPr").isEmpty();
    }

    // Heading level of a paragraph of a built-in heading style, with its effect on the flags.
    int headingLevel(StyleKind kind, const QString &text)
    {
        // Numbering tells moments from activities whatever level a word processor gave them.
        if (isMomentHeading(text) && !isStructureHeading(ImportValues::token(text))) {
            m_inMoment = true;
            m_inActivity = false;
            return 2;
        }
        if (m_inMoment && isActivityHeading(text)) {
            m_inActivity = true;
            return 3;
        }
        if (m_byLevel) {
            int level = kind == StyleKind::Heading1 ? 1 : kind == StyleKind::Heading2 ? 2 : 3;
            if (level == 1 && std::exchange(m_titleSeen, true))
                level = 2;
            if (level == 2) {
                m_inMoment = !isStructureHeading(ImportValues::token(text));
                m_inActivity = false;
            } else if (level == 3) {
                m_inActivity = isActivityHeading(text);
            }
            return level;
        }
        if (ScenarioTextLines::isSectionHeading(ImportValues::token(text)))
            return 2;
        if (isMomentHeading(text)) {
            m_inMoment = true;
            m_inActivity = false;
            return 2;
        }
        if (isActivityHeading(text))
            m_inActivity = true;
        return 3;
    }

    void paragraph(const XMLNode &node)
    {
        const QString text = content(node);
        const QList<XMLNode> below = node.children();
        const QString style = paragraphStyle(node);
        const StyleKind kind = m_styles.kind(style);
        if (kind == StyleKind::FieldLabel) {
            lines.append(u"- "_s + ImportValues::cleaned(text) + u':');
            m_titleDue = isTitleLabel(text);
            return;
        }
        // A title that reads like a label ("Description") is still the title under its label.
        const bool titleDue =
            std::exchange(m_titleDue, m_titleDue && ImportValues::cleaned(text).isEmpty());
        const QString size = attribute(first(descendants(below, u"sz")), u"val");
        int level = 0;
        if (kind == StyleKind::Title) {
            level = 1;
        } else if (kind != StyleKind::Other) {
            level = headingLevel(kind, text);
        } else if (size == u"32") {
            level = 1;
        } else if (size == u"26") {
            level = 2;
        } else if (size == u"23") {
            level = 3;
            if (isActivityHeading(text))
                m_inActivity = true;
        }
        if (level == 0 && m_styles.isOutline(style) && !ImportValues::cleaned(text).isEmpty()) {
            const QString name = m_styles.name(style);
            if (!unknownHeadings.contains(name))
                unknownHeadings.append(name);
        }
        if (level == 0 && m_byLevel && boldLabel(node, text))
            return;
        if (level == 0 && !hasNumbering(node) && !titleDue && plainParagraph(text))
            return;
        if (level > 0) {
            m_headingSeen = true;
            if (level == 1)
                m_titled = true;
            lines.append(QString(level, u'#') + u' ' + text);
        } else if (hasNumbering(node))
            lines.append(u"- "_s + text);
        else {
            if (isExportClosingLine(text))
                m_closingLine = lines.size();
            lines.append(text);
        }
    }

    // What a word processor that drops the export's styles leaves: the title after the
    // export's eyebrow line, and each text of an activity under its label as a plain paragraph.
    bool plainParagraph(const QString &text)
    {
        const QString cleaned = ImportValues::cleaned(text);
        if (cleaned.isEmpty())
            return false;
        if (!m_titled && !m_headingSeen) {
            if (isExportEyebrow(cleaned)) {
                m_eyebrow = true;
                return true;
            }
            if (m_eyebrow) {
                m_titled = true;
                lines.append(u"# "_s + cleaned);
                return true;
            }
        }
        if (m_inActivity && !cleaned.contains(u'\n') &&
            isActivityFieldLabel(ImportValues::token(cleaned))) {
            lines.append(u"- "_s + cleaned + u':');
            m_titleDue = isTitleLabel(cleaned);
            return true;
        }
        return false;
    }

    static bool isTitleLabel(const QString &text)
    {
        return ScenarioTextLines::oneOf(ImportValues::token(text), {u"titre", u"title"});
    }

    bool isBold(const XMLNode &run) const
    {
        const XMLNode properties = first(children(run, u"rPr"));
        const XMLNode bold = first(children(properties, u"b"));
        if (!bold.isNull()) {
            const QString value = attribute(bold, u"val");
            return value != u"0" && value != u"false" && value != u"off";
        }
        const QString style = attribute(first(children(properties, u"rStyle")), u"val");
        return !style.isEmpty() && ImportValues::token(m_styles.name(style)).contains(u"strong");
    }

    // Documents read level for level write labels in bold, as pandoc and LibreOffice do from
    // Markdown and HTML: a known label in bold ending with a colon is a field, and a lone bold
    // activity text label opens that text, as the HTML reader reads them.
    bool boldLabel(const XMLNode &node, const QString &text)
    {
        QString lead;
        for (const XMLNode &run : descendants(node.children(), u"r")) {
            const QString piece = content(run);
            if (piece.trimmed().isEmpty() && lead.isEmpty())
                continue;
            if (!isBold(run))
                break;
            lead += piece;
        }
        if (lead.trimmed().isEmpty() || !text.trimmed().startsWith(lead.trimmed()))
            return false;
        QString label = ImportValues::cleaned(lead);
        QString rest = text.trimmed().mid(lead.trimmed().size()).trimmed();
        if (label.endsWith(u':')) {
            label = ImportValues::cleaned(label.chopped(1));
        } else if (rest.startsWith(u':')) {
            rest = rest.mid(1).trimmed();
        } else {
            if (!rest.isEmpty() || !m_inActivity ||
                !isActivityTextLabel(ImportValues::token(label)))
                return false;
            lines.append(u"**"_s + label + u"**"_s);
            return true;
        }
        const QString name = ImportValues::token(label);
        if (!ScenarioTextLines::isActivityLabel(name) && !ScenarioTextLines::isMetaLabel(name) &&
            !isMomentTextLabel(name))
            return false;
        field(label, rest);
        return true;
    }

    static QString cellText(const XMLNode &cell)
    {
        QStringList parts;
        for (const XMLNode &p : descendants(cell.children(), u"p"))
            parts.append(hasNumbering(p) ? u"- "_s + content(p) : content(p));
        return ImportValues::cleaned(parts.join(u'\n'));
    }

    void field(const QString &label, const QString &value)
    {
        if (label.isEmpty())
            return;
        if (!m_inMoment || m_inActivity) {
            // The export writes each competency as its own paragraph of the cell; the list
            // line holds them all.
            const bool list = ScenarioTextLines::oneOf(ImportValues::token(label),
                                                       {u"competences", u"competencies"});
            lines.append(u"- "_s + label + u": "_s +
                         (list ? value.split(u'\n', Qt::SkipEmptyParts).join(u" ; "_s) : value));
        } else {
            lines.append(u"> "_s + label + u':');
            for (const QString &line : value.split(u'\n'))
                lines.append(u"> "_s + line);
        }
        lines.append(QString());
    }

    void table(const XMLNode &node)
    {
        QList<QList<XMLNode>> rows;
        for (const XMLNode &tr : children(node, u"tr"))
            rows.append(children(tr, u"tc"));
        if (rows.isEmpty())
            return;

        const bool oneColumn = std::all_of(rows.cbegin(), rows.cend(),
                                           [](const auto &row) { return row.size() == 1; });
        if (oneColumn) {
            for (const auto &row : rows) {
                for (const XMLNode &child : row.first().children()) {
                    if (child.isElement() &&
                        (child.localName() == u"p" || child.localName() == u"tbl"))
                        handle(child);
                }
            }
            return;
        }

        bool pairs = rows.size() % 2 == 0;
        for (qsizetype r = 0; pairs && r < rows.size(); r += 2) {
            for (const XMLNode &cell : rows[r]) {
                if (!isFactLabel(ImportValues::token(cellText(cell)))) {
                    pairs = false;
                    break;
                }
            }
        }
        if (pairs) {
            for (qsizetype r = 0; r < rows.size(); r += 2) {
                const auto &labels = rows[r];
                const auto &values = rows[r + 1];
                for (qsizetype j = 0; j < std::min(labels.size(), values.size()); ++j)
                    field(cellText(labels[j]), cellText(values[j]));
            }
            return;
        }
        if (m_inMoment && !m_inActivity && activityTable(rows))
            return;
        for (const auto &row : rows) {
            if (row.isEmpty() || row.size() % 2 != 0)
                continue;
            for (qsizetype i = 0; i + 1 < row.size(); i += 2)
                field(cellText(row[i]), cellText(row[i + 1]));
        }
    }

    bool activityTable(const QList<QList<XMLNode>> &rows)
    {
        QList<QStringList> cells;
        for (const auto &row : rows) {
            QStringList texts;
            for (const XMLNode &cell : row)
                texts.append(cellText(cell));
            cells.append(texts);
        }
        return activityRows(cells, lines, m_tableActivities, dropped);
    }
};

} // namespace

WordText wordText(QByteArrayView data)
{
    const ImportZip::Files files = ImportZip::files(data);
    const auto document = files.constFind(u"word/document.xml"_s);
    if (document == files.constEnd())
        throw ScenarioError::invalid(
            L10n::tr(u"Ce fichier n’est pas un document Word .docx reconnu."_s));
    const XMLTree tree = part(*document);
    const XMLNode body = first(descendants(tree.document().children(), u"body"));
    if (body.isNull())
        throw ScenarioError::invalid(L10n::tr(u"Le document Word est vide."_s));
    const WordStyles styles(files);
    WordReader reader(styles, body);
    for (const XMLNode &child : body.children())
        reader.handle(child);
    reader.finish();
    return {reader.lines.join(u'\n'), reader.unknownHeadings, reader.dropped};
}

QString word(QByteArrayView data) { return wordText(data).markdown; }

} // namespace lumetra::ScenarioOfficeReader
