/*
 * Checks, with tables of input and expected output, how RichText cuts up a marked-up text: blocks
 * splits the whole text into headings, lists, quotes, math and paragraphs, spans splits a single
 * line into styled runs, and containsMath answers whether a text holds a formula. Each loop names
 * its row through SCOPED_TRACE and uses EXPECT, so a bad row is identified and the remaining rows
 * still run. The PrintTo overloads sit in the namespace of Block and Span because googletest finds
 * them by argument-dependent lookup.
 */
#include "richtext/RichText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra::RichText {

// Readable failures.
void PrintTo(const Block &b, std::ostream *os)
{
    *os << "Block(kind=" << int(b.kind) << " lines=[" << b.lines.join(u'|').toStdString()
        << "] level=" << b.level << " text=" << b.text.toStdString() << " ordered=" << b.ordered
        << " items=[" << b.items.join(u'|').toStdString() << "] closed=" << b.closed << ")";
}

// A missing link prints as "-", which keeps it distinct from a link that is present but empty.
void PrintTo(const Span &s, std::ostream *os)
{
    *os << "Span(" << s.text.toStdString() << (s.bold ? " bold" : "") << (s.italic ? " italic" : "")
        << (s.code ? " code" : "") << (s.math ? " math" : "") << " link="
        << s.link.value_or(u"-"_s).toStdString() << ")";
}

} // namespace lumetra::RichText

namespace lumetra {
namespace {

using RichText::Block;
using RichText::Span;

// Leaves the style flags and the link at their defaults, for the literal text between constructs.
Span plain(const QString &t)
{
    return Span{t};
}
// Takes the formula without its dollars: both "$x$" and "$$x$$" on a line are expected as
// math("x").
Span math(const QString &t)
{
    Span s{t};
    s.math = true;
    return s;
}
Span italic(const QString &t)
{
    Span s{t};
    s.italic = true;
    return s;
}

// An empty expected list means the text yields no block at all, which is not the same as a
// paragraph with no text.
struct BlockCase
{
    const char *name;
    QString text;
    QList<Block> expected;
};

// Heading levels are held between 2 and 4: one or two hashes give 2, three give 3, four to six
// give 4. Seven hashes, or a hash without a space after it, leave the line as paragraph text.
TEST(RichTextBlocks, ParsesEachConstructAndItsNearMisses)
{
    // Near misses sit beside the construct they resemble. A list marker needs space after it, so
    // "-a" and "1.5 kg" stay text, while "* * *" is read as a bullet whose item is "* *".
    // Consecutive items share a list only while the kind stays the same and no blank line
    // intervenes; quotes get one block per line. Math keeps its inner lines untouched, blank and
    // hash lines included, and its last flag tells whether the closing "$$" was found.
    const BlockCase cases[] = {
        {"empty", u""_s, {}},
        {"blank lines only", u"  \n\t\n\u00A0"_s, {}},
        {"one hash", u"# Titre"_s, {Block::heading(2, u"Titre"_s)}},
        {"two hashes", u"## Titre"_s, {Block::heading(2, u"Titre"_s)}},
        {"three hashes", u"### Titre"_s, {Block::heading(3, u"Titre"_s)}},
        {"four hashes", u"#### Titre"_s, {Block::heading(4, u"Titre"_s)}},
        {"six hashes", u"###### Titre"_s, {Block::heading(4, u"Titre"_s)}},
        {"seven hashes", u"####### Titre"_s, {Block::paragraph({u"####### Titre"_s})}},
        {"no space after hash", u"#Titre"_s, {Block::paragraph({u"#Titre"_s})}},
        {"closing hashes kept", u"## Titre ##"_s, {Block::heading(2, u"Titre ##"_s)}},
        {"indented bullet", u"  - a"_s, {Block::list(false, {u"a"_s})}},
        {"dash without space", u"-a"_s, {Block::paragraph({u"-a"_s})}},
        {"lone dash", u"-"_s, {Block::paragraph({u"-"_s})}},
        {"star rule is an item", u"* * *"_s, {Block::list(false, {u"* *"_s})}},
        {"italic start is text", u"*italique* suite"_s, {Block::paragraph({u"*italique* suite"_s})}},
        {"numbers of both kinds", u"3. trois\n7) sept"_s,
         {Block::list(true, {u"trois"_s, u"sept"_s})}},
        {"decimal is text", u"1.5 kg"_s, {Block::paragraph({u"1.5 kg"_s})}},
        {"kinds alternate", u"- a\n1. b\n- c"_s,
         {Block::list(false, {u"a"_s}), Block::list(true, {u"b"_s}),
          Block::list(false, {u"c"_s})}},
        {"line after item starts a paragraph", u"- a\nsuite"_s,
         {Block::list(false, {u"a"_s}), Block::paragraph({u"suite"_s})}},
        {"quotes are not merged", u"> a\n> b"_s, {Block::quote(u"a"_s), Block::quote(u"b"_s)}},
        {"empty quote", u">"_s, {Block::quote(u""_s)}},
        {"closed math", u"$$\nx^2\n$$"_s, {Block::math(u"x^2"_s, true)}},
        {"unclosed math", u"$$\nx"_s, {Block::math(u"x"_s, false)}},
        {"padded delimiters", u"  $$  \nx\n\u00A0$$\t"_s, {Block::math(u"x"_s, true)}},
        {"math keeps blank and hash lines", u"$$\na\n\n# x\n$$"_s,
         {Block::math(u"a\n\n# x"_s, true)}},
        {"one-line display math is a paragraph", u"$$x$$"_s, {Block::paragraph({u"$$x$$"_s})}},
        {"no code fence", u"```\ncode\n```"_s, {Block::paragraph({u"```"_s, u"code"_s, u"```"_s})}},
        {"paragraph lines untrimmed", u"  a \nb\n\nc"_s,
         {Block::paragraph({u"  a "_s, u"b"_s}), Block::paragraph({u"c"_s})}},
        {"crlf like lf", u"# T\r\n- a\r\n- b\r\n\r\ntexte"_s,
         {Block::heading(2, u"T"_s), Block::list(false, {u"a"_s, u"b"_s}),
          Block::paragraph({u"texte"_s})}},
        {"lone carriage return stays", u"a\rb"_s, {Block::paragraph({u"a\rb"_s})}},
        {"blank line ends list", u"- a\n\n- b"_s,
         {Block::list(false, {u"a"_s}), Block::list(false, {u"b"_s})}},
        {"unicode space after marker", u"2.\u2003deux"_s, {Block::list(true, {u"deux"_s})}},
        {"heading ends paragraph", u"a\n## b\nc"_s,
         {Block::paragraph({u"a"_s}), Block::heading(2, u"b"_s), Block::paragraph({u"c"_s})}},
    };
    // Compares the whole list, so an extra, missing or reordered block fails the row too.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RichText::blocks(c.text), c.expected);
    }
}

// Holds one line rather than a text, since spans works below the level of blocks.
struct SpanCase
{
    const char *name;
    QString line;
    QList<Span> expected;
};

// Markers without a partner stay literal: in "**a *b* c**" the inner pair becomes italic and the
// outer stars remain in the plain runs around it. A link needs an accepted scheme, compared
// without regard to case but stored as written; otherwise its brackets stay as text, while styles
// inside the label still apply.
TEST(RichTextSpans, SplitsMathAndStyles)
{
    const QString https = u"https://exemple.fr/a"_s;
    Span boldLink{u"Lien"_s};
    boldLink.bold = true;
    boldLink.link = https;
    Span upperLink{u"x"_s};
    upperLink.link = u"HTTPS://exemple.fr"_s;
    Span code{u"*a*"_s};
    code.code = true;
    // The target stops at the first ")". From "A_(b))" the link therefore keeps "A_(b", and the
    // last parenthesis becomes a plain span of its own.
    Span parenLink{u"w"_s};
    parenLink.link = u"https://fr.wikipedia.org/wiki/A_(b"_s;
    // Styles found in a label add to its link, so this single span carries both code and the
    // target.
    Span italicCodeInLink{u"c"_s};
    italicCodeInLink.code = true;
    italicCodeInLink.link = https;
    Span mailto{u"écrire"_s};
    mailto.link = u"mailto:a@b.fr"_s;
    // The first half of "**b***i*": the two stars after b close the bold before the third opens
    // the italic, so no style is shared between the halves.
    Span boldItalic{u"b"_s};
    boldItalic.bold = true;

    const SpanCase cases[] = {
        {"empty", u""_s, {}},
        {"inline math", u"a $x$ b"_s, {plain(u"a "_s), math(u"x"_s), plain(u" b"_s)}},
        {"two dollars always math", u"$5 et $"_s, {math(u"5 et "_s)}},
        {"price", u"Prix : 5 $"_s, {plain(u"Prix : 5 $"_s)}},
        {"display math on a line", u"$$x$$"_s, {math(u"x"_s)}},
        {"unpaired markers stay literal", u"**a *b* c**"_s,
         {plain(u"**a "_s), italic(u"b"_s), plain(u" c**"_s)}},
        {"bold link", u"[**Lien**](https://exemple.fr/a)"_s, {boldLink}},
        {"ftp is not a link", u"[**Lien**](ftp://exemple.fr)"_s,
         {plain(u"["_s), [] { Span s{u"Lien"_s}; s.bold = true; return s; }(),
          plain(u"](ftp://exemple.fr)"_s)}},
        {"no scheme is not a link", u"[x](exemple.fr)"_s, {plain(u"[x](exemple.fr)"_s)}},
        {"capital scheme", u"[x](HTTPS://exemple.fr)"_s, {upperLink}},
        {"mailto", u"[écrire](mailto:a@b.fr)"_s, {mailto}},
        {"code is literal", u"`*a*`"_s, {code}},
        {"target ends at first parenthesis", u"[w](https://fr.wikipedia.org/wiki/A_(b))"_s,
         {parenLink, plain(u")"_s)}},
        {"code inside link", u"[`c`](https://exemple.fr/a)"_s, {italicCodeInLink}},
        {"bold next to math", u"**a** $b$"_s,
         {[] { Span s{u"a"_s}; s.bold = true; return s; }(), plain(u" "_s), math(u"b"_s)}},
        {"bold then italic", u"**b***i*"_s,
         {boldItalic, italic(u"i"_s)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RichText::spans(c.line), c.expected);
    }
}

// The line gives five spans because the two spaces between constructs are plain spans at indexes 1
// and 3.
TEST(RichTextSpans, EarliestConstructWinsAndCodeHidesMarkup)
{
    const auto s = RichText::spans(u"*i* `c` [`l`](https://x.fr)"_s);
    // Has to be an ASSERT: the indexing below would run past the end of a shorter list.
    ASSERT_EQ(s.size(), 5);
    EXPECT_EQ(s[0], italic(u"i"_s));
    EXPECT_TRUE(s[2].code);
    EXPECT_EQ(s[2].text, u"c"_s);
    EXPECT_TRUE(s[4].code);
    EXPECT_EQ(s[4].link, u"https://x.fr"_s);

    // The backtick opens before the bracket and the stars, so it claims everything up to its
    // partner and the link and bold inside remain characters.
    const auto hidden = RichText::spans(u"`[a](https://x.fr) **b**`"_s);
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_TRUE(hidden[0].code);
    EXPECT_FALSE(hidden[0].link);
    EXPECT_FALSE(hidden[0].bold);
}

// Two dollars on the same line are enough, whatever stands between them: "$$" and "$ $" both
// count. One dollar on each of two lines does not, so prices on separate lines are not taken for a
// formula.
TEST(RichTextContainsMath, DecidesOnDollars)
{
    const std::pair<QString, bool> cases[] = {
        {u""_s, false},
        {u"5 $"_s, false},
        {u"$$"_s, true},
        {u"$a$"_s, true},
        {u"a $\nb $"_s, false},
        {u"texte\n$$\nx\n$$"_s, true},
        {u"$ $"_s, true},
        {u"sans dollar"_s, false},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(RichText::containsMath(text), expected);
    }
}

} // namespace
} // namespace lumetra
