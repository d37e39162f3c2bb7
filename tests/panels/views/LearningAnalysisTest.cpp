/*
 * Checks the figures, charts and layout of the learning analysis page. The page tests build it on
 * a bound scenario and read its texts back; edits go through the binding's apply, and the page
 * must show the new figures right after. Charts are found by their French title, so the language
 * scope is opened before the page is built. The segment bar is also tested alone, with slices set
 * by hand.
 */
#include "panels/views/LearningAnalysis.h"

#include "model/L10n.h"
#include "model/ScenarioEdits.h"
#include "panels/views/PanelWidgets.h"
#include "support/panels/views/BoundScenario.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Finds a card by its translated title and gives null when none matches. Callers repeat the lookup
// after an edit instead of keeping the pointer.
ChartCard *chart(const LearningAnalysis &page, const QString &title)
{
    for (ChartCard *card : page.charts()) {
        if (card->title() == title)
            return card;
    }
    return nullptr;
}

} // namespace

TEST(LearningAnalysis, EmptyScenarioShowsOnlyTheTotalAndTheEmptyState)
{
    L10n::Scope french(u"fr"_s);
    BoundScenario bound(scenarioOf(R"({"meta":{},"sessions":[{"id":"m","activities":[]}]})"));
    LearningAnalysis page(bound.binding);
    EXPECT_EQ(page.totalText(), u"0 min"_s);
    // A moment without activities does not count as content.
    EXPECT_TRUE(page.emptyShown());
    EXPECT_FALSE(page.warningShown());
}

TEST(LearningAnalysis, FiguresFollowTheScenarioAndItsEdits)
{
    L10n::Scope french(u"fr"_s);
    BoundScenario bound(scenarioOf(R"({"meta":{},"sessions":[{"id":"m","activities":[
        {"id":"a","duration":45,"teachingMode":"directed","locationMode":"nowhere"},
        {"id":"b","duration":30,"teachingMode":"directed","locationMode":"nowhere"},
        {"id":"c","duration":15,"teachingMode":"directed","locationMode":"nowhere"}]}]})"));
    LearningAnalysis page(bound.binding);
    page.resize(900, 1200);
    // 45 + 30 + 15 = 90 minutes, all directed, so a single legend row holds 100 %.
    EXPECT_EQ(page.totalText(), u"90 min"_s);
    EXPECT_FALSE(page.emptyShown());
    EXPECT_FALSE(page.warningShown());
    ASSERT_TRUE(chart(page, u"Enseignement"_s));
    EXPECT_EQ(chart(page, u"Enseignement"_s)->legendTexts(), QStringList{u"100\u00A0%"_s});
    EXPECT_EQ(chart(page, u"Enseignement"_s)->chart()->accessibleName(),
              u"Enseignement\u00A0: Dirigé, 100\u00A0%"_s);
    // Every value outside the list: the card stays, without legend rows.
    EXPECT_TRUE(chart(page, u"Modalité"_s)->legendTexts().isEmpty());
    // Missing AIAS counts as undecided.
    EXPECT_EQ(page.aiasBar()->legendTexts(), QStringList{u"À définir 100 %"_s});

    ASSERT_TRUE(bound.binding.apply([](const Scenario &s) {
        return ScenarioEdits::setActivityField(s, u"c"_s, u"teachingMode"_s, u"undefined"_s);
    }));
    // Read without processing events, so the page must have updated by the time apply returns. The
    // 15 undefined minutes of 90 round to 17 %, the other 75 to 83 %.
    EXPECT_TRUE(page.warningShown());
    EXPECT_EQ(chart(page, u"Enseignement"_s)->legendTexts(),
              (QStringList{u"17\u00A0%"_s, u"83\u00A0%"_s}));
    // Only minutes change: the same rows show the new shares.
    QCoreApplication::processEvents();
    ASSERT_TRUE(bound.binding.apply(
        [](const Scenario &s) { return ScenarioEdits::setDuration(s, u"c"_s, 75); }));
    // Activity c now has 75 minutes against 45 + 30 = 75 directed ones: half each of 150.
    EXPECT_EQ(chart(page, u"Enseignement"_s)->legendTexts(),
              (QStringList{u"50\u00A0%"_s, u"50\u00A0%"_s}));
    EXPECT_EQ(page.totalText(), u"150 min"_s);
}

TEST(LearningAnalysis, ChartColumnsFollowThePaneWidth)
{
    BoundScenario bound(scenarioOf(sampleScenario()));
    LearningAnalysis page(bound.binding);
    page.show();
    // One width for each column count; the exact limits between them are left open.
    const std::pair<int, int> cases[] = {{400, 1}, {600, 2}, {1000, 3}};
    for (const auto &[width, columns] : cases) {
        page.resize(width, 1400);
        // Lets pending layout work run before the columns are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(page.chartColumns(), columns) << width;
    }
}

TEST(LearningAnalysis, SegmentsAreFoundUnderThePointer)
{
    SegmentBar bar;
    // The gap of 2 is taken off first, which leaves 200 to share: 200 × 30 / 40 = 150 for the
    // first slice and 50 for the second. The slices cover 0 to 150 and 152 to 202.
    bar.resize(202, SegmentBar::barHeight);
    bar.setSlices({{u"a"_s, u"A"_s, 30, Qt::red}, {u"b"_s, u"B"_s, 10, Qt::blue}});
    EXPECT_EQ(bar.segmentAt(10), 0);
    EXPECT_EQ(bar.segmentAt(151), -1); // the 2-point gap
    EXPECT_EQ(bar.segmentAt(160), 1);
}

TEST(LearningAnalysis, Screens)
{
    // Runs just when pictures are asked for; the skip leaves the test before any widget is built.
    if (!lumetra::test::shotsWanted())
        GTEST_SKIP() << "set LUMETRA_SHOTS to keep pictures";
    L10n::Scope french(u"fr"_s);
    BoundScenario bound(scenarioOf(sampleScenario()));
    shoot(u"analysis"_s, [&] {
        auto page = std::make_unique<LearningAnalysis>(bound.binding);
        page->resize(1000, 1300);
        return page;
    });
}
