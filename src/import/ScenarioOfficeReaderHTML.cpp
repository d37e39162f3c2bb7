/*
 * Turns the text of an HTML document into Markdown-like lines: "#" headings, "- label: value"
 * fields and ">" quotes. html() strips the known doctypes, parses the rest, collects bold class
 * names from the style sheets, walks the tree from the body and joins the lines. The walker
 * remembers whether it stands in a moment or an activity, so the same paragraph is written
 * differently depending on the headings before it, and nodes have to be walked in document order.
 * Inline text takes two passes: content() writes characters and private marks, then laidOut()
 * turns the marks into line breaks.
 */
#include "formats/ScenarioTextLines.h"
#include "import/ImportValues.h"
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioOfficeReader {

namespace {

// The HTML5 declaration and the public HTML 4 and XHTML 1 ones without an internal subset carry
// nothing to resolve; any other declaration is refused after these are removed.
QString withoutStandardDoctypes(const QString &text)
{
    thread_local const QRegularExpression html5(u"<!doctype\\s+html\\s*>"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    // The quoted parts exclude "<", ">", "[" and "]", so a declaration with an internal subset
    // cannot match and stays in the text for htmlTree() to refuse. Group 1 is the public
    // identifier with its quotes; the optional second string is the system identifier.
    thread_local const QRegularExpression publicDoctype(
        u"<!doctype\\s+html\\s+public\\s+(\"[^\"<>\\[\\]]*\"|'[^'<>\\[\\]]*')"
        u"(?:\\s+(?:\"[^\"<>\\[\\]]*\"|'[^'<>\\[\\]]*'))?\\s*>"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QSet<QString> standard = {
        u"-//w3c//dtd html 4.01//en"_s,
        u"-//w3c//dtd html 4.01 transitional//en"_s,
        u"-//w3c//dtd html 4.01 frameset//en"_s,
        u"-//w3c//dtd html 4.0//en"_s,
        u"-//w3c//dtd html 4.0 transitional//en"_s,
        u"-//w3c//dtd html 4.0 frameset//en"_s,
        u"-//w3c//dtd xhtml 1.0 strict//en"_s,
        u"-//w3c//dtd xhtml 1.0 transitional//en"_s,
        u"-//w3c//dtd xhtml 1.0 frameset//en"_s,
        u"-//w3c//dtd xhtml 1.1//en"_s,
        // LibreOffice's XHTML.
        u"-//w3c//dtd xhtml 1.1 plus mathml 2.0//en"_s,
    };
    QString out = text;
    out.remove(html5);
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch match = publicDoctype.match(out, from);
        if (!match.hasMatch())
            break;
        // The quotes go and the case is folded, since the set holds lower-case identifiers. The
        // comparison is otherwise exact.
        const QString identifier = match.captured(1).mid(1).chopped(1).toLower();
        if (standard.contains(identifier)) {
            out.remove(match.capturedStart(), match.capturedLength());
            // The text after the removed declaration has slid to this position, so the search
            // resumes here. An unknown declaration is stepped over instead, which keeps the loop
            // from finding it again for ever.
            from = match.capturedStart();
        } else {
            from = match.capturedEnd();
        }
    }
    return out;
}

// Text nodes get an empty name, which equals no tag, so callers can compare names without testing
// the node's kind first.
QString lowerName(const XMLNode &node)
{
    return node.isElement() ? node.name().toLower() : QString();
}

// Elements that lay their content out as blocks, and the inline ones that a block written inside
// them (LibreOffice's frames put a paragraph inside a span) does not break.
bool isBlock(const QString &name)
{
    static const QSet<QString> blocks = {
        u"address"_s, u"article"_s, u"aside"_s,  u"blockquote"_s, u"dd"_s,         u"details"_s,
        u"div"_s,     u"dl"_s,      u"dt"_s,     u"fieldset"_s,   u"figcaption"_s, u"figure"_s,
        u"footer"_s,  u"form"_s,    u"h1"_s,     u"h2"_s,         u"h3"_s,         u"h4"_s,
        u"h5"_s,      u"h6"_s,      u"header"_s, u"hr"_s,         u"li"_s,         u"main"_s,
        u"nav"_s,     u"ol"_s,      u"p"_s,      u"pre"_s,        u"section"_s,    u"summary"_s,
        u"table"_s,   u"td"_s,      u"th"_s,     u"tr"_s,         u"ul"_s,         u"caption"_s};
    return blocks.contains(name);
}

// A name in neither list writes no block marks and does not suppress those of the blocks inside
// it.
bool isInline(const QString &name)
{
    static const QSet<QString> inlines = {
        u"a"_s,    u"abbr"_s,   u"b"_s,      u"big"_s,  u"cite"_s, u"code"_s, u"em"_s,   u"font"_s,
        u"i"_s,    u"kbd"_s,    u"label"_s,  u"mark"_s, u"q"_s,    u"s"_s,    u"samp"_s, u"small"_s,
        u"span"_s, u"strike"_s, u"strong"_s, u"sub"_s,  u"sup"_s,  u"time"_s, u"u"_s,    u"var"_s};
    return inlines.contains(name);
}

// The inline text of a node as HTML lays it out: white space collapses to one space, a <br>
// and the boundaries of blocks are the line breaks, and <pre> keeps its own. Built with marks
// that laidOut() resolves.
constexpr QChar blockMark = QChar(0xE000);
// Between preStart and preEnd laidOut() copies characters as they are, line feeds included.
constexpr QChar preStart = QChar(0xE001);
constexpr QChar preEnd = QChar(0xE002);

// Appends to out and leaves trimming to laidOut(). pre means that an ancestor keeps its white
// space; inInline means that an ancestor is inline, so blocks below it write no marks.
// "<p>a<br>b</p>" gives mark, "a", line feed, "b", mark, and in the end two lines.
void content(const XMLNode &node, QString &out, bool pre, bool inInline)
{
    if (node.kind() == XMLNode::Kind::Text) {
        const QString text = node.stringValue();
        if (pre) {
            out += text;
            return;
        }
        // A source line feed must become a space here, because laidOut() reads a line feed outside
        // preformatted text as a <br>. The no-break space is not in the list and survives.
        for (const QChar c : text)
            out += (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') ? u' ' : c;
        return;
    }
    const QString name = lowerName(node);
    if (name == u"br") {
        out += u'\n';
        return;
    }
    // LibreOffice's XHTML writes a list item's bullet as text of its own.
    if (name == u"span" && node.attribute(u"class").startsWith(u"ListLabel"))
        return;
    if (name == u"a") {
        const QString href = node.attribute(u"href");
        // A link becomes "[text](address)". Its text is gathered apart and as inline, so a block
        // inside the link puts no block mark between the brackets. An anchor without an address
        // falls through and gives its text alone.
        if (!href.isEmpty()) {
            QString text;
            for (const XMLNode &child : node.children())
                content(child, text, pre, true);
            out += u'[' + text + u"]("_s + href + u')';
            return;
        }
    } else if (name == u"annotation") {
        if (node.attribute(u"encoding") == u"application/x-tex") {
            out += u'$' + node.stringValue() + u'$';
            return;
        }
    } else if (name == u"math") {
        // The first annotation replaces the whole formula; going down into the children as well
        // would write the symbols and their source one after the other. A formula without
        // annotation is written from its children.
        const QList<XMLNode> annotations = descendants(node.children(), u"annotation");
        if (!annotations.isEmpty()) {
            out += u'$' + annotations.first().stringValue() + u'$';
            return;
        }
    }
    // The export writes a display formula's lines as source lines.
    const bool keeps =
        name == u"pre" || (name == u"p" && node.attribute(u"class") == u"math-block");
    const bool block = !inInline && isBlock(name);
    if (block)
        out += blockMark;
    // Only the outermost keeping element writes the pair. laidOut() holds a flag and not a depth,
    // so an inner preEnd would end the outer text too early.
    if (keeps && !pre)
        out += preStart;
    for (const XMLNode &child : node.children())
        content(child, out, pre || keeps, inInline || isInline(name));
    if (keeps && !pre)
        out += preEnd;
    if (block)
        out += blockMark;
}

// The marked text as lines: spaces around line breaks dropped, runs of block boundaries one
// line break, none at either end.
QString laidOut(const QString &marked)
{
    QString out;
    out.reserve(marked.size());
    // A space or a block boundary is only noted here and written when a later character needs it,
    // so runs collapse and trailing ones vanish. Mark, "a", space, mark, mark, "b" gives "a", one
    // line break, "b".
    bool pre = false;
    bool space = false;
    bool block = false;
    const auto lineStart = [&] { return out.isEmpty() || out.back() == u'\n'; };
    const auto breakLine = [&] {
        // The first block of a text, or one that follows a <br>, already stands at a line start
        // and adds no break.
        if (block && !lineStart())
            out += u'\n';
        block = false;
        space = false;
    };
    for (const QChar c : marked) {
        if (c == preStart) {
            breakLine();
            pre = true;
        } else if (c == preEnd) {
            pre = false;
            // Text after the preformatted part has to begin on a line of its own, so its end
            // counts as a block boundary.
            block = true;
        } else if (pre) {
            out += c;
        } else if (c == blockMark) {
            block = true;
            space = false;
        } else if (c == u'\n') {
            // The pending boundary is written before the <br>'s own break: "<p>a</p><br>b" leaves
            // an empty line between "a" and "b".
            breakLine();
            out += u'\n';
        } else if (c == u' ') {
            if (!block && !lineStart())
                space = true;
        } else {
            // A pending boundary wins over a pending space, so a new line never starts with the
            // space that stood before it.
            if (block)
                breakLine();
            else if (space && !lineStart())
                out += u' ';
            space = false;
            out += c;
        }
    }
    return out;
}

// The marks that the node writes for itself fall at the ends of the text and disappear, so a
// paragraph gives just its text.
QString content(const XMLNode &node)
{
    QString marked;
    content(node, marked, false, false);
    return laidOut(marked);
}

// Serves one document, as no member is ever reset. readStyles() has to run before walk(), which
// tests spans against the collected classes, and finish() after it.
class HTMLWalker
{
public:
    // An entry is a paragraph, a field or a blank separator; it can hold line feeds of its own, so
    // an index here is not a line number of the joined text.
    QStringList lines;
    // Cells of tables that the walker had no place for.
    qsizetype dropped = 0;

    // Elements with a form of their own are handed on whole; others are only passed through to
    // their children. Each branch therefore decides whether walk() goes deeper, and block() calls
    // back into it for containers.
    void walk(const XMLNode &node)
    {
        const QString name = lowerName(node);
        if (name == u"head" || name == u"style" || name == u"script" || name == u"noscript")
            return;
        // LibreOffice writes the page's header and footer as such divisions.
        if (name == u"div" &&
            (node.attribute(u"title") == u"footer" || node.attribute(u"title") == u"header"))
            return;
        if (name == u"h1" || name == u"h2" || name == u"h3" || name == u"h4") {
            heading(name, text(node));
        } else if (name == u"h5" || name == u"h6") {
            // These levels leave the moment, the activity and the title state untouched, so the
            // fields after them are still written as belonging to the current activity.
            lines << u"#### "_s + text(node);
        } else if (name == u"p" || name == u"li" || name == u"pre" ||
                   (name == u"div" && node.attribute(u"class") == u"instructions")) {
            block(node, name == u"li");
        } else if (name == u"table" && factTable(node)) {
        } else {
            // A table that factTable() refused also comes here, and the paragraphs in its cells
            // are read like those outside a table.
            for (const XMLNode &child : node.children())
                walk(child);
        }
    }

    // The export's own closing line is not content.
    void finish()
    {
        if (m_closingLine < 0)
            return;
        // The line goes only when nothing but blank entries follows. With a real paragraph after
        // it, it is treated as text and stays.
        for (qsizetype i = m_closingLine + 1; i < lines.size(); ++i) {
            if (!lines[i].trimmed().isEmpty())
                return;
        }
        lines.remove(m_closingLine);
    }

    // Online word processors write bold as a span styled in place or through a class of the
    // page's style sheet.
    void readStyles(const XMLNode &root)
    {
        // Captures the class name just before the brace: ".c3 {color:red; font-weight:700}" gives
        // "c3", while a weight of 400 gives nothing. Excluding "}" keeps the search for the weight
        // inside one rule.
        thread_local const QRegularExpression rule(
            u"\\.([\\w-]+)\\s*\\{[^}]*font-weight\\s*:\\s*(?:bold|[6-9]00)"_s,
            QRegularExpression::CaseInsensitiveOption);
        for (const XMLNode &style : descendants({root}, u"style")) {
            const QString sheet = style.stringValue();
            for (auto it = rule.globalMatch(sheet); it.hasNext();)
                m_boldClasses.insert(it.next().captured(1));
        }
    }

private:
    QSet<QString> m_boldClasses;

    // Either source is enough: the span's own style is tried first, then each class of its
    // space-separated list.
    bool isBoldSpan(const XMLNode &span) const
    {
        thread_local const QRegularExpression weight(u"font-weight\\s*:\\s*(?:bold|[6-9]00)"_s,
                                                     QRegularExpression::CaseInsensitiveOption);
        if (weight.match(span.attribute(u"style")).hasMatch())
            return true;
        const QStringList classes = span.attribute(u"class").split(u' ', Qt::SkipEmptyParts);
        return std::any_of(classes.cbegin(), classes.cend(),
                           [&](const QString &name) { return m_boldClasses.contains(name); });
    }

    // heading() alone changes these two. A level 2 heading sets the moment and ends the activity,
    // a level 3 heading sets or ends the activity, and a title changes neither.
    bool m_inMoment = false;
    bool m_inActivity = false;
    // A title line was written; a heading was seen; the rich exports' eyebrow line was read.
    bool m_titled = false;
    bool m_headingSeen = false;
    bool m_eyebrow = false;
    int m_tableActivities = 0;

    // Numbering tells moments from activities whatever level an office program gave them; a
    // first-level heading is the title only while there is none.
    void heading(const QString &name, const QString &heading)
    {
        m_headingSeen = true;
        const QString folded = ImportValues::token(heading);
        // This is only a starting level, and h3 and h4 share one. The tests below go from the
        // strongest sign to the weakest: a moment's numbering, then an activity's, which counts
        // only inside a moment, then the tag. A second h1 without numbering thus becomes "##" once
        // the title is written.
        int level = name == u"h1" ? 1 : name == u"h2" ? 2 : 3;
        if (isMomentHeading(heading) && !isStructureHeading(folded))
            level = 2;
        else if (m_inMoment && isActivityHeading(heading))
            level = 3;
        else if (level == 1 && m_titled)
            level = 2;
        if (level == 1) {
            m_titled = true;
            lines << u"# "_s + heading << QString();
        } else if (level == 2) {
            lines << u"## "_s + heading << QString();
            // Any level 2 heading that is not a structure heading opens a moment, numbered or not.
            m_inMoment = !isStructureHeading(folded);
            m_inActivity = false;
        } else {
            lines << u"### "_s + heading << QString();
            m_inActivity = isActivityHeading(heading);
        }
    }

    // What an office program leaves of the rich exports when it drops their marks: the title
    // after the eyebrow line, and an activity's texts under their labels as plain paragraphs.
    bool plainParagraph(const QString &all, bool bold)
    {
        // True means that the paragraph is dealt with, even when nothing was written for it; false
        // hands it back to block(). An empty paragraph is handed back.
        if (all.isEmpty())
            return false;
        // The eyebrow line is swallowed and only remembered, and the next paragraph that is not
        // empty becomes "# ...". A heading met in between turns this off, since the document then
        // has headings to go by.
        if (!m_titled && !m_headingSeen) {
            if (isExportEyebrow(all)) {
                m_eyebrow = true;
                return true;
            }
            if (m_eyebrow) {
                m_titled = true;
                lines << u"# "_s + all << QString();
                return true;
            }
        }
        // A bold text label keeps the form the export gives it.
        const QString folded = ImportValues::token(all);
        // A label alone on its line becomes "- Label:", and the paragraphs after it follow as its
        // text. A bold text label returns false so that block() can write it as "**Label**".
        if (m_inActivity && !all.contains(u'\n') && isActivityFieldLabel(folded) &&
            !(bold && isActivityTextLabel(folded))) {
            lines << u"- "_s + all + u':';
            return true;
        }
        return false;
    }

    void field(const QString &label, const QString &value)
    {
        if (label.isEmpty())
            return;
        // Directly under a moment, a fact is a quote with the label on one line and each line of
        // the value below it. Elsewhere it is a list item on one entry.
        if (m_inMoment && !m_inActivity) {
            lines << u"> "_s + label + u':';
            for (const QString &line : value.split(u'\n'))
                lines << u"> "_s + line;
        } else {
            // Competences have to fit on one line, so the lines "A" and "B" become "A ; B",
            // without the empty ones. Other values keep their line breaks.
            const bool list = ScenarioTextLines::oneOf(ImportValues::token(label),
                                                       {u"competences", u"competencies"});
            lines << u"- "_s + label + u": "_s +
                         (list ? value.split(u'\n', Qt::SkipEmptyParts).join(u" ; "_s) : value);
        }
        lines << QString();
    }

    // A table of facts as a word processor writes the Word export's: rows of labels over rows
    // of values.
    bool factTable(const XMLNode &table)
    {
        QList<QList<XMLNode>> rows;
        // Goes into row groups but not into cells, so the rows of a nested table are not mixed
        // with those of this one. It is a std::function because it calls itself.
        const std::function<void(const XMLNode &)> collect = [&](const XMLNode &node) {
            for (const XMLNode &child : node.children()) {
                const QString name = lowerName(child);
                if (name == u"tr") {
                    QList<XMLNode> cells;
                    for (const XMLNode &cell : child.children()) {
                        const QString kind = lowerName(cell);
                        if (kind == u"td" || kind == u"th")
                            cells.append(cell);
                    }
                    rows.append(cells);
                } else if (name == u"thead" || name == u"tbody" || name == u"tfoot") {
                    collect(child);
                }
            }
        };
        collect(table);
        // Under a moment but outside an activity, the table is first offered as a list of
        // activities. Only when activityRows() declines is it tried as label and value rows.
        if (m_inMoment && !m_inActivity) {
            QList<QStringList> cells;
            for (const auto &row : rows) {
                QStringList texts;
                for (const XMLNode &cell : row)
                    texts.append(text(cell));
                cells.append(texts);
            }
            if (activityRows(cells, lines, m_tableActivities, dropped))
                return true;
        }
        // Labels stand in rows 0, 2, 4 and values in the row after each, so an odd number of rows
        // cannot be paired.
        if (rows.isEmpty() || rows.size() % 2 != 0)
            return false;
        bool labelled = false;
        // Every label is checked before the first field() call; a refusal halfway would otherwise
        // leave fields in lines that walk() then writes again as paragraphs. Empty label cells can
        // pass, but at least one label must hold text.
        for (qsizetype r = 0; r < rows.size(); r += 2) {
            for (const XMLNode &cell : rows[r]) {
                const QString label = ImportValues::token(text(cell));
                if (!isFactLabel(label))
                    return false;
                labelled = labelled || !label.isEmpty();
            }
        }
        if (!labelled)
            return false;
        for (qsizetype r = 0; r < rows.size(); r += 2) {
            const auto &labels = rows[r];
            const auto &values = rows[r + 1];
            for (qsizetype j = 0; j < std::min(labels.size(), values.size()); ++j)
                field(text(labels[j]), text(values[j]));
        }
        return true;
    }
    // A list item whose text sits in paragraphs marks the first of them.
    bool m_itemPending = false;
    // Index in lines of the latest closing line met, or -1 for none. It holds only while nothing
    // is inserted or removed before that entry, so finish() uses it before the title is worked
    // out.
    qsizetype m_closingLine = -1;

    // Labels and whole paragraphs both go through this same cleaning, which is what lets
    // leadingStrong() compare them by prefix.
    static QString text(const XMLNode &node) { return ImportValues::cleaned(content(node)); }

    // Blocks inside inline elements are laid out inline, so they make no container.
    static bool isContainer(const XMLNode &node)
    {
        for (const XMLNode &child : node.children()) {
            const QString name = lowerName(child);
            // Inline children are skipped with all they contain, in line with content(), which
            // lays out blocks inside them as running text.
            if (name.isEmpty() || isInline(name))
                continue;
            if (name == u"h2" || name == u"h3" || name == u"h4" || name == u"p" || name == u"div" ||
                isContainer(child))
                return true;
        }
        return false;
    }

    // The first bold element ("strong", or "b" as LibreOffice writes it), when no text stands
    // before it.
    XMLNode leadingStrong(const XMLNode &node, const QString &all) const
    {
        XMLNode bold;
        // Both tags are searched and the lower index wins, since either can come first in the
        // paragraph.
        for (const QStringView name : {u"strong", u"b"}) {
            const QList<XMLNode> found = descendants(node.children(), name);
            if (!found.isEmpty() && (bold.isNull() || found.first().index() < bold.index()))
                bold = found.first();
        }
        for (const XMLNode &span : descendants(node.children(), u"span")) {
            // Spans past the bold element already found cannot lead the text, so the search stops
            // there; a bold span before it takes its place.
            if (!bold.isNull() && span.index() > bold.index())
                break;
            if (isBoldSpan(span)) {
                bold = span;
                break;
            }
        }
        if (bold.isNull())
            return {};
        const QString label = ImportValues::cleaned(content(bold));
        // "Durée : 10 min" with "Durée :" in bold returns the bold node. Bold in the middle of a
        // sentence fails the prefix test and gives a null node, as does a paragraph without bold.
        return !label.isEmpty() && all.startsWith(label) ? bold : XMLNode();
    }

    void block(const XMLNode &node, bool item)
    {
        if (isContainer(node)) {
            // The first leaf paragraph below takes the "- " and clears the mark: an item with
            // paragraphs "a" and "b" gives "- a" then "b". The outer value is put back afterwards,
            // so an item without text does not pass its mark to the paragraph that follows it.
            const bool pending = std::exchange(m_itemPending, item);
            for (const XMLNode &child : node.children())
                walk(child);
            m_itemPending = pending;
            return;
        }
        item = item || std::exchange(m_itemPending, false);
        const QString all = text(node);
        const QString plain = item ? u"- "_s + all : all;
        // Online word processors mark the document's title paragraph by its class.
        if (!item && !m_titled && !m_headingSeen && !all.isEmpty() &&
            node.attribute(u"class").split(u' ', Qt::SkipEmptyParts).contains(u"title")) {
            m_titled = true;
            lines << u"# "_s + all << QString();
            return;
        }
        const XMLNode strong = leadingStrong(node, all);
        // Only text without leading bold, or bold from end to end, can be a plain title or label.
        // Bold followed by more text is a label with its value and is handled below.
        if (!item && (strong.isNull() || ImportValues::cleaned(content(strong)) == all) &&
            plainParagraph(all, !strong.isNull()))
            return;
        if (strong.isNull()) {
            // The size before the append is the index that this paragraph is about to take.
            if (!item && isExportClosingLine(all))
                m_closingLine = lines.size();
            lines << plain;
            return;
        }
        const QString label = ImportValues::cleaned(content(strong));
        // leadingStrong() has checked that the text starts with the label, so cutting off its
        // length leaves just the value.
        QString rest = ImportValues::cleaned(QStringView(all).mid(label.size()));
        // Both languages give the same French line: "1 day =" in bold followed by "6 h" becomes "-
        // 1 jour = 6 h".
        if (label == u"1 jour =" || label == u"1 day =") {
            lines << u"- 1 jour = "_s + rest;
            return;
        }
        // The colon may stand after the bold label, alone, as LibreOffice leaves the export's
        // field labels.
        QString name;
        if (label.endsWith(u':'))
            name = label.chopped(1);
        else if (rest == u":")
            name = label;
        if (!name.isNull()) {
            // The lone colon was the separator; kept as a value it would give "- Label: :".
            if (rest == u":")
                rest.clear();
            // Same quote form as field() uses for a moment, with each line of the value prefixed
            // so that none falls out of the quote.
            if (m_inMoment && !m_inActivity && isMomentTextLabel(ImportValues::token(name))) {
                lines << u"> "_s + name + u':';
                for (const QString &line : rest.split(u'\n'))
                    lines << u"> "_s + line;
            } else {
                lines << u"- "_s + name + u": "_s + rest;
            }
            return;
        }
        // A text label without a colon stands on its own line, and the text that followed it in
        // the same paragraph goes below.
        if (m_inActivity && isActivityTextLabel(ImportValues::token(label))) {
            lines << u"**"_s + label + u"**"_s;
            if (!rest.isEmpty())
                lines << rest;
            return;
        }
        // The bold start was no known label, so the paragraph is written in full as ordinary text,
        // without its bold.
        lines << plain;
    }
};

} // namespace

// Refuses any doctype or entity declaration, the plain HTML5 one included, so standard doctypes
// have to be removed before the call. Parse failures are rethrown as ScenarioError, which gives
// callers one error type for both cases.
XMLTree htmlTree(const QString &source)
{
    const QString upper = source.toUpper();
    if (upper.contains(u"<!DOCTYPE") || upper.contains(u"<!ENTITY"))
        throw ScenarioError::invalid(
            L10n::tr(u"Ce document HTML contient des déclarations non prises en charge."_s));
    try {
        return XMLTree::fromHtml(source);
    } catch (const XMLTree::ParseError &) {
        throw ScenarioError::invalid(
            L10n::tr(u"Ce document HTML est illisible ou trop profondément imbriqué."_s));
    }
}

// The first body, else the first element at the top, for fragments without a body. A document
// without elements gives a null node, which html() has to test before walking.
XMLNode htmlStart(const XMLTree &tree)
{
    const QList<XMLNode> bodies = descendants(tree.document().children(), u"body");
    if (!bodies.isEmpty())
        return bodies.first();
    for (const XMLNode &child : tree.document().children()) {
        if (child.isElement())
            return child;
    }
    return {};
}

QString html(const QString &text, qsizetype *droppedCells)
{
    const XMLTree tree = htmlTree(withoutStandardDoctypes(text));
    const XMLNode start = htmlStart(tree);
    HTMLWalker walker;
    // Style sheets usually sit in the head, outside the start node and skipped by walk(), so they
    // are read from the top of the document.
    for (const XMLNode &child : tree.document().children()) {
        if (child.isElement())
            walker.readStyles(child);
    }
    if (!start.isNull())
        walker.walk(start);
    walker.finish();
    titleFromFirstLine(walker.lines);
    // The count is added and not assigned, so one counter can serve several calls. A null pointer
    // means that the caller does not want it.
    if (droppedCells)
        *droppedCells += walker.dropped;
    return walker.lines.join(u'\n');
}

} // namespace lumetra::ScenarioOfficeReader
