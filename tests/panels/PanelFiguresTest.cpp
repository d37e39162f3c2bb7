/*
 * Checks the figures behind the panels: column widths, the designed time split into days, hours
 * and minutes, and the percentages, texts, ring sectors and bar segments of the analysis. Most
 * cases are tables of inputs and results placed at the limits where a rule changes. The analysis
 * figures take slices of minutes and divide by their total, or by one when the total is smaller.
 * Texts depend on both the interface language and the number locale, so these are set for the
 * length of a test.
 */
#include "panels/PanelFigures.h"

#include "editor/BoardFigures.h"
#include "model/L10n.h"
#include "support/LocaleScope.h"
#include "support/QtPrinting.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <numeric>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

Scenario scenario(const QByteArray &json) { return Scenario(JSONValue::parse(json).toObject()); }

// The label doubles as the id and the colour stays unset, since the figures tested here use only
// labels and minutes.
LearningSlice slice(const QString &label, double minutes) { return {label, label, minutes, {}}; }

} // namespace

TEST(ParametersLayout, ColumnsFollowTheWidth)
{
    struct Case
    {
        double available;
        double content;
        bool wide;
        double details;
    };
    // The content is the available width less 56, kept between 0 and 1240. It turns wide at 920,
    // so 976 is the first width here that does. The details then take 33 %, at most 360: 944 gives
    // 311.52. In the narrow layout they take the full content width.
    const Case cases[] = {
        {1000, 944, true, 311.52}, {975, 919, false, 919}, {976, 920, true, 303.6},
        {2000, 1240, true, 360},   {30, 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.available);
        const ParametersLayout layout = ParametersLayout::forWidth(c.available);
        EXPECT_DOUBLE_EQ(layout.contentWidth, c.content);
        EXPECT_EQ(layout.wide, c.wide);
        EXPECT_NEAR(layout.detailsWidth, c.details, 1e-9);
    }
}

TEST(DesignedTime, SplitsTheTotalOverTheDayLength)
{
    struct Case
    {
        double total;
        std::optional<JSONValue> dayHours;
        DesignedTime expected;
    };
    // With 7 hours, 500 minutes are one day of 420, then 1 hour and 20 minutes. A missing day
    // length gives the same result. Values below one hour are raised to one, so 150 minutes at 0.5
    // make 2 days and 30 minutes. Fractions of a minute are cut off, not rounded: 59.9 gives 59.
    const Case cases[] = {
        {500, JSONValue(7), {1, 1, 20}},
        {500, JSONValue(7.5), {1, 0, 20}},
        {0, JSONValue(7), {0, 0, 0}},
        {500, std::nullopt, {1, 1, 20}},
        // A day length that is no number is a one-hour day.
        {150, JSONValue(u"7"_s), {2, 0, 30}},
        {150, JSONValue(0.5), {2, 0, 30}},
        {59.9, JSONValue(7), {0, 0, 59}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        // A null pointer means that the key is absent, which is not the same as a value of the
        // wrong type: the first gives 7 hours, the second one hour.
        const JSONValue *dayHours = c.dayHours ? &*c.dayHours : nullptr;
        EXPECT_EQ(DesignedTime::split(c.total, dayHours), c.expected);
    }
}

TEST(DesignedTime, TextDurationCountsZeroAsOnTheBoard)
{
    // 10 for a missing duration, 0 for a text: the same as the board and the analysis.
    const Scenario s = scenario(R"({"meta":{"dayHours":1},"sessions":[{"id":"m","activities":[
        {"id":"a","duration":45},{"id":"b"},{"id":"c","duration":"30"}]}]})");
    // 45 + 10 + 0 = 55, which stays below the one-hour day and so gives neither a day nor an hour.
    EXPECT_EQ(DesignedTime::of(s), (DesignedTime{0, 0, 55}));
    EXPECT_DOUBLE_EQ(AnalysisFigures::total(AnalysisFigures::activities(s)), 55);
    L10n::Scope french(u"fr"_s);
    EXPECT_EQ((DesignedTime{1, 2, 3}).text(), u"1 j  2 h  3 min"_s);
}

TEST(AnalysisFigures, PercentagesRoundHalvesToEven)
{
    struct Case
    {
        double minutes;
        double total;
        qint64 percent;
    };
    // Exact halves go to the even neighbour: 12.5 to 12 and 2.5 to 2, but 37.5 to 38 and 3.5 to 4.
    // Ordinary rounding would turn the first two into 13 and 3.
    const Case cases[] = {
        {1, 3, 33},     {2, 3, 67},    {1, 8, 12}, // 12.5
        {3, 8, 38},                                // 37.5
        {5, 200, 2},                               // 2.5
        {7, 200, 4},                               // 3.5
        {0.5, 0.5, 50},                            // at least one minute divides
        {45, 90, 50},   {90, 90, 100}, {0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minutes / c.total);
        EXPECT_EQ(AnalysisFigures::percentage(c.minutes, c.total), c.percent);
    }
    const QList<LearningSlice> thirds = {slice(u"a"_s, 10), slice(u"b"_s, 10), slice(u"c"_s, 10)};
    qint64 sum = 0;
    for (const LearningSlice &s : thirds)
        sum += AnalysisFigures::percentage(s.minutes, AnalysisFigures::sum(thirds));
    // Each third is rounded on its own to 33, and the missing point is not handed to any slice.
    EXPECT_EQ(sum, 99);
}

TEST(AnalysisFigures, TextsUseTheirOwnSpaces)
{
    L10n::Scope french(u"fr"_s);
    // The scope above selects the words; this one selects the decimal comma and the digit
    // grouping.
    test::LocaleScope locale(L10n::frenchLocale());
    const QList<LearningSlice> slices = {slice(u"En ligne"_s, 12.5), slice(u"En classe"_s, 37.5)};
    // The chart texts use a no-break space before the percent sign and the colon, while the bar
    // texts below use a plain one. The two look alike on screen, so only the escapes show the
    // difference.
    EXPECT_EQ(AnalysisFigures::chartLegendPercent(12.5, 50), u"25\u00A0%"_s);
    EXPECT_EQ(AnalysisFigures::chartAccessibleName(u"Modalité"_s, slices),
              u"Modalité\u00A0: En ligne, 25\u00A0%, En classe, 75\u00A0%"_s);
    EXPECT_EQ(AnalysisFigures::barLegend(slices[0], 50), u"En ligne 25 %"_s);
    EXPECT_EQ(AnalysisFigures::barHelp(slices[0]), u"En ligne : 12,5 min"_s);
    EXPECT_EQ(formatMinutes(1500), u"1\u202F500"_s);
}

TEST(AnalysisFigures, ChartColumnsOfAtLeast250)
{
    // Columns of at least 250 stand 18 apart: two need 250 + 18 + 250 = 518, three need 786 and
    // four 1054. There is one column even at width 0.
    const std::pair<double, int> cases[] = {{0, 1},   {249, 1},  {517, 1}, {518, 2},
                                            {786, 3}, {1000, 3}, {1054, 4}};
    for (const auto &[width, columns] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(AnalysisFigures::chartColumns(width), columns);
    }
}

TEST(AnalysisFigures, SectorsFollowTheMinutesWithGaps)
{
    const double radius = 80;
    // The gap is 1.5 long on the circle; dividing by the radius gives radians, here converted to
    // about 1.07 degrees.
    const double gap = 1.5 / radius * 180 / 3.14159265358979323846;
    const QList<AnalysisFigures::Sector> sectors =
        AnalysisFigures::sectors({slice(u"a"_s, 30), slice(u"b"_s, 10)}, radius);
    ASSERT_EQ(sectors.size(), 2);
    // Each sector gives up half a gap at either end. 30 of 40 minutes would cover 270 degrees, so
    // the span is 270 less one gap and the next sector starts half a gap after 270.
    EXPECT_NEAR(sectors[0].start, gap / 2, 1e-9);
    EXPECT_NEAR(sectors[0].span, 270 - gap, 1e-9);
    EXPECT_NEAR(sectors[1].start, 270 + gap / 2, 1e-9);
    EXPECT_NEAR(sectors[1].span, 90 - gap, 1e-9);

    const QList<AnalysisFigures::Sector> ring =
        AnalysisFigures::sectors({slice(u"a"_s, 5)}, radius);
    ASSERT_EQ(ring.size(), 1);
    // A single slice has no neighbour to be parted from, so the ring closes fully and starts at 0.
    EXPECT_EQ(ring[0], (AnalysisFigures::Sector{0, 360}));
    EXPECT_TRUE(AnalysisFigures::sectors({}, radius).isEmpty());
}

TEST(AnalysisFigures, BarSegmentsKeepTwoPoints)
{
    struct Case
    {
        QList<double> minutes;
        double width;
        QList<double> expected;
    };
    // Gaps of 2 are taken off before the width is shared: 402 leaves 400, split 300 to 100. In the
    // row with tiny shares, 104 leaves 100. The large one gets 1000/1002 of it, about 99.8, and
    // the others would get 0.1 but are raised to 2.
    const Case cases[] = {
        {{30, 10}, 402, {300, 100}},
        {{1}, 100, {100}},
        // Under one minute in all: divided by one.
        {{0.25}, 100, {25}},
        // Tiny shares keep 2 points, so the row runs past the bar.
        {{1000, 1, 1}, 104, {99.8, 2, 2}},
        {{}, 100, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        QList<LearningSlice> slices;
        for (double m : c.minutes)
            slices.append(slice(u"x"_s, m));
        const QList<double> widths = AnalysisFigures::barSegments(slices, c.width);
        ASSERT_EQ(widths.size(), c.expected.size());
        for (qsizetype i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.expected[i], 0.01) << i;
    }
}

TEST(AnalysisFigures, UndefinedTeachingModeOnlyAsText)
{
    const auto undefinedIn = [](const QByteArray &activities) {
        return AnalysisFigures::teachingModeUndefined(AnalysisFigures::activities(
            scenario(R"({"sessions":[{"id":"m","activities":)" + activities + "}]}")));
    };
    // One activity with the text "undefined" is enough, whatever the others hold. A missing mode
    // or a number doesn't count as undefined.
    EXPECT_TRUE(undefinedIn(R"([{"id":"a","teachingMode":"directed"},
                                {"id":"b","teachingMode":"undefined"}])"));
    EXPECT_FALSE(undefinedIn(R"([{"id":"a"},{"id":"b","teachingMode":1}])"));
    EXPECT_FALSE(undefinedIn("[]"));
}
