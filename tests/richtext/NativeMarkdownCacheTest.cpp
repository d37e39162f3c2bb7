/*
 * Checks how Markdown source becomes rendered blocks and how long a result is kept. The first
 * tests compare kinds, text runs and formulas; the others ask isSharedWith() whether two lookups
 * returned the same stored list, since equal contents alone wouldn't show a cache hit.
 */
#include "richtext/NativeMarkdownCache.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using Kind = RenderedMarkdownBlock::Kind;
using RichText::Intent;

TEST(NativeMarkdownCache, RendersEachBlockKind)
{
    const auto blocks = NativeMarkdownCache::render(
        RichText::blocks(u"a **b**\nc\n## *T*\n7. sept\n9. neuf\n> cité\n$$\nx\n\n$$\n$$\ny"_s));
    ASSERT_EQ(blocks.size(), 6);

    EXPECT_EQ(blocks[0].kind, Kind::Paragraph);
    EXPECT_EQ(blocks[0].text.string(), u"a b\nc"_s);
    ASSERT_EQ(blocks[0].text.runs.size(), 3);
    EXPECT_EQ(blocks[0].text.runs[1].intents, RichText::Intents(Intent::StronglyEmphasized));
    // The bold run ends before the line break, so the break opens the next run and both lines stay
    // in one paragraph.
    EXPECT_EQ(blocks[0].text.runs[2].text, u"\nc"_s) << "the line feed is unstyled";

    EXPECT_EQ(blocks[1].kind, Kind::Heading);
    EXPECT_EQ(blocks[1].level, 2);
    EXPECT_EQ(blocks[1].text, RichText::attributed(u"*T*"_s));

    EXPECT_EQ(blocks[2].kind, Kind::List);
    EXPECT_TRUE(blocks[2].ordered);
    ASSERT_EQ(blocks[2].items.size(), 2);
    EXPECT_EQ(blocks[2].items[1].string(), u"neuf"_s);

    EXPECT_EQ(blocks[3].kind, Kind::Quote);
    EXPECT_EQ(blocks[3].text.string(), u"cité"_s);

    EXPECT_EQ(blocks[4].kind, Kind::Math);
    // The formula's lines are `x` and an empty one, joined by a line feed; the blank line doesn't
    // end the block.
    EXPECT_EQ(blocks[4].math, u"x\n"_s);
    EXPECT_EQ(blocks[5].kind, Kind::Math) << "an unclosed block keeps its source";
    EXPECT_EQ(blocks[5].math, u"y"_s);
}

TEST(NativeMarkdownCache, DollarWithoutMathStaysLiteral)
{
    const auto blocks = NativeMarkdownCache::blocks(u"$5 et 7 €"_s);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].text.string(), u"$5 et 7 €"_s);
}

TEST(NativeMarkdownCache, SameTextIsParsedOnceUntilEvicted)
{
    const QString text = u"texte partagé par deux champs"_s;
    const auto first = NativeMarkdownCache::blocks(text);
    const auto second = NativeMarkdownCache::blocks(QString(text)); // an equal, distinct string
    EXPECT_TRUE(first.isSharedWith(second));

    for (qsizetype i = 0; i < NativeMarkdownCache::kLimit; ++i)
        NativeMarkdownCache::blocks(u"autre %1"_s.arg(i));
    const auto third = NativeMarkdownCache::blocks(text);
    EXPECT_FALSE(first.isSharedWith(third)) << "400 newer texts evict the oldest";
    // The text is parsed again after eviction, so the storage differs while the contents are
    // equal.
    EXPECT_EQ(first, third);
}

TEST(NativeMarkdownCache, RecentlyUsedEntriesSurvive)
{
    const QString kept = u"gardé"_s;
    const auto first = NativeMarkdownCache::blocks(kept);
    for (qsizetype i = 0; i < 2 * NativeMarkdownCache::kLimit; ++i) {
        NativeMarkdownCache::blocks(u"passage %1"_s.arg(i));
        // Reading the entry again after each new text keeps it among the latest. If age since
        // insertion decided, it would be gone after kLimit new texts, halfway through.
        NativeMarkdownCache::blocks(kept);
    }
    EXPECT_TRUE(first.isSharedWith(NativeMarkdownCache::blocks(kept)));
}

} // namespace
} // namespace lumetra
