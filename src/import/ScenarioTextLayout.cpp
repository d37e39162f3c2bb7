/*
 * Rewrites a converter's Markdown into one heading scheme: the title at level one, numbered
 * moments at level two, activities at level three, with tables turned into list items or dropped.
 * isOfficeLayout() tells from the heading levels whether a text calls for this, and exportLayout()
 * does it in one pass. Layout::run() looks at the line at its index and hands the block to a
 * method that returns the index after what it consumed. The headings met so far decide how later
 * paragraphs and tables are read, so blocks must be taken in order.
 */
#include "import/ScenarioTextLayout.h"

#include "formats/ScenarioTextLines.h"
#include "import/ImportValues.h"
#include "import/ScenarioOfficeReader.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioTextLayout {

namespace {

// Makes \s and \d follow Unicode, so a no-break space counts as white space.
constexpr auto patternOptions = QRegularExpression::UseUnicodePropertiesOption;

struct Patterns
{
    QRegularExpression heading{u"^(#{1,6})\\s+(.*?)\\s*$"_s, patternOptions};
    // pandoc escapes the point of a number that starts a heading.
    QRegularExpression moment{u"^\\d+\\\\?\\.\\s"_s, patternOptions};
    // A digit must follow the point here and white space in the pattern above, so `1.2 Quiz` is an
    // activity, `1. Intro` a moment, and no heading is both.
    QRegularExpression activity{u"^\\d+\\\\?\\.\\d+\\s"_s, patternOptions};
    // Covers ASCII punctuation only; a backslash before a letter or digit stays.
    QRegularExpression escape{u"\\\\([!-/:-@\\[-`{-~])"_s, patternOptions};
    // Needs two groups of dashes or more, while the rule below is one unbroken run of at least
    // three: `---- ---` gives columns, `-------` a rule.
    QRegularExpression columns{u"^\\s*-+(?:\\s+-+)+\\s*$"_s, patternOptions};
    QRegularExpression rule{u"^\\s*-{3,}\\s*$"_s, patternOptions};
    QRegularExpression grid{u"^\\s*\\+[-=+:]+\\+\\s*$"_s, patternOptions};
    QRegularExpression item{u"^\\s*[-*+]\\s+(.*)$"_s, patternOptions};
    QRegularExpression bold{u"^\\*\\*(.+?)\\*\\*"_s, patternOptions};
};

const Patterns &patterns()
{
    // Compiled once per thread, not once per line.
    thread_local const Patterns p;
    return p;
}

QString unescaped(const QString &text)
{
    QString out = text;
    out.replace(patterns().escape, u"\\1"_s);
    return out;
}

// The text without the bold marks that wrap all of it.
QString plain(const QString &text)
{
    const QString t = text.trimmed();
    // The length test keeps a bare `****` from being emptied, and the inner test leaves `**a** and
    // **b**` alone, as its outer marks do not belong together.
    if (t.size() > 4 && t.startsWith(u"**") && t.endsWith(u"**") &&
        !t.mid(2).chopped(2).contains(u"**"))
        return t.mid(2).chopped(2).trimmed();
    return t;
}

bool isBlank(const QString &line) { return line.trimmed().isEmpty(); }

// Holds a reference to the lines, so the list must outlive it. Each block method must return an
// index beyond the one it was given, or run() would not end.
class Layout
{
public:
    explicit Layout(const QStringList &lines)
        : m_in(lines)
    {
    }

    QString run()
    {
        const Patterns &p = patterns();
        qsizetype i = 0;
        // What stands above the first heading is the export's cover: the eyebrow, the title,
        // the summary and the overview tables; only the title is kept.
        bool eyebrow = false;
        QString title;
        for (; i < m_in.size() && !p.heading.match(m_in[i]).hasMatch(); ++i) {
            const QString text = plain(unescaped(m_in[i]));
            if (text.isEmpty())
                continue;
            if (ScenarioOfficeReader::isExportEyebrow(text))
                eyebrow = true;
            else if (title.isEmpty() && (eyebrow || !p.columns.match(text).hasMatch()))
                title = text;
        }
        // Written even when no title was found, so the output opens with a level one line in any
        // case.
        m_out << u"# "_s + title << QString();
        while (i < m_in.size()) {
            const QString &line = m_in[i];
            if (isBlank(line)) {
                ++i;
                continue;
            }
            if (const auto m = p.heading.match(line); m.hasMatch()) {
                heading(unescaped(m.captured(2)));
                ++i;
            } else if (p.grid.match(line).hasMatch()) {
                i = gridTable(i);
            } else if (p.rule.match(line).hasMatch() ||
                       (i + 1 < m_in.size() && p.columns.match(m_in[i + 1]).hasMatch()) ||
                       p.columns.match(line).hasMatch()) {
                // A table starts at a dash line or at a header line right above a row of column
                // dashes. Headings and grids are tested first and never get here.
                i = simpleTable(i);
            } else {
                i = paragraph(i);
            }
        }
        return m_out.join(u'\n');
    }

private:
    const QStringList &m_in;
    QStringList m_out;
    bool m_inActivity = false;
    // Set by the first numbered moment and never cleared: from then on a structure heading without
    // a number goes out at level three, no longer at level two.
    bool m_inMoment = false;

    void heading(const QString &text)
    {
        const Patterns &p = patterns();
        const QString name = ImportValues::token(text);
        // The number alone sets the level, whatever level the source had: `1.2 Quiz` becomes `###
        // 1.2 Quiz` and `3. Bilan` becomes `## 3. Bilan`.
        if (p.activity.match(text).hasMatch()) {
            m_out << u"### "_s + text << QString();
            m_inActivity = true;
        } else if (p.moment.match(text).hasMatch()) {
            m_out << u"## "_s + text << QString();
            m_inActivity = false;
            m_inMoment = true;
        } else if (!m_inMoment && ScenarioOfficeReader::isStructureHeading(name)) {
            m_out << u"## "_s + text << QString();
        } else {
            m_out << u"### "_s + text << QString();
            m_inActivity = false;
        }
    }

    // A paragraph's source lines: pandoc wraps them, a backslash at a line's end is a break.
    qsizetype paragraph(qsizetype i)
    {
        const Patterns &p = patterns();
        QString text;
        bool item = false;
        // Stops before a blank line, a heading or the next list item. The first line is exempt
        // from the last two tests, so at least one line is consumed.
        for (qsizetype k = i; k < m_in.size(); ++k) {
            const QString &line = m_in[k];
            if (isBlank(line) ||
                (k > i && (p.heading.match(line).hasMatch() || p.item.match(line).hasMatch())))
                break;
            QString piece = line.trimmed();
            if (k == i) {
                if (const auto m = p.item.match(line); m.hasMatch()) {
                    item = true;
                    piece = m.captured(1);
                }
            }
            const bool hardBreak = piece.endsWith(u'\\');
            if (hardBreak)
                piece.chop(1);
            // Wrapped lines are joined by a space, but nothing is added after a hard break:
            // `Read\` then `this` gives two lines, `Read` then `this` gives one.
            if (!text.isEmpty() && !text.endsWith(u'\n'))
                text += u' ';
            text += unescaped(piece);
            if (hardBreak)
                text += u'\n';
            i = k;
        }
        ++i;
        text = text.trimmed();
        // Dropped only when nothing but blank lines follows; the same words earlier in the text
        // are kept as a paragraph.
        if (ScenarioOfficeReader::isExportClosingLine(text) &&
            std::all_of(m_in.begin() + i, m_in.end(), isBlank))
            return i;
        if (item) {
            // The outcomes' bold verbs.
            if (const auto m = p.bold.match(text); m.hasMatch())
                text = m.captured(1) + text.mid(m.capturedLength());
            m_out << u"- "_s + text;
            return i;
        }
        const QString name = ImportValues::token(text);
        // Inside an activity a known label standing alone becomes a list item ending in a colon,
        // the form a labelled field has in the output. Elsewhere the same words stay a paragraph.
        if (m_inActivity && ScenarioOfficeReader::isActivityFieldLabel(name))
            m_out << u"- "_s + text + u':';
        else
            m_out << plain(text);
        return i;
    }

    // pandoc's simple and multiline tables: the dashes under the header give the columns. A
    // table whose header names facts gives them; any other is the export's overview.
    qsizetype simpleTable(qsizetype i)
    {
        const Patterns &p = patterns();
        qsizetype start = i;
        if (p.rule.match(m_in[start]).hasMatch())
            ++start;
        qsizetype dashes = start;
        // The column dashes are looked for up to three lines below the start, which allows a
        // header wrapped over three lines. Without them this is no table, and the lines are read
        // as a paragraph.
        while (dashes < m_in.size() && !p.columns.match(m_in[dashes]).hasMatch() &&
               dashes < start + 3)
            ++dashes;
        if (dashes >= m_in.size() || !p.columns.match(m_in[dashes]).hasMatch())
            return paragraph(i);
        QList<std::pair<qsizetype, qsizetype>> spans;
        const QString &marks = m_in[dashes];
        // Records each run of dashes as start and end: `--- ----` gives {0, 3} and {4, 8}.
        for (qsizetype c = 0; c < marks.size();) {
            if (marks[c] != u'-') {
                ++c;
                continue;
            }
            qsizetype end = c;
            while (end < marks.size() && marks[end] == u'-')
                ++end;
            spans.append({c, end});
            c = end;
        }
        const auto cells = [&](qsizetype from, qsizetype to) {
            QStringList out(spans.size());
            for (qsizetype k = from; k < to; ++k) {
                for (qsizetype s = 0; s < spans.size(); ++s) {
                    // A cell runs up to the start of the next column, or to the line's end for the
                    // last one, so text wider than its dashes is not cut. A line too short to
                    // reach a column adds nothing to it.
                    const qsizetype end =
                        s + 1 < spans.size() ? spans[s + 1].first : m_in[k].size();
                    const QString piece =
                        m_in[k].mid(spans[s].first, end - spans[s].first).trimmed();
                    if (!piece.isEmpty())
                        out[s] += (out[s].isEmpty() ? QString() : u" "_s) + piece;
                }
            }
            for (QString &cell : out)
                cell = plain(unescaped(cell));
            return out;
        };
        const QStringList header = cells(start, dashes);
        qsizetype end = dashes + 1;
        // The values are the lines up to the first blank line or rule, merged into one row; a
        // closing rule is then swallowed so that run() does not take it for a new table.
        while (end < m_in.size() && !isBlank(m_in[end]) && !p.rule.match(m_in[end]).hasMatch())
            ++end;
        const QStringList values = cells(dashes + 1, end);
        while (end < m_in.size() && !p.rule.match(m_in[end]).hasMatch() && isBlank(m_in[end]))
            ++end;
        if (end < m_in.size() && p.rule.match(m_in[end]).hasMatch())
            ++end;
        bool facts = m_inActivity;
        // One label that is not a fact, or a table outside an activity, is enough to drop the
        // whole table from the output.
        for (const QString &label : header)
            facts = facts && ScenarioOfficeReader::isFactLabel(ImportValues::token(label));
        if (facts) {
            for (qsizetype s = 0; s < spans.size(); ++s) {
                if (!header[s].isEmpty())
                    m_out << u"- "_s + header[s] + u": "_s + values[s] << QString();
            }
        }
        return end;
    }

    // pandoc's grid table of one cell: the instructions box, its label first.
    qsizetype gridTable(qsizetype i)
    {
        const Patterns &p = patterns();
        QStringList inside;
        qsizetype k = i;
        for (; k < m_in.size() &&
               (p.grid.match(m_in[k]).hasMatch() || m_in[k].trimmed().startsWith(u'|'));
             ++k) {
            QString line = m_in[k].trimmed();
            if (p.grid.match(line).hasMatch())
                continue;
            line = line.mid(1);
            if (line.endsWith(u'|'))
                line.chop(1);
            inside << line.trimmed();
        }
        // The box's content goes through the same paragraph rules in a layout of its own, which
        // takes over the activity state so that field labels are recognised there too.
        Layout cell(inside);
        cell.m_inActivity = m_inActivity;
        for (qsizetype j = 0; j < inside.size();) {
            if (isBlank(inside[j]))
                ++j;
            else
                j = cell.paragraph(j);
        }
        m_out << cell.m_out;
        return k;
    }
};

} // namespace

bool isOfficeLayout(QStringView text)
{
    const Patterns &p = patterns();
    bool first = true;
    for (const QStringView line : text.split(u'\n')) {
        // The Markdown export, and any text of that layout, opens with its title.
        if (first && !line.trimmed().isEmpty()) {
            // Only the first line that is not blank is tested this way; a title further down does
            // not settle the matter.
            if (line.startsWith(u"# "))
                return false;
            first = false;
        }
        if (!line.startsWith(u'#'))
            continue;
        const auto m = p.heading.match(line);
        if (!m.hasMatch())
            continue;
        const qsizetype level = m.capturedLength(1);
        const QString name = m.captured(2);
        // The text is not unescaped here, which the patterns allow for. `### 1. Intro` or `## 1.2
        // Quiz` is enough to answer true, while `## 1. Intro` fits the export's own levels and
        // proves nothing.
        if ((level != 2 && p.moment.match(name).hasMatch()) ||
            (level != 3 && p.activity.match(name).hasMatch()))
            return true;
    }
    return false;
}

QString exportLayout(QStringView text)
{
    // Kept in a local because Layout only refers to it.
    const QStringList lines = text.toString().split(u'\n');
    return Layout(lines).run();
}

} // namespace lumetra::ScenarioTextLayout
