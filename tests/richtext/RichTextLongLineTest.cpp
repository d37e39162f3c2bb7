// The one-pass inline parser against the former recursive one, long lines, lone surrogates and
// the parser's white space.
#include "richtext/RichText.h"
#include "richtext/RichTextPatterns.h"

#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using namespace RichText;

// The former definition: search the rest of the line again after each construct.
void referenceSpans(const QString &text, QList<Span> &out)
{
    if (text.isEmpty())
        return;
    const auto &p = Patterns::shared();
    int which = -1;
    QRegularExpressionMatch best;
    const QRegularExpression *candidates[] = {&p.code, &p.link, &p.bold, &p.italicSpan};
    for (int k = 0; k < 4; ++k) {
        auto m = candidates[k]->match(text);
        // The leftmost match wins. The strict comparison settles a tie in favour of the earlier
        // candidate: code, link, bold, then italic.
        if (m.hasMatch() && (which < 0 || m.capturedStart() < best.capturedStart())) {
            which = k;
            best = std::move(m);
        }
    }
    if (which < 0) {
        out.append(Span{text});
        return;
    }
    // This may add an empty span, as when the line starts with a construct; reference() removes
    // those at the end.
    out.append(Span{text.first(best.capturedStart())});
    if (which == 0) {
        // Code is taken literally: its content isn't searched for further constructs.
        Span s{best.captured(1)};
        s.code = true;
        out.append(s);
    } else {
        // Marks where the inner spans begin, so the style reaches them and not the text before.
        // Flags add up: bold around italic gives spans with both.
        const qsizetype from = out.size();
        referenceSpans(best.captured(1), out);
        for (qsizetype i = from; i < out.size(); ++i) {
            if (which == 1)
                out[i].link = best.captured(2);
            else if (which == 2)
                out[i].bold = true;
            else
                out[i].italic = true;
        }
    }
    // The recursion goes one level deeper for each construct on the line, so this definition suits
    // the short random lines and not the very long ones.
    referenceSpans(text.sliced(best.capturedEnd()), out);
}

QList<Span> reference(const QString &line)
{
    QList<Span> out;
    qsizetype last = 0;
    auto it = Patterns::shared().mathSpan.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        // Formulas are cut out first and the stretches between them are parsed separately, so
        // emphasis can't reach across a formula.
        referenceSpans(line.sliced(last, m.capturedStart() - last), out);
        const QString whole = m.captured();
        // `$$x$$` loses two characters at each end and `$x$` one; both leave `x`.
        const qsizetype cut = whole.startsWith(u"$$") ? 2 : 1;
        Span s{whole.sliced(cut, whole.size() - 2 * cut)};
        s.math = true;
        out.append(s);
        last = m.capturedEnd();
    }
    referenceSpans(line.sliced(last), out);
    out.removeIf([](const Span &s) { return s.text.isEmpty(); });
    return out;
}

// The styled string that the spans describe: formulas cut out first and kept whole, dollars
// included, as attributed() does.
Styled styledOf(const QString &line)
{
    Styled out;
    QList<Span> parts;
    qsizetype last = 0;
    auto it = Patterns::shared().mathSpan.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        referenceSpans(line.sliced(last, m.capturedStart() - last), parts);
        parts.append(Span{m.captured()});
        last = m.capturedEnd();
    }
    referenceSpans(line.sliced(last), parts);
    for (const Span &s : parts) {
        Intents intents;
        if (s.bold)
            intents |= Intent::StronglyEmphasized;
        if (s.italic)
            intents |= Intent::Emphasized;
        if (s.code)
            intents |= Intent::Code;
        std::optional<QUrl> link;
        if (s.link) {
            const QUrl url(*s.link, QUrl::StrictMode);
            // An address that strict parsing rejects leaves the text in place without a link.
            if (url.isValid())
                link = url;
        }
        out.append(StyledRun{s.text, intents, link});
    }
    return out;
}

std::string describe(const QList<Span> &spans)
{
    std::string out;
    for (const Span &s : spans)
        out += "[" + s.text.toStdString() + (s.bold ? " b" : "") + (s.italic ? " i" : "") +
               (s.code ? " c" : "") + (s.math ? " m" : "") +
               (s.link ? " ->" + s.link->toStdString() : "") + "]";
    return out;
}

TEST(RichTextLongLines, OnePassParserAgreesWithTheRecursiveDefinition)
{
    // Delimiters, link endings and white space that random joining turns into half-open and nested
    // constructs. U+017F is the long s, which Unicode case folding equates with s, so both parsers
    // must agree on whether such a scheme makes a link.
    const QString pieces[] = {
        u"*"_s,
        u"**"_s,
        u"`"_s,
        u"["_s,
        u"]"_s,
        u"("_s,
        u")"_s,
        u"$"_s,
        u"$$"_s,
        u"a"_s,
        u"bc"_s,
        u" "_s,
        u"<"_s,
        u"&"_s,
        u"\t"_s,
        u"\n"_s,
        u"\u2003"_s,
        u"\f"_s,
        u"](http://x.fr)"_s,
        u"](HTTPS://X)"_s,
        u"](http\u017F://x)"_s,
        u"](mailto:a@b)"_s,
        u"](ftp://x)"_s,
        u"mailto:"_s,
    };
    std::mt19937 random(5101);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 100000; ++round) {
        QString line;
        // The count is drawn once, when the loop starts: 0 to 14 pieces, which also keeps the
        // reference recursion shallow.
        for (int n = std::uniform_int_distribution<int>(0, 14)(random); n > 0; --n)
            line += pieces[pick(random)];
        SCOPED_TRACE(line.toStdString());
        // Compared as text so that a failure prints both span lists; ASSERT stops at the first
        // line that differs.
        ASSERT_EQ(describe(spans(line)), describe(reference(line)));
        ASSERT_EQ(attributed(line), styledOf(line));
    }
}

TEST(RichTextLongLines, ManyConstructsOnOneLineNeitherCrashNorLoseAny)
{
    QString line;
    for (int i = 0; i < 30000; ++i)
        line += u"`c` "_s; // 120 KB of code spans
    const QList<Span> parsed = spans(line);
    // Each of the 30000 repeats gives a code span and the space behind it.
    ASSERT_EQ(parsed.size(), 60000);
    EXPECT_TRUE(parsed.first().code);
    EXPECT_EQ(attributed(line).runs.size(), 60000);
    EXPECT_EQ(inlineHtml(line).count(u"<code>c</code>"_s), 30000);

    QString maths;
    for (int i = 0; i < 20000; ++i)
        maths += u"$x_{%1}$ "_s.arg(i);
    const QString html = inlineHtml(maths);
    EXPECT_TRUE(html.startsWith(u"$x_{0}$ $x_{1}$"_s));
    EXPECT_TRUE(html.contains(u"$x_{19999}$"_s));
    EXPECT_FALSE(html.contains(QChar(0xE000)));
}

TEST(RichTextLongLines, LoneSurrogateKeepsTheLinesMarkupAndStaysInTheOutput)
{
    // Half of a surrogate pair makes the string invalid UTF-16. QRegularExpression checks its
    // subject by default and matches nothing in such a string, which would cost the whole line its
    // markup.
    const QChar lone(0xD800);
    const QString line = u"**gras** "_s + lone + u" *it* `c` $x$ [l](http://x.fr)"_s;
    const QList<Span> parsed = spans(line);
    // Five constructs and the four stretches between them, hence formula index 6 and link index 8.
    ASSERT_EQ(parsed.size(), 9) << describe(parsed);
    EXPECT_TRUE(parsed[0].bold);
    EXPECT_EQ(parsed[1].text, u" "_s + lone + u" "_s);
    EXPECT_TRUE(parsed[2].italic);
    EXPECT_TRUE(parsed[4].code);
    EXPECT_TRUE(parsed[6].math);
    EXPECT_EQ(parsed[8].link, u"http://x.fr"_s);
    // attributed() keeps the dollars around the formula, whereas the math span above holds it
    // without them.
    EXPECT_EQ(attributed(line).string(), u"gras "_s + lone + u" it c $x$ l"_s);
    EXPECT_EQ(inlineHtml(line),
              u"<strong>gras</strong> "_s + lone +
                  u" <em>it</em> <code>c</code> $x$ <a href=\"http://x.fr\">l</a>"_s);
    EXPECT_TRUE(containsMath(lone + u"$x$"_s));
    EXPECT_EQ(blocks(u"## Titre "_s + lone), QList{Block::heading(2, u"Titre "_s + lone)});
    EXPECT_EQ(blocks(u"- "_s + lone), QList{Block::list(false, {QString(lone)})});
}

// A marker must be followed by white space to count. Space, tab, no-break space and em space
// qualify; the control characters U+000B and U+0085 don't, so `#` followed by U+000B stays a
// paragraph.
TEST(RichTextLongLines, WhiteSpaceIsIcus)
{
    const struct
    {
        QString text;
        bool structured;
    } cases[] = {
        {u"#\u000BTitre"_s, false},  {u"#\u0085Titre"_s, false}, {u"-\u000Bpoint"_s, false},
        {u"1.\u0085point"_s, false}, {u"# Titre"_s, true},       {u"#\u00A0Titre"_s, true},
        {u"-\u2003point"_s, true},   {u"1.\tpoint"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QList<Block> parsed = blocks(c.text);
        // One block in each case also shows that U+000B and U+0085 don't split the text into two
        // blocks.
        ASSERT_EQ(parsed.size(), 1);
        EXPECT_EQ(parsed.first().kind != Block::Kind::Paragraph, c.structured);
    }
}

} // namespace
} // namespace lumetra
