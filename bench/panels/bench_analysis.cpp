// The analysis figures of a 6,000-activity scenario, and the analysis page redrawn after one
// edit. The repaints need a display: xvfb-run -a -s "-screen 0 1600x1400x24" env
// QT_QPA_PLATFORM=xcb build/release/bench/panels/bench_analysis
#include "editor/OpenDocument.h"
#include "editor/ScenarioBinding.h"
#include "editor/ScenarioRules.h"
#include "model/Pedagogy.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioEdits.h"
#include "panels/LearningStatistics.h"
#include "panels/PanelFigures.h"
#include "panels/views/LearningAnalysis.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <benchmark/benchmark.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Lets the window be mapped and exposed, so that repaint() really paints on a display.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

Scenario largeScenario(int moments, int perMoment)
{
    const Pedagogy::Lists &lists = Pedagogy::french();
    JSONArray sessions;
    int n = 0;
    for (int m = 0; m < moments; ++m) {
        JSONArray activities;
        for (int a = 0; a < perMoment; ++a, ++n) {
            const auto pick = [n](const QList<Choice> &list) { return list[n % list.size()].id; };
            activities.append(JSONObject{{u"id"_s, u"A%1"_s.arg(n)},
                                         {u"duration"_s, 5 + n % 40},
                                         {u"type"_s, pick(lists.type)},
                                         {u"locationMode"_s, pick(lists.locationMode)},
                                         {u"teachingMode"_s, pick(lists.teachingMode)},
                                         {u"syncMode"_s, pick(lists.syncMode)},
                                         {u"evaluationMode"_s, pick(lists.evaluationMode)},
                                         {u"groupMode"_s, pick(lists.groupMode)}});
        }
        sessions.append(JSONObject{{u"id"_s, u"M%1"_s.arg(m)}, {u"activities"_s, activities}});
    }
    return Scenario(JSONObject{{u"meta"_s, JSONObject{}}, {u"sessions"_s, sessions}});
}

// Everything the page computes at a drawing: activities, total, seven distributions and
// every legend percentage.
void SlicesAndPercentages(benchmark::State &state)
{
    const Scenario scenario = largeScenario(60, 100);
    const Pedagogy::Lists &lists = Pedagogy::french();
    for (auto _ : state) {
        const QList<Activity> activities = AnalysisFigures::activities(scenario);
        double total = AnalysisFigures::total(activities);
        qint64 percents = 0;
        for (const auto &[key, choices] : {std::pair{u"type"_s, &lists.type},
                                           {u"locationMode"_s, &lists.locationMode},
                                           {u"teachingMode"_s, &lists.teachingMode},
                                           {u"syncMode"_s, &lists.syncMode},
                                           {u"evaluationMode"_s, &lists.evaluationMode},
                                           {u"groupMode"_s, &lists.groupMode}}) {
            const QList<LearningSlice> slices =
                LearningStatistics::slices(activities, key, *choices);
            const double sum = AnalysisFigures::sum(slices);
            for (const LearningSlice &slice : slices)
                percents += AnalysisFigures::percentage(slice.minutes, sum);
        }
        for (const LearningSlice &slice : LearningStatistics::aias(activities))
            percents += AnalysisFigures::percentage(slice.minutes, total);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(percents);
    }
}
BENCHMARK(SlicesAndPercentages)->Unit(benchmark::kMillisecond)->Repetitions(15);

// One duration edit through the binding, the page refreshed by its signal and painted.
void RedrawAfterOneEdit(benchmark::State &state)
{
    OpenDocument document(ScenarioDocument(largeScenario(60, 100), true, false), QString());
    ScenarioBinding binding(&document, &ScenarioRules::undoMerge, &ScenarioRules::sameContent);
    LearningAnalysis page(binding);
    page.resize(1000, 1400);
    page.show();
    settle();
    int minutes = 10;
    for (auto _ : state) {
        minutes = minutes == 10 ? 11 : 10;
        binding.apply(
            [&](const Scenario &s) { return ScenarioEdits::setDuration(s, u"A42"_s, minutes); });
        // The page's own repaint; it paints only on a display (xcb under Xvfb).
        page.update();
        page.repaint();
    }
}
BENCHMARK(RedrawAfterOneEdit)->Unit(benchmark::kMillisecond)->Repetitions(15);

// The parts of the redraw: 0 the edit through the binding, 1 the figures and legends, 2 a
// full render, 3 the window's repaint (paints only on a real display).
void RedrawParts(benchmark::State &state)
{
    OpenDocument document(ScenarioDocument(largeScenario(60, 100), true, false), QString());
    ScenarioBinding binding(&document, &ScenarioRules::undoMerge, &ScenarioRules::sameContent);
    LearningAnalysis page(binding);
    page.resize(1000, 1400);
    page.show();
    settle();
    QPixmap target(page.size());
    int minutes = 10;
    const Scenario scenario = binding.scenario();
    for (auto _ : state) {
        minutes = minutes == 10 ? 11 : 10;
        switch (state.range(0)) {
        case 0:
            binding.apply([&](const Scenario &s) {
                return ScenarioEdits::setDuration(s, u"A42"_s, minutes);
            });
            break;
        case 1:
            page.display(scenario);
            break;
        case 2:
            page.render(&target);
            break;
        case 3:
            // On a real display (xcb under Xvfb) the window's own repaint, shadows cached.
            page.update();
            page.repaint();
            break;
        }
    }
}
BENCHMARK(RedrawParts)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
