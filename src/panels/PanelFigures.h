#pragma once

#include "model/Activity.h"
#include "model/Scenario.h"
#include "panels/LearningSlice.h"

#include <QList>
#include <QString>

namespace lumetra {

// The parameters panel's columns for the width it is given.
struct ParametersLayout
{
    static constexpr double margin = 56;
    static constexpr double maximumWidth = 1240;
    static constexpr double wideFrom = 920;
    static constexpr double detailsShare = 0.33;
    static constexpr double detailsMaximum = 360;

    double contentWidth = 0;
    bool wide = false;
    // The details column's width in the wide layout; the full width otherwise.
    double detailsWidth = 0;

    static ParametersLayout forWidth(double available);
    bool operator==(const ParametersLayout &) const = default;
};

// "Durée conçue": the activities' minutes split over days of the scenario's day length.
struct DesignedTime
{
    qint64 days = 0;
    qint64 hours = 0;
    qint64 minutes = 0;

    static DesignedTime of(const Scenario &scenario);
    // The same from a total and the meta "dayHours" value (absent: a 7-hour day).
    static DesignedTime split(double totalMinutes, const JSONValue *dayHours);
    QString text() const;
    bool operator==(const DesignedTime &) const = default;
};

// Figures of the learning analysis page; every one recomputed from the scenario at each drawing.
namespace AnalysisFigures {

constexpr double minimumChartColumn = 250;
constexpr double chartSpacing = 18;
constexpr double barSpacing = 2;
constexpr double minimumSegment = 2;
constexpr double sectorGap = 1.5;

// Every activity of every moment, in order.
QList<Activity> activities(const Scenario &scenario);
double total(const QList<Activity> &activities);
double sum(const QList<LearningSlice> &slices);
// Whether some activity holds the string "undefined" under "teachingMode".
bool teachingModeUndefined(const QList<Activity> &activities);

// Whole percent of m over max(total, 1), halves to the even neighbour.
qint64 percentage(double minutes, double total);
// The percentage in the current locale, e.g. "33".
QString percentText(double minutes, double total);
// Columns of the chart grid: as many of at least 250 as fit, at least one.
int chartColumns(double width);

// One donut sector, in degrees clockwise from twelve o'clock.
struct Sector
{
    double start = 0;
    double span = 0;
    bool operator==(const Sector &) const = default;
};
// Sectors proportional to the minutes, each shortened by the angular gap (in points at
// `outerRadius`) so that neighbours stand apart; a single slice is a whole ring.
QList<Sector> sectors(const QList<LearningSlice> &slices, double outerRadius);

// Widths of a bar's segments: each max(m × (W − 2(n − 1)) ÷ T, 2), T at least 1.
QList<double> barSegments(const QList<LearningSlice> &slices, double width);

// Texts of the charts and bars.
QString chartLegendPercent(double minutes, double total);
QString chartAccessibleName(const QString &title, const QList<LearningSlice> &slices);
QString barLegend(const LearningSlice &slice, double total);
QString barHelp(const LearningSlice &slice);

} // namespace AnalysisFigures

} // namespace lumetra
