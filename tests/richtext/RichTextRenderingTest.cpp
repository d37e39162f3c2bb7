/*
 * Checks what RichText produces for display: escaped text, inline HTML for a line, HTML for a
 * whole text, and a list of styled runs for native drawing. The HTML and the runs do not always
 * agree on the same markup, so each has its own table. For example "***a***" nests two elements in
 * HTML, but gives a bold run between two literal stars in the attributed form.
 */
#include "richtext/RichText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using RichText::Intent;
using RichText::Styled;
using RichText::StyledRun;

// Apostrophes pass through unchanged. An entity already in the text is escaped again, "&lt;"
// becoming "&amp;lt;", so a text must go through escape only once.
TEST(RichTextEscape, ReplacesTheFourSpecialCharacters)
{
    const std::pair<QString, QString> cases[] = {
        {u"a < b & \"c\""_s, u"a &lt; b &amp; &quot;c&quot;"_s},
        {u"l'été"_s, u"l'été"_s},
        {u"&lt;"_s, u"&amp;lt;"_s},
        {u"<>"_s, u"&lt;&gt;"_s},
        {u""_s, u""_s},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(RichText::escape(text), expected);
    }
}

// isSharedWith is true only when both strings use the same buffer, so an equal copy would fail
// here; the unescaped case must not allocate.
TEST(RichTextEscape, ReturnsTheSameTextWhenNothingToEscape)
{
    const QString text = QString::fromUtf8("rien à échapper");
    EXPECT_TRUE(RichText::escape(text).isSharedWith(text));
}

// Formulas keep their dollars and lose no "*" to emphasis, but their content is still escaped: "$a
// < b$" becomes "$a &lt; b$". The row with eleven formulas checks that each returns to its own
// place even once the count has two digits.
TEST(RichTextInline, RendersMarkupAndProtectsMath)
{
    const std::pair<QString, QString> cases[] = {
        {u"**gras** et *italique*"_s, u"<strong>gras</strong> et <em>italique</em>"_s},
        {u"Aire : $a < b$"_s, u"Aire : $a &lt; b$"_s},
        {u"$x*y*z$ et *a*"_s, u"$x*y*z$ et <em>a</em>"_s},
        {u"[voir](https://exemple.fr/?a=1&b=2)"_s,
         u"<a href=\"https://exemple.fr/?a=1&amp;b=2\">voir</a>"_s},
        {u"<b>gras</b>"_s, u"&lt;b&gt;gras&lt;/b&gt;"_s},
        {u"***a***"_s, u"<em><strong>a</strong></em>"_s},
        {u"`a*b*`"_s, u"<code>a<em>b</em></code>"_s},
        {u"$$x$$ puis $y$"_s, u"$$x$$ puis $y$"_s},
        {u"$1$ $2$ $3$ $4$ $5$ $6$ $7$ $8$ $9$ $10$ $11$"_s,
         u"$1$ $2$ $3$ $4$ $5$ $6$ $7$ $8$ $9$ $10$ $11$"_s},
        {u"[a](javascript:alert(1))"_s, u"[a](javascript:alert(1))"_s},
        {u"[a\"](https://x.fr)"_s, u"<a href=\"https://x.fr\">a&quot;</a>"_s},
        {u"Prix : 5 $"_s, u"Prix : 5 $"_s},
    };
    for (const auto &[line, expected] : cases) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(RichText::inlineHtml(line), expected);
    }
}

// Elements are joined by a newline with none after the last. Math without a closing "$$" falls
// back to a paragraph whose lines are joined by <br>, and an ordered list starting at 3 gets a
// plain <ol>.
TEST(RichTextHtml, EmitsOneElementPerBlock)
{
    const std::pair<QString, QString> cases[] = {
        {u""_s, u""_s},
        {u"a\nb"_s, u"<p>a<br>b</p>"_s},
        {u"# T"_s, u"<h2>T</h2>"_s},
        {u"#### *T*"_s, u"<h4><em>T</em></h4>"_s},
        {u"- a\n- b"_s, u"<ul>\n<li>a</li>\n<li>b</li>\n</ul>"_s},
        {u"3. a"_s, u"<ol>\n<li>a</li>\n</ol>"_s},
        {u"> **q**"_s, u"<blockquote><strong>q</strong></blockquote>"_s},
        {u"$$\nx < 1\n$$"_s, u"<div class=\"math-block\">$$\nx &lt; 1\n$$</div>"_s},
        {u"$$\nx\ny"_s, u"<p>$$<br>x<br>y</p>"_s},
        {u"a\n\n- b\n"_s, u"<p>a</p>\n<ul>\n<li>b</li>\n</ul>"_s},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(RichText::html(text), expected);
    }
}

// Takes an initializer list so that table rows can be written as nested braces; an empty one
// stands for a line with no runs.
Styled styled(std::initializer_list<StyledRun> runs)
{
    Styled s;
    s.runs = runs;
    return s;
}

// Nested styles combine as flags: in "*i `c`* fin" the c is both Emphasized and Code. Plain text
// and formulas next to each other form one run, and a target that gives no usable link, such as
// one with braces, leaves its label as plain text.
TEST(RichTextAttributed, CarriesIntentsAndLinks)
{
    const QUrl voir(u"https://exemple.fr/voir"_s);
    const struct
    {
        QString line;
        Styled expected;
    } cases[] = {
        {u"texte simple $x$"_s, styled({{u"texte simple $x$"_s}})},
        {u""_s, styled({})},
        {u"**a**"_s, styled({{u"a"_s, Intent::StronglyEmphasized}})},
        {u"***a***"_s, styled({{u"*"_s}, {u"a"_s, Intent::StronglyEmphasized}, {u"*"_s}})},
        {u"[*voir*](https://exemple.fr/voir)"_s, styled({{u"voir"_s, Intent::Emphasized, voir}})},
        {u"`a*b*`"_s, styled({{u"a*b*"_s, Intent::Code}})},
        {u"*i `c`* fin"_s, styled({{u"i "_s, Intent::Emphasized},
                                   {u"c"_s, Intent::Emphasized | Intent::Code},
                                   {u" fin"_s}})},
        {u"**a** **b**"_s, styled({{u"a"_s, Intent::StronglyEmphasized},
                                   {u" "_s},
                                   {u"b"_s, Intent::StronglyEmphasized}})},
        {u"[x](https://exemple.fr/{a})"_s, styled({{u"x"_s}})},
        // A formula's "*" is not emphasis; the text around it keeps its own.
        {u"soit $a*b*c$ et *x*"_s, styled({{u"soit $a*b*c$ et "_s}, {u"x"_s, Intent::Emphasized}})},
        {u"*u $a*b$ v*"_s, styled({{u"*u $a*b$ v*"_s}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(RichText::attributed(c.line), c.expected);
    }
}

// Markers and link targets are gone from the string, while the spaces between the styled runs
// remain.
TEST(RichTextAttributed, StringIsTheVisibleText)
{
    EXPECT_EQ(RichText::attributed(u"a **b** [c](https://x.fr) `d`"_s).string(), u"a b c d"_s);
}

} // namespace
} // namespace lumetra
