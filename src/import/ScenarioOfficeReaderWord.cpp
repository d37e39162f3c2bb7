#include "formats/ImportZip.h"
#include "formats/ScenarioTextLines.h"
#include "import/ImportValues.h"
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioOfficeReader {

namespace {

constexpr auto patternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

const QSet<QString> &fieldLabels()
{
    static const QSet<QString> labels = {u""_s,
                                         u"duree"_s,
                                         u"duration"_s,
                                         u"groupe"_s,
                                         u"group"_s,
                                         u"enseignement"_s,
                                         u"teaching"_s,
                                         u"rythme"_s,
                                         u"pacing"_s,
                                         u"modalite"_s,
                                         u"mode of delivery"_s,
                                         u"delivery mode"_s,
                                         u"evaluation"_s,
                                         u"assessment"_s,
                                         u"aias"_s,
                                         u"competences"_s,
                                         u"competencies"_s};
    return labels;
}

bool isNumberedHeading(const QString &text)
{
    thread_local const QRegularExpression pattern(u"^\\d+\\.\\s"_s, patternOptions);
    return pattern.match(text).hasMatch();
}

XMLNode first(const QList<XMLNode> &nodes) { return nodes.isEmpty() ? XMLNode() : nodes.first(); }

class WordReader
{
public:
    QStringList lines;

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
    bool m_inMoment = false;
    bool m_inActivity = false;

    // Text outside "t" elements (deleted text, field instructions) contributes nothing, and the
    // paragraph's properties hold tab stops, not tabs.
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
        else if (name != u"pPr") {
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

    void paragraph(const XMLNode &node)
    {
        const QString text = content(node);
        const QList<XMLNode> below = node.children();
        const QString style = attribute(first(descendants(below, u"pStyle")), u"val");
        if (style == u"FieldLabel") {
            lines.append(u"- "_s + ImportValues::cleaned(text) + u':');
            return;
        }
        const QString size = attribute(first(descendants(below, u"sz")), u"val");
        int level = 0;
        if (style == u"Title") {
            level = 1;
        } else if (style == u"Heading1" || style == u"Heading2" || style == u"Heading3") {
            if (ScenarioTextLines::isSectionHeading(ImportValues::token(text))) {
                level = 2;
            } else if (isNumberedHeading(text)) {
                level = 2;
                m_inMoment = true;
                m_inActivity = false;
            } else {
                level = 3;
                if (isActivityHeading(text))
                    m_inActivity = true;
            }
        } else if (size == u"32") {
            level = 1;
        } else if (size == u"26") {
            level = 2;
        } else if (size == u"23") {
            level = 3;
            if (isActivityHeading(text))
                m_inActivity = true;
        }
        if (level > 0)
            lines.append(QString(level, u'#') + u' ' + text);
        else if (hasNumbering(node))
            lines.append(u"- "_s + text);
        else
            lines.append(text);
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
            lines.append(u"- "_s + label + u": "_s + value);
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
                if (!fieldLabels().contains(ImportValues::token(cellText(cell)))) {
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
        for (const auto &row : rows) {
            if (row.isEmpty() || row.size() % 2 != 0)
                continue;
            for (qsizetype i = 0; i + 1 < row.size(); i += 2)
                field(cellText(row[i]), cellText(row[i + 1]));
        }
    }
};

} // namespace

QString word(QByteArrayView data)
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
    WordReader reader;
    for (const XMLNode &child : body.children())
        reader.handle(child);
    return reader.lines.join(u'\n');
}

} // namespace lumetra::ScenarioOfficeReader
