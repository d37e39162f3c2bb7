/*
 * Computes the numbers and texts behind the parameters panel and the learning analysis page,
 * without drawing anything. Activities are gathered from the scenario's moments and totalled; the
 * totals feed the designed time, and slices of minutes feed the percentages, donut sectors and bar
 * segments. The functions keep no state, so a caller passes in the slices or the total again for
 * each figure. Divisions by a total are guarded, either by raising it to at least 1 or by
 * returning early.
 */
#include "panels/PanelFigures.h"

#include "editor/BoardFigures.h"
#include "model/L10n.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace lumetra {

ParametersLayout ParametersLayout::forWidth(double available)
{
    ParametersLayout layout;
    // A width of 976 leaves 920 after the margin, which is just wide, with details of 0.33 × 920 =
    // 303.6. From 1296 on, the content stays at 1240 and the details at 360, since 409.2 is over
    // the maximum.
    layout.contentWidth = std::min(std::max(available - margin, 0.0), maximumWidth);
    layout.wide = layout.contentWidth >= wideFrom;
    layout.detailsWidth = layout.wide ? std::min(detailsShare * layout.contentWidth, detailsMaximum)
                                      : layout.contentWidth;
    return layout;
}

DesignedTime DesignedTime::of(const Scenario &scenario)
{
    // Activity::durationOf, not Scenario::duration: the board and analysis count a duration
    // that is not a number as 0, and the designed time must agree with them.
    const JSONObject meta = scenario.meta();
    return split(AnalysisFigures::total(AnalysisFigures::activities(scenario)),
                 meta.find(u"dayHours"_s));
}

DesignedTime DesignedTime::split(double totalMinutes, const JSONValue *dayHours)
{
    // 420 minutes is the 7-hour day used when the key is absent. A value that is present never
    // gives less than an hour: 0.5, or something that is not a number, both end as 60 minutes.
    double perDay = 420;
    if (dayHours)
        perDay = std::max(60.0, dayHours->number().value_or(0) * 60);
    DesignedTime time;
    // An infinite or NaN total cannot be converted to an integer, so the result stays at zero
    // days, hours and minutes.
    if (!std::isfinite(totalMinutes))
        return time;
    time.days = qint64(std::trunc(totalMinutes / perDay));
    time.hours = qint64(std::trunc(std::fmod(totalMinutes, perDay) / 60));
    time.minutes = qint64(std::trunc(std::fmod(totalMinutes, 60.0)));
    return time;
}

QString DesignedTime::text() const
{
    return L10n::fmt(u"%lld %@  %lld h  %lld min"_s, days, L10n::tr(u"j"_s), hours, minutes);
}

namespace AnalysisFigures {

QList<Activity> activities(const Scenario &scenario)
{
    QList<Activity> all;
    for (const Moment &moment : scenario.moments())
        all.append(moment.activities());
    return all;
}

double total(const QList<Activity> &activities)
{
    double minutes = 0;
    for (const Activity &activity : activities)
        minutes += activity.duration();
    return minutes;
}

double sum(const QList<LearningSlice> &slices)
{
    double minutes = 0;
    for (const LearningSlice &slice : slices)
        minutes += slice.minutes;
    return minutes;
}

bool teachingModeUndefined(const QList<Activity> &activities)
{
    // An activity without the key, or with another type of value under it, does not count; the
    // string itself has to be there.
    return std::any_of(activities.begin(), activities.end(), [](const Activity &activity) {
        const JSONValue *mode = activity.fields.find(u"teachingMode"_s);
        return mode && mode->string() && *mode->string() == u"undefined"_s;
    });
}

qint64 percentage(double minutes, double total)
{
    // The default rounding mode rounds halves to even, which the figures require.
    return qint64(std::nearbyint(minutes / std::max(total, 1.0) * 100));
}

QString percentText(double minutes, double total)
{
    return L10n::locale().toString(percentage(minutes, total));
}

int chartColumns(double width)
{
    // n columns have n − 1 gaps between them, so one spacing is added to the width before
    // dividing: 518 gives (518 + 18) / 268 = 2 columns, 517 gives 1.
    return std::max(1,
                    int(std::floor((width + chartSpacing) / (minimumChartColumn + chartSpacing))));
}

QList<Sector> sectors(const QList<LearningSlice> &slices, double outerRadius)
{
    QList<Sector> result;
    const double total = sum(slices);
    if (slices.isEmpty() || total <= 0)
        return result;
    // The gap is an arc length; divided by the radius it is an angle in radians, then turned into
    // degrees. At a radius of 60, 1.5 / 60 = 0.025 rad, about 1.43°.
    const double gap =
        slices.size() > 1 && outerRadius > 0 ? sectorGap / outerRadius * 180 / std::numbers::pi : 0;
    double start = 0;
    for (const LearningSlice &slice : slices) {
        const double span = slice.minutes / total * 360;
        // Half the gap is taken from either end. Capping it at the span makes a sector thinner
        // than the gap shrink to zero instead of going negative.
        const double inset = std::min(gap, span) / 2;
        result.append({start + inset, span - 2 * inset});
        // The next sector starts after the full span, not the shortened one, so the gaps do not
        // shift the proportions.
        start += span;
    }
    return result;
}

QList<double> barSegments(const QList<LearningSlice> &slices, double width)
{
    QList<double> widths;
    const qsizetype n = slices.size();
    const double total = std::max(sum(slices), 1.0);
    // The gaps are set aside before the minutes share the rest. With a width of 304 and minutes
    // 30, 30 and 60, the room is 300 and the segments are 75, 75 and 150.
    const double room = n > 0 ? width - barSpacing * double(n - 1) : width;
    for (const LearningSlice &slice : slices)
        widths.append(std::max(slice.minutes * room / total, minimumSegment));
    return widths;
}

QString chartLegendPercent(double minutes, double total)
{
    return L10n::fmt(u"%@\u00A0%%"_s, percentText(minutes, total));
}

QString chartAccessibleName(const QString &title, const QList<LearningSlice> &slices)
{
    const double total = sum(slices);
    QStringList parts;
    for (const LearningSlice &slice : slices)
        parts.append(slice.label + u", "_s + chartLegendPercent(slice.minutes, total));
    return title + u"\u00A0: "_s + parts.join(u", "_s);
}

QString barLegend(const LearningSlice &slice, double total)
{
    return L10n::fmt(u"%@ %@ %%"_s, slice.label, percentText(slice.minutes, total));
}

QString barHelp(const LearningSlice &slice)
{
    return L10n::fmt(u"%@ : %@ min"_s, slice.label, formatMinutes(slice.minutes));
}

} // namespace AnalysisFigures

} // namespace lumetra
