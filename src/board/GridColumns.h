#pragma once

#include <QList>

namespace lumetra {

// The widths of the grid's three flexible columns and whether the details are hidden. The grid
// computes one value for its width and hands it to the header and to every row.
struct GridColumns
{
    // The ten fixed columns: number, type, duration, five modes, AIAS, actions. The duration
    // column holds the largest duration an activity accepts with its unit.
    static constexpr double durationWidth = 100;
    static constexpr double fixedWidth = 978 + durationWidth;
    static constexpr double minimumTitle = 170;
    static constexpr double minimumDescription = 180;
    static constexpr double minimumInstructions = 200;
    // The board leaves this much of its width around the grid.
    static constexpr double boardPadding = 56;

    double title = minimumTitle;
    double description = 0;
    double instructions = 0;
    bool hideDetails = false;

    // The columns of a grid `width` points wide; no column goes below its minimum.
    static GridColumns forWidth(double width, bool hideDetails);
    // The sum of the columns at their minimum widths: 1628, or 1248 with details hidden.
    static double minimumWidth(bool hideDetails);
    // The grid's width on a board `viewport` points wide.
    static double gridWidth(double viewport, bool hideDetails);

    // The widths of the shown columns, left to right: 13, or 11 with details hidden.
    QList<double> widths() const;
    // The pixel edges of those columns, the rounded running sums of the widths, so that every row
    // is exactly as wide as the header above it.
    QList<int> pixelEdges() const;

    bool operator==(const GridColumns &) const = default;
};

} // namespace lumetra
