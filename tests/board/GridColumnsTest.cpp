#include "board/GridColumns.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace lumetra;

namespace {

struct WidthCase
{
    double viewport;
    bool hideDetails;
    double grid;
    double title;
    double description;
    double instructions;
};

// Board widths from a narrow window to a wide screen, each with and without details.
const WidthCase widthCases[] = {
    {800, false, 1598, 170, 180, 200},
    {800, true, 1218, 170, 0, 0},
    {1274, true, 1218, 170, 0, 0},
    {1556, true, 1500, 452, 0, 0},
    {1654, false, 1598, 170, 180, 200},
    {1756, false, 1700, 170, 226.54, 255.46},
    {2056, false, 2000, 247.52, 331.11, 373.37},
    {2056, true, 2000, 952, 0, 0},
    {3000, false, 2944, 492.96, 659.43, 743.61},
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
        for (const double width : {0.0, 500.0, 1048.0, 1217.0}) {
            SCOPED_TRACE(width);
            const GridColumns columns = GridColumns::forWidth(width, hidden);
            EXPECT_EQ(columns.title, 170);
            EXPECT_EQ(columns.description, hidden ? 0 : 180);
            EXPECT_EQ(columns.instructions, hidden ? 0 : 200);
        }
    }
}
