/*
 * Tests the flow layout at two levels. Most cases call the static compute() through FakeChildren,
 * which stands in for widgets with fixed sizes and counts how often it is asked to measure; that
 * count shows whether a cache was reused or a child measured twice. The last test drives a real
 * layout on a host widget, where the same arithmetic must come out as widget geometry and the
 * cache must follow changes of children.
 */
#include "style/FlowLayout.h"

#include "support/style/WidgetInput.h"

#include <QWidget>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace lumetra;

namespace {

// Children of fixed ideal sizes; a narrower proposal wraps them to that width, twice as tall.
struct FakeChildren
{
    explicit FakeChildren(QList<QSizeF> sizes)
        : ideal(std::move(sizes))
    {
    }
    QList<QSizeF> ideal;
    // Mutable because measuring goes through const methods; tests reset it to count a single run.
    mutable int measurements = 0;

    FlowLayout::Measure measure() const
    {
        // The callback captures this, so it must not be used after the fake is gone.
        return [this](qsizetype i, std::optional<qreal> w) {
            ++measurements;
            const QSizeF s = ideal.at(i);
            // A proposal equal to the ideal width doesn't wrap, and no proposal means the ideal
            // size.
            if (w && *w < s.width())
                return QSizeF(*w, s.height() * 2);
            return s;
        };
    }
    FlowLayout::Cache run(std::optional<qreal> width, qreal spacing = 8,
                          const FlowLayout::Cache &cache = {}) const
    {
        return FlowLayout::compute(width, ideal.size(), measure(), spacing, cache);
    }
};

} // namespace

// A child joins the row if its right edge stays within the width. With three of 40 in 100, the
// second ends at 40 + 8 + 40 = 88, but the third would end at 136, so it drops to y = 20 + 8 = 28.
// The total is the widest row by the bottom of the last: 88 by 48.
TEST(FlowLayout, FillsRowsLeftAligned)
{
    const struct
    {
        const char *name;
        QList<QSizeF> children;
        std::optional<qreal> width;
        QList<QPointF> positions;
        QSizeF size;
    } cases[] = {
        {"no children", {}, 100.0, {}, {0, 0}},
        {"three of 40 in 100",
         {{40, 20}, {40, 20}, {40, 20}},
         100.0,
         {{0, 0}, {48, 0}, {0, 28}},
         {88, 48}},
        {"tops aligned, row as tall as its tallest",
         {{40, 10}, {40, 30}, {40, 5}},
         100.0,
         {{0, 0}, {48, 0}, {0, 38}},
         {88, 43}},
        {"no width: one row",
         {{40, 20}, {40, 20}, {40, 20}},
         std::nullopt,
         {{0, 0}, {48, 0}, {96, 0}},
         {136, 20}},
        {"infinite width: one row",
         {{40, 20}, {40, 20}},
         std::numeric_limits<qreal>::infinity(),
         {{0, 0}, {48, 0}},
         {88, 20}},
        {"NaN width: one row", {{40, 20}, {40, 20}}, std::nan(""), {{0, 0}, {48, 0}}, {88, 20}},
        // Offered 0, each child is measured again at 0 (the fakes then wrap to twice their height).
        {"width 0: a row each",
         {{10, 10}, {10, 10}, {10, 10}},
         0.0,
         {{0, 0}, {0, 28}, {0, 56}},
         {0, 76}},
        {"negative width: a row each", {{10, 10}, {10, 10}}, -5.0, {{0, 0}, {0, 28}}, {0, 48}},
        {"exact fit stays in the row", {{46, 10}, {46, 10}}, 100.0, {{0, 0}, {54, 0}}, {100, 10}},
    };
    for (const auto &c : cases) {
        // Names the case in any failure message, as all rows share the same checks.
        SCOPED_TRACE(c.name);
        FakeChildren children(c.children);
        const FlowLayout::Cache cache = children.run(c.width);
        EXPECT_TRUE(cache.valid);
        EXPECT_EQ(cache.positions, c.positions);
        EXPECT_EQ(cache.size, c.size);
    }
}

TEST(FlowLayout, WideChildIsMeasuredAgainAtTheOfferedWidth)
{
    FakeChildren children({{30, 10}, {150, 10}, {150, 10}});
    const FlowLayout::Cache cache = children.run(100.0);
    // The wide ones wrap to 100 (twice as tall); each starts a row at x = 0.
    EXPECT_EQ(cache.positions, (QList<QPointF>{{0, 0}, {0, 18}, {0, 46}}));
    EXPECT_EQ(cache.sizes, (QList<QSizeF>{{30, 10}, {100, 20}, {100, 20}}));
    // Heights of 10, 20 and 20 with two gaps of 8 make 66.
    EXPECT_EQ(cache.size, QSizeF(100, 66));
    // Each of the three is measured once at its ideal size, then the two wider than 100 once more
    // at 100: 3 + 2.
    EXPECT_EQ(children.measurements, 5);

    FakeChildren first({{150, 10}, {20, 10}});
    const FlowLayout::Cache firstCache = first.run(100.0);
    EXPECT_EQ(firstCache.positions.first(),
              QPointF(0, 0)); // the first child of a row never moves down
    // The wrapped first child fills the row, so the next one starts at 20 + 8.
    EXPECT_EQ(firstCache.positions.last(), QPointF(0, 28));
}

TEST(FlowLayout, CacheIsReusedOnlyForTheSameWidthAndChildCount)
{
    FakeChildren children({{40, 20}, {40, 20}});
    const FlowLayout::Cache cache = children.run(100.0);
    EXPECT_EQ(cache.width, std::optional<qreal>(100.0));
    children.measurements = 0;
    // The earlier result is handed back whole, without a single call to the measure function.
    EXPECT_EQ(children.run(100.0, 8, cache), cache);
    EXPECT_EQ(children.measurements, 0);

    children.run(60.0, 8, cache);
    // Both are narrower than 60, so one measurement each is enough even though they no longer
    // share a row.
    EXPECT_EQ(children.measurements, 2);

    children.measurements = 0;
    FlowLayout::Cache stale = cache;
    // Width and count still match here; the cleared flag alone must force a new computation.
    stale.valid = false;
    children.run(100.0, 8, stale);
    EXPECT_EQ(children.measurements, 2);

    children.measurements = 0;
    children.ideal.append(QSizeF(10, 10));
    children.run(100.0, 8, cache);
    // The width is unchanged, but the cache holds two children against three now, so all are
    // measured anew.
    EXPECT_EQ(children.measurements, 3);

    children.measurements = 0;
    const FlowLayout::Cache open = children.run(std::nullopt);
    children.run(std::nullopt, 8, open);
    // The 3 come from the first run alone: an absent width also counts as the same width, and the
    // second run measures nothing.
    EXPECT_EQ(children.measurements, 3);
}

TEST(FlowLayout, PlacesWidgetsAndAnswersHeightForWidth)
{
    QWidget host;
    auto *layout = new FlowLayout(8, &host);
    QList<QWidget *> children;
    for (int i = 0; i < 3; ++i) {
        auto *child = new QWidget;
        child->setFixedSize(40, 20);
        layout->addWidget(child);
        children.append(child);
    }
    // The widths repeat the computed cases: 100 breaks after two children, while 200 holds all
    // three, which need 136.
    EXPECT_EQ(layout->heightForWidth(100), 48);
    EXPECT_EQ(layout->heightForWidth(200), 20);
    EXPECT_EQ(layout->sizeHint(), QSize(136, 20));
    layout->setGeometry(QRect(5, 7, 100, 48));
    // Positions are offset by the rectangle's origin: 5 + 48 = 53 across and 7 + 28 = 35 down.
    EXPECT_EQ(children[0]->geometry(), QRect(5, 7, 40, 20));
    EXPECT_EQ(children[1]->geometry(), QRect(53, 7, 40, 20));
    EXPECT_EQ(children[2]->geometry(), QRect(5, 35, 40, 20));

    // A change of children marks the cache stale.
    EXPECT_TRUE(layout->cache().valid);
    // takeAt() passes the item to the caller, who deletes it; the widget itself stays a child of
    // the host. The two left fit in 88, hence the single row of 20 below.
    delete layout->takeAt(2);
    EXPECT_FALSE(layout->cache().valid);
    EXPECT_EQ(layout->heightForWidth(100), 20);
}
