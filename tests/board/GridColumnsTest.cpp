/*
 * Checks how a board's width is shared among its columns. The table-driven test feeds the grid
 * width computed from the viewport into the column split; the last test passes widths below the
 * minimum straight to the split.
 */
#include "board/GridColumns.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace lumetra;

namespace {

struct WidthCase
{
    // In these rows the grid is the viewport less 56, but at least 1628 with details or 1248
    // without: 1556 gives 1500, 800 gives 1248.
    double viewport;
    bool hideDetails;
    double grid;
    // Text columns share what the other columns' 1078 leaves. At 1700 that is 622: title stays at
    // its minimum 170, and the other two split 452.
    double title;
    double description;
    double instructions;
};

// Board widths from a narrow window to a wide screen, each with and without details.
const WidthCase widthCases[] = {
    {800, false, 1628, 170, 180, 200},
    {800, true, 1248, 170, 0, 0},
    {1304, true, 1248, 170, 0, 0},
    {1556, true, 1500, 422, 0, 0},
    {1684, false, 1628, 170, 180, 200},
    {1756, false, 1700, 170, 212.44, 239.56},
    {2056, false, 2000, 239.72, 320.67, 361.61},
    {2056, true, 2000, 922, 0, 0},
    {3000, false, 2944, 485.16, 648.99, 731.85},
};

class GridColumnsTest : public ::testing::TestWithParam<WidthCase>
{
};

} // namespace

TEST_P(GridColumnsTest, ColumnsAtTheBoardsWidth)
{
    const WidthCase &c = GetParam();
    const double width = GridColumns::gridWidth(c.viewport, c.hideDetails);
    EXPECT_DOUBLE_EQ(width, c.grid);
    const GridColumns columns = GridColumns::forWidth(width, c.hideDetails);
    // Expected values are rounded to two decimals, hence the half-unit tolerance.
    EXPECT_NEAR(columns.title, c.title, 0.005);
    EXPECT_NEAR(columns.description, c.description, 0.005);
    EXPECT_NEAR(columns.instructions, c.instructions, 0.005);
    EXPECT_EQ(columns.hideDetails, c.hideDetails);

    const QList<double> widths = columns.widths();
    EXPECT_EQ(widths.size(), c.hideDetails ? 11 : 13);
    // From the minimum width on, the columns fill the grid exactly.
    EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0), width, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Widths, GridColumnsTest, ::testing::ValuesIn(widthCases));

TEST(GridColumnsMinimumTest, NoColumnGoesBelowItsMinimum)
{
    for (const bool hidden : {false, true}) {
        // 1078 leaves nothing for text; 1247 is one short of the smaller minimum.
        for (const double width : {0.0, 500.0, 1078.0, 1247.0}) {
            SCOPED_TRACE(width);
            const GridColumns columns = GridColumns::forWidth(width, hidden);
            EXPECT_EQ(columns.title, 170);
            EXPECT_EQ(columns.description, hidden ? 0 : 180);
            EXPECT_EQ(columns.instructions, hidden ? 0 : 200);
        }
    }
}
