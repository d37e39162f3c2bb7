/*
 * Splits field text into blocks and single lines into styled spans. blocks() feeds BlockParser one
 * line at a time, in order, and collects the result with finish(); block texts keep their inline
 * markup unparsed. spans() handles that markup for one line: it cuts out the formulas first, then
 * gives the stretches between them to styledSpans(), which recurses into links, bold and italic.
 * Where a text holds a lone surrogate, patterns run on a substitute copy, but the output is cut
 * from the original.
 */
#include "richtext/RichText.h"

#include "richtext/RichTextPatterns.h"

using namespace Qt::StringLiterals;

namespace lumetra::RichText {

Block Block::paragraph(QStringList lines)
{
    Block b;
    b.kind = Kind::Paragraph;
    b.lines = std::move(lines);
    return b;
}

Block Block::heading(int level, QString text)
{
    Block b;
    b.kind = Kind::Heading;
    b.level = level;
    b.text = std::move(text);
    return b;
}

Block Block::list(bool ordered, QStringList items)
{
    Block b;
    b.kind = Kind::List;
    b.ordered = ordered;
    b.items = std::move(items);
    return b;
}

Block Block::quote(QString text)
{
    Block b;
    b.kind = Kind::Quote;
    b.text = std::move(text);
    return b;
}

Block Block::math(QString text, bool closed)
{
    Block b;
    b.kind = Kind::Math;
    b.text = std::move(text);
    b.closed = closed;
    return b;
}

namespace {

// A carriage return is not horizontal space, so a line holding "$$" and a stray one is not taken
// as a math delimiter.
bool isHorizontalSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QStringView trimmedHorizontally(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isHorizontalSpace(line[start]))
        ++start;
    while (end > start && isHorizontalSpace(line[end - 1]))
        --end;
    return line.sliced(start, end - start);
}

// Line-by-line state machine. At most one of m_paragraph and m_list is pending, because each is
// flushed before the other grows, and both are flushed before any other block is appended; this
// keeps m_out in source order. While m_math is set, it takes every line until the closing "$$".
class BlockParser
{
public:
    void feed(const QString &line)
    {
        const QStringView trimmed = trimmedHorizontally(line);
        // Tested before anything else so that blank lines and lines such as "- x" inside a formula
        // stay part of it. The untrimmed line is stored, which keeps indentation.
        if (m_math) {
            if (trimmed == u"$$") {
                m_out.append(Block::math(m_math->join(u'\n'), true));
                m_math.reset();
            } else {
                m_math->append(line);
            }
            return;
        }
        // A blank line ends a list as well as a paragraph, so items separated by one land in two
        // lists.
        if (trimmed.isEmpty()) {
            flushParagraph();
            flushList();
            return;
        }
        if (trimmed == u"$$") {
            flushParagraph();
            flushList();
            m_math.emplace();
            return;
        }
        const auto &p = Patterns::shared();
        const QChar first = trimmed.front();
        // The substitute copy has the same length as the trimmed line, so offsets captured on the
        // probe are valid for cutting the original in part(). The copy is a named local because
        // the view refers to it.
        const bool lone = hasLoneSurrogate(trimmed);
        const QString probeCopy = lone ? matchable(trimmed) : QString();
        const QStringView probe = lone ? QStringView(probeCopy) : trimmed;
        auto part = [&](const QRegularExpressionMatch &m, int group) {
            return trimmed.sliced(m.capturedStart(group), m.capturedLength(group)).toString();
        };
        if (first == u'#') {
            const auto m = p.heading.match(probe);
            if (m.hasMatch()) {
                flushParagraph();
                flushList();
                const int marks = int(m.capturedLength(1));
                // Levels are clamped to 2 to 4: "# A" becomes level 2 and "##### A" becomes level
                // 4.
                m_out.append(Block::heading(std::clamp(marks, 2, 4), part(m, 2)));
                return;
            }
        } else if (first == u'-' || first == u'*' || first == u'+') {
            const auto m = p.bullet.match(probe);
            if (m.hasMatch()) {
                addItem(false, part(m, 1));
                return;
            }
        } else if (first >= u'0' && first <= u'9') {
            const auto m = p.number.match(probe);
            if (m.hasMatch()) {
                addItem(true, part(m, 1));
                return;
            }
        } else if (first == u'>') {
            const auto m = p.quote.match(probe);
            if (m.hasMatch()) {
                flushParagraph();
                flushList();
                m_out.append(Block::quote(part(m, 1)));
                return;
            }
        }
        // Reached also by lines that start like markup but do not match, such as "#tag" or "-5";
        // they end a list and join the paragraph with their indentation intact.
        flushList();
        m_paragraph.append(line);
    }

    QList<Block> finish()
    {
        flushParagraph();
        flushList();
        // Opening the math block already flushed the paragraph and list, so an unfinished formula
        // is the last block.
        if (m_math)
            m_out.append(Block::math(m_math->join(u'\n'), false));
        return std::move(m_out);
    }

private:
    void addItem(bool ordered, const QString &item)
    {
        flushParagraph();
        // A change of marker type starts a new list: "- a" followed by "1. b" gives two blocks.
        // The number itself is not kept.
        if (m_list && m_ordered != ordered)
            flushList();
        if (!m_list)
            m_list.emplace();
        m_list->append(item);
        m_ordered = ordered;
    }

    void flushParagraph()
    {
        if (!m_paragraph.isEmpty())
            m_out.append(Block::paragraph(std::exchange(m_paragraph, {})));
    }

    void flushList()
    {
        if (m_list)
            m_out.append(Block::list(m_ordered, std::move(*m_list)));
        m_list.reset();
        m_ordered = false;
    }

    QStringList m_paragraph;
    std::optional<QStringList> m_list;
    bool m_ordered = false;
    std::optional<QStringList> m_math;
    QList<Block> m_out;
};

// Runs of text without math; the inner texts of bold and italic exclude asterisks, so they never
// nest in each other, and link texts exclude "]": nesting is at most three deep.
void styledSpans(QStringView text, QList<Span> &out)
{
    if (text.isEmpty())
        return;
    InlineScanner scanner(text);
    qsizetype last = 0;
    while (const auto construct = scanner.next()) {
        // This leading text can be empty, for instance when two constructs touch; spans() drops
        // the empty runs at the end.
        out.append(Span{text.sliced(last, construct->start - last).toString()});
        last = construct->end;
        using Kind = InlineConstruct::Kind;
        // Code is not recursed into, so asterisks and brackets between backticks stay literal.
        if (construct->kind == Kind::Code) {
            Span s{construct->inner.toString()};
            s.code = true;
            out.append(s);
            continue;
        }
        // The recursion appends its runs to the same list, and the loop then marks just those from
        // this index on. For "**a `b`**" the inner runs are "a " and "b" as code, and both become
        // bold.
        const qsizetype from = out.size();
        styledSpans(construct->inner, out);
        for (qsizetype i = from; i < out.size(); ++i) {
            if (construct->kind == Kind::Link)
                out[i].link = construct->target.toString();
            else if (construct->kind == Kind::Bold)
                out[i].bold = true;
            else
                out[i].italic = true;
        }
    }
    out.append(Span{text.sliced(last).toString()});
}

} // namespace

QList<Block> blocks(const QString &text)
{
    QString normalized = text;
    // Only "\r\n" pairs are converted; a lone "\r" stays inside its line, since the split is at
    // "\n".
    if (normalized.contains(u'\r'))
        normalized.replace(u"\r\n"_s, u"\n"_s);
    BlockParser parser;
    for (const QString &line : normalized.split(u'\n'))
        parser.feed(line);
    return parser.finish();
}

QList<Span> spans(const QString &line)
{
    QList<Span> out;
    qsizetype last = 0;
    const QStringView view(line);
    // Formulas are cut out before other markup is sought, so a bold pair cannot span one: in "**a
    // $x$ b**" the asterisks stay plain text.
    if (line.contains(u'$')) {
        const QString probe = hasLoneSurrogate(line) ? matchable(line) : line;
        auto it = Patterns::shared().mathSpan.globalMatch(probe);
        while (it.hasNext()) {
            const auto m = it.next();
            styledSpans(view.sliced(last, m.capturedStart() - last), out);
            const QStringView whole = view.sliced(m.capturedStart(), m.capturedLength());
            // The single-dollar alternative needs a non-dollar after its opening, so a match
            // starting with "$$" has two-character delimiters: "$$x$$" and "$x$" both yield "x".
            const qsizetype cut = whole.startsWith(u"$$") ? 2 : 1;
            Span s{whole.sliced(cut, whole.size() - 2 * cut).toString()};
            s.math = true;
            out.append(s);
            last = m.capturedEnd();
        }
    }
    styledSpans(view.sliced(last), out);
    out.removeIf([](const Span &s) { return s.text.isEmpty(); });
    return out;
}

bool containsMath(const QString &text)
{
    if (!text.contains(u'$'))
        return false;
    // An unclosed "$$" counts too, because the block parser opens a formula before it knows
    // whether a closing line follows.
    if (text.contains(u"$$"))
        return true;
    const auto &pattern = Patterns::shared().inlineMath;
    return hasLoneSurrogate(text) ? pattern.match(matchable(text)).hasMatch()
                                  : pattern.match(text).hasMatch();
}

} // namespace lumetra::RichText
