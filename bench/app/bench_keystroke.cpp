// Keystrokes in an open editor window on a teacher's realistic scenario (teacher-year: Markdown
// descriptions with formulas, notes, competencies), 2,000 and 10,000 activities: real key events
// on the focused field of the real window, in a moment and an activity title on the board
// (columns), an activity title cell and the scenario title in the grid. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_keystroke [--benchmark_filter=/2000]
// Each key is timed to handled, to drawn (the window's paint) and to idle (nothing left for
// 50 ms), with the main thread's processor time until idle; the counters are medians over the
// keys (a letter, then Backspace, so the title keeps its length). real_time is the mean to drawn.
// The window is timed once settled (the board built, the process idle): settled 1.
// pane_shown times the analysis or the chronology pane from being chosen in the sidebar to
// drawn, after an edit made on the board; first_ms is its very first showing in the window.
#include "KeyTiming.h"
#include "Settle.h"
#include "TeacherYear.h"
#include "board/views/ActivityCard.h"
#include "board/views/GridCells.h"
#include "board/views/GridRows.h"
#include "board/views/MomentCard.h"
#include "board/views/ScenarioBoard.h"
#include "board/views/ScenarioGrid.h"
#include "editor/DocumentController.h"
#include "editor/EditorNavigation.h"
#include "editor/OpenDocument.h"
#include "editor/ScenarioRules.h"
#include "richtext/views/KaTeXTypesetter.h"
#include "shell/EditorWindow.h"
#include "style/GrowingTextEdit.h"
#include "style/LazyTextField.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

enum class Field { BoardMoment, BoardActivity, GridActivity, GridScenario };

// One window per size and layout, made on first use and kept for every case and repetition:
// the cases time keystrokes, not the build, and each checks again that the window is settled.
struct Open
{
    test::TestServices services;
    DocumentController controller;
    QTemporaryDir folder;
    EditorWindow *window = nullptr;
};

std::map<std::pair<int, QString>, std::unique_ptr<Open>> windows;

Open &open(int activities, const QString &layout)
{
    std::unique_ptr<Open> &made = windows[{activities, layout}];
    if (made)
        return *made;
    made = std::make_unique<Open>();
    // The application's typesetter: the teacher's formulas are typeset, not left as written.
    made->services.formulas.setTypesetter(std::make_unique<KaTeXTypesetter>());
    // A copy of its own: the window saves its edits to the file it opened.
    const QString path = made->folder.filePath(u"scénario.json"_s);
    QFile::copy(bench::teacherYearScenario(activities, layout), path);
    OpenDocument *document = made->controller.open(path);
    EditorContext context;
    context.controller = &made->controller;
    context.merge = &ScenarioRules::undoMerge;
    context.sameContent = &ScenarioRules::sameContent;
    made->window = new EditorWindow(document, context, made->services.services, {});
    made->window->resize(1600, 1000);
    made->window->show();
    made->window->state().binding().undoStack()->setUndoLimit(50);
    return *made;
}

ScenarioBoard *boardOf(EditorWindow *window)
{
    return window->pane(StudioPane::Board)->widget()->findChild<ScenarioBoard *>();
}

bool settle(benchmark::State &state, const ScenarioBoard *board)
{
    const bench::Settled settled = bench::settle([board] { return board->building(); });
    state.counters["settled"] = settled.settled ? 1 : 0;
    state.counters["settle_s"] = settled.seconds;
    if (!settled.settled)
        state.SkipWithError("the window did not settle");
    return settled.settled;
}

// The focused text field of the case, in a moment and an activity in the middle of the
// scenario, so lookups walk half the lists.
QWidget *focusField(EditorWindow *window, Field field)
{
    ScenarioBoard *board = boardOf(window);
    const Scenario &scenario = window->state().binding().scenario();
    const Moment moment = *scenario.moment(scenario.moments().size() / 2);
    const qsizetype activity = moment.activities().size() / 2;
    LazyTextField *lazy = nullptr;
    switch (field) {
    case Field::BoardMoment:
    case Field::BoardActivity: {
        board->reveal(moment.id());
        bench::settle([board] { return board->building(); }, 10);
        MomentCard *card = board->momentCard(moment.id());
        lazy = field == Field::BoardMoment ? card->titleField()
                                           : card->buildActivity(activity)->titleField();
        break;
    }
    case Field::GridActivity: {
        board->reveal(moment.id());
        bench::settle([board] { return board->building(); }, 10);
        lazy = board->grid()->block(moment.id())->buildRow(activity)->titleCell()->field();
        break;
    }
    case Field::GridScenario: {
        auto *title = window->findChild<QLineEdit *>(u"scenarioTitle"_s);
        title->setFocus();
        title->end(false);
        return title;
    }
    }
    lazy->activate();
    QApplication::processEvents();
    QWidget *editor = lazy->editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End);
    return editor;
}

void keystroke(benchmark::State &state, Field field)
{
    const bool grid = field == Field::GridActivity || field == Field::GridScenario;
    Open &opened = open(int(state.range(0)), grid ? u"grid"_s : u"columns"_s);
    EditorWindow *window = opened.window;
    if (!settle(state, boardOf(window)))
        return;
    QWidget *target = focusField(window, field);
    bench::settle([] { return false; }, 10);
    std::vector<double> handled, drawn, idle, cpu;
    qint64 typed = 0;
    for (auto _ : state) {
        const bool letter = typed++ % 2 == 0;
        const bench::KeyTime time = letter ? bench::typeKey(window, target, Qt::Key_A, 'a')
                                           : bench::typeKey(window, target, Qt::Key_Backspace);
        state.SetIterationTime(time.drawnMs / 1e3);
        handled.push_back(time.handledMs);
        drawn.push_back(time.drawnMs);
        idle.push_back(time.idleMs);
        cpu.push_back(time.cpuMs);
    }
    state.counters["handled_ms"] = bench::median(handled);
    state.counters["drawn_ms"] = bench::median(drawn);
    state.counters["idle_ms"] = bench::median(idle);
    state.counters["cpu_ms"] = bench::median(cpu);
}

void paneShown(benchmark::State &state, StudioPane pane)
{
    Open &opened = open(int(state.range(0)), u"columns"_s);
    EditorWindow *window = opened.window;
    ScenarioBoard *board = boardOf(window);
    EditorNavigation &navigation = window->state().navigation();
    navigation.setPane(StudioPane::Board);
    if (!settle(state, board))
        return;
    ScenarioBinding &binding = window->state().binding();
    const QString momentId = binding.scenario().moments().at(0).id();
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

void keys(benchmark::internal::Benchmark *b)
{
    b->Arg(2000)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(qEnvironmentVariableIntValue("BENCH_KEYS") > 0
                         ? qEnvironmentVariableIntValue("BENCH_KEYS")
                         : 30);
}

} // namespace

BENCHMARK_CAPTURE(keystroke, board_moment_title, Field::BoardMoment)->Apply(keys);
BENCHMARK_CAPTURE(keystroke, board_activity_title, Field::BoardActivity)->Apply(keys);
BENCHMARK_CAPTURE(keystroke, grid_activity_title, Field::GridActivity)->Apply(keys);
BENCHMARK_CAPTURE(keystroke, grid_scenario_title, Field::GridScenario)->Apply(keys);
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
    // The caret's blinking is not the keystroke's work.
    QApplication::setCursorFlashTime(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[key, opened] : windows) {
        opened->window->closeForController();
        delete opened->window;
    }
    windows.clear();
    return 0;
}
