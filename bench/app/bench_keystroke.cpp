// One keystroke in a moment title, an activity title and the scenario title of an open editor
// window, with 500 and 2,000 activities, from the edit to the views updated. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_keystroke [--benchmark_repetitions=9]
// "state" is the edit through the binding with every typed signal handled (sidebar row and
// header refreshed); "drawn" adds the event loop turn that paints what changed. Keystrokes are
// timed once the window has settled (the board built, the process idle); the counters give the
// precondition: settled 1, and the seconds it took. pane_shown times the analysis or the
// chronology pane from being chosen in the sidebar to drawn, after an edit made on the board
// (hidden, the pane caught up then); first_ms is its very first showing in the window.
#include "Settle.h"
#include "board/views/ScenarioBoard.h"
#include "editor/DocumentController.h"
#include "editor/EditorNavigation.h"
#include "editor/ScenarioRules.h"
#include "shell/EditorWindow.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

Scenario make(int activities)
{
    constexpr int perMoment = 20;
    const QStringList types{u"read"_s,    u"investigate"_s, u"practice"_s, u"produce"_s,
                            u"discuss"_s, u"collaborate"_s, u"undefined"_s};
    Scenario scenario = ScenarioEdits::setName(Scenario::blank(), u"Scénario"_s);
    QList<Moment> moments;
    for (int made = 0; made < activities;) {
        Moment moment = Moment::blank(u"Moment %1"_s.arg(moments.size() + 1));
        QList<Activity> list;
        for (int i = 0; i < perMoment && made < activities; ++i, ++made) {
            Activity activity = Activity::blank();
            activity.fields.insert(u"title"_s, u"Activité %1"_s.arg(made + 1));
            activity.fields.insert(u"type"_s, types[made % types.size()]);
            activity.fields.insert(u"duration"_s, 5 + made % 4 * 5);
            list.append(activity);
        }
        moment.setActivities(list);
        moments.append(moment);
    }
    scenario.setMoments(moments);
    return scenario;
}

enum class Field { Moment, Activity, Scenario };

// One window per size, made on first use and kept for every case and repetition: the cases
// time keystrokes, not the build, and each checks again that the window is settled.
struct Open
{
    test::TestServices services;
    DocumentController controller;
    Scenario scenario;
    EditorWindow *window = nullptr;
};

std::map<int, std::unique_ptr<Open>> windows;

Open &open(int activities)
{
    std::unique_ptr<Open> &made = windows[activities];
    if (made)
        return *made;
    made = std::make_unique<Open>();
    made->scenario = make(activities);
    OpenDocument *document =
        made->controller.openUntitled(ScenarioDocument(made->scenario, true, false));
    EditorContext context;
    context.controller = &made->controller;
    context.merge = &ScenarioRules::undoMerge;
    context.sameContent = &ScenarioRules::sameContent;
    made->window = new EditorWindow(document, context, made->services.services, {});
    made->window->show();
    made->window->state().binding().undoStack()->setUndoLimit(50);
    return *made;
}

void keystroke(benchmark::State &state, Field field, bool drawn)
{
    Open &opened = open(int(state.range(0)));
    EditorWindow *window = opened.window;
    const Scenario &scenario = opened.scenario;
    const auto *board = window->pane(StudioPane::Board)->widget()->findChild<ScenarioBoard *>();
    const bench::Settled settled = bench::settle([board] { return board->building(); });
    state.counters["settled"] = settled.settled ? 1 : 0;
    state.counters["settle_s"] = settled.seconds;
    if (!settled.settled) {
        state.SkipWithError("the window did not settle");
        return;
    }
    ScenarioBinding &binding = window->state().binding();

    // A moment and an activity in the middle of the scenario, so lookups walk half the lists.
    const Moment moment = *scenario.moment(scenario.moments().size() / 2);
    const QString momentId = moment.id();
    const QString activityId = moment.activities().at(moment.activities().size() / 2).id();
    qint64 typed = 0;
    for (auto _ : state) {
        const QString text = u"Titre %1"_s.arg(typed++ % 1000);
        binding.apply([&](const Scenario &current) {
            switch (field) {
            case Field::Moment:
                return ScenarioEdits::setMomentField(current, momentId, u"title"_s, text);
            case Field::Activity:
                return ScenarioEdits::setActivityField(current, activityId, u"title"_s, text);
            case Field::Scenario:
                break;
            }
            return ScenarioEdits::setName(current, text);
        });
        if (drawn)
            QApplication::processEvents();
    }
}

void paneShown(benchmark::State &state, StudioPane pane)
{
    Open &opened = open(int(state.range(0)));
    EditorWindow *window = opened.window;
    const auto *board = window->pane(StudioPane::Board)->widget()->findChild<ScenarioBoard *>();
    EditorNavigation &navigation = window->state().navigation();
    navigation.setPane(StudioPane::Board);
    const bench::Settled settled = bench::settle([board] { return board->building(); });
    state.counters["settled"] = settled.settled ? 1 : 0;
    if (!settled.settled) {
        state.SkipWithError("the window did not settle");
        return;
    }
    ScenarioBinding &binding = window->state().binding();
    const QString momentId = opened.scenario.moments().at(0).id();
    qint64 typed = 0;
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        navigation.setPane(StudioPane::Board);
        binding.apply([&](const Scenario &current) {
            return ScenarioEdits::setMomentField(current, momentId, u"title"_s,
                                                 u"Titre %1"_s.arg(typed++));
        });
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer shown;
        shown.start();
        navigation.setPane(pane);
        QApplication::processEvents();
        if (std::exchange(first, false))
            state.counters["first_ms"] = double(shown.nsecsElapsed()) / 1e6;
    }
}

void args(benchmark::internal::Benchmark *b)
{
    b->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
}

} // namespace

BENCHMARK_CAPTURE(keystroke, moment_title_state, Field::Moment, false)->Apply(args);
BENCHMARK_CAPTURE(keystroke, moment_title_drawn, Field::Moment, true)->Apply(args);
BENCHMARK_CAPTURE(keystroke, activity_title_state, Field::Activity, false)->Apply(args);
BENCHMARK_CAPTURE(keystroke, activity_title_drawn, Field::Activity, true)->Apply(args);
BENCHMARK_CAPTURE(keystroke, scenario_title_state, Field::Scenario, false)->Apply(args);
BENCHMARK_CAPTURE(keystroke, scenario_title_drawn, Field::Scenario, true)->Apply(args);
BENCHMARK_CAPTURE(paneShown, analysis, StudioPane::Analysis)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(paneShown, chronology, StudioPane::Chronology)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[activities, opened] : windows) {
        opened->window->closeForController();
        delete opened->window;
    }
    windows.clear();
    return 0;
}
