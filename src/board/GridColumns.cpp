/*
 * Splits a grid's width among the flexible columns, lists the shown columns from left to right and
 * turns that list into integer edges, so a width passes through forWidth, widths and pixelEdges in
 * turn.
 */
#include "board/GridColumns.h"

#include <algorithm>
#include <cmath>

namespace lumetra {

GridColumns GridColumns::forWidth(double width, bool hideDetails)
{
    const double rest = std::max(width - fixedWidth, 0.0);
    GridColumns columns;
    columns.hideDetails = hideDetails;
    if (hideDetails) {
        columns.title = std::max(rest, minimumTitle);
        return columns;
    }
    // At width 1628 the rest is 550: the title's 143 is raised to 170, the description's 178.6 of
    // the remaining 380 to 180, and 200 is left.
    columns.title = std::max(0.26 * rest, minimumTitle);
    const double shared = rest - columns.title;
    columns.description = std::max(0.47 * shared, minimumDescription);
    columns.instructions = std::max(shared - columns.description, minimumInstructions);
    return columns;
}

double GridColumns::minimumWidth(bool hideDetails)
{
    return fixedWidth + minimumTitle + (hideDetails ? 0 : minimumDescription + minimumInstructions);
}

double GridColumns::gridWidth(double viewport, bool hideDetails)
{
    return std::max(minimumWidth(hideDetails), viewport - boardPadding);
}

QList<double> GridColumns::widths() const
{
    // These fixed entries and the closing 100 must add up to fixedWidth.
    QList<double> shown{32, title, 156, durationWidth, 104, 108, 92, 128, 108, 150};
    if (!hideDetails)
        shown << description << instructions;
    shown << 100;
    return shown;
}

QList<int> GridColumns::pixelEdges() const
{
    QList<int> edges;
    double x = 0;
    for (const double width : widths()) {
        edges.append(int(std::lround(x)));
        x += width;
    }
    edges.append(int(std::lround(x)));
    return edges;
}

} // namespace lumetra
