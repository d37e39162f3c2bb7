// Wheel steps on the board of an open editor window on a teacher's realistic scenario
// (teacher-year, 2,000 activities), in each layout and both directions: down the pane, then back
// up; in columns and grid also across, then back. Each frame is timed from the wheel event to the
// board built for what came into view and the window painted. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_scroll [--benchmark_filter=columns]
// real_time is the mean frame; p90_ms and slowest_ms the 90th percentile and the longest.
#include "Settle.h"
#include "TeacherYear.h"
#include "board/views/ScenarioBoard.h"
#include "editor/DocumentController.h"
#include "editor/ScenarioRules.h"
#include "richtext/views/KaTeXTypesetter.h"
#include "shell/EditorWindow.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

struct Open
{
    test::TestServices services;
    DocumentController controller;
    QTemporaryDir folder;
    EditorWindow *window = nullptr;

    explicit Open(const QString &layout)
    {
        // The application's typesetter: the teacher's formulas are typeset, not left as written.
        services.formulas.setTypesetter(std::make_unique<KaTeXTypesetter>());
        const QString path = folder.filePath(u"scénario.json"_s);
        QFile::copy(bench::teacherYearScenario(2000, layout), path);
        EditorContext context;
        context.controller = &controller;
        context.merge = &ScenarioRules::undoMerge;
        context.sameContent = &ScenarioRules::sameContent;
        window = new EditorWindow(controller.open(path), context, services.services, {});
        window->resize(1600, 1000);
        window->show();
    }
    ~Open()
    {
        window->closeForController();
        delete window;
    }
    ScenarioBoard *board() const
    {
        return window->pane(StudioPane::Board)->widget()->findChild<ScenarioBoard *>();
    }
};

// The event loop until the board has built what came into view and nothing is left to paint.
void drawn(const ScenarioBoard *board)
{
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (board->building())
            continue;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        if (!board->building())
            return;
    }
}

void wheel(QScrollArea *area, bool across, int steps)
{
    QWidget *viewport = area->viewport();
    const QPointF at = QRectF(viewport->rect()).center();
    const QPoint angle = across ? QPoint(-120 * steps, 0) : QPoint(0, -120 * steps);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

void scroll(benchmark::State &state, const QString &layout, bool across)
{
    Open opened(layout);
    ScenarioBoard *board = opened.board();
    const bench::Settled settled = bench::settle([board] { return board->building(); });
    state.counters["settled"] = settled.settled ? 1 : 0;
    if (!settled.settled) {
        state.SkipWithError("the window did not settle");
        return;
    }
    QScrollArea *area = nullptr;
    if (across) {
        area = board->findChild<QScrollArea *>(layout == u"grid"_s ? u"boardGrid"_s
                                                                   : u"boardColumns"_s);
    } else {
        for (QWidget *up = board->parentWidget(); up && !area; up = up->parentWidget())
            area = qobject_cast<QScrollArea *>(up);
    }
    QScrollBar *bar = across ? area->horizontalScrollBar() : area->verticalScrollBar();
    std::vector<double> frames;
    int direction = 1;
    int moved = 0;
    for (auto _ : state) {
        // Down (or across) to the end or 200 steps, then back, and again.
        if ((direction > 0 && (bar->value() >= bar->maximum() || moved >= 200)) ||
            (direction < 0 && bar->value() <= bar->minimum())) {
            direction = -direction;
            moved = 0;
        }
        ++moved;
        QElapsedTimer frame;
        frame.start();
        wheel(area, across, direction);
        drawn(board);
        const double ms = double(frame.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        frames.push_back(ms);
    }
    std::sort(frames.begin(), frames.end());
    state.counters["p90_ms"] = frames.empty() ? 0 : frames[frames.size() * 9 / 10];
    state.counters["slowest_ms"] = frames.empty() ? 0 : frames.back();
    state.counters["range_px"] = bar->maximum();
}

void frames(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(400);
}

} // namespace

BENCHMARK_CAPTURE(scroll, list_down_up, u"list"_s, false)->Apply(frames);
BENCHMARK_CAPTURE(scroll, columns_down_up, u"columns"_s, false)->Apply(frames);
BENCHMARK_CAPTURE(scroll, columns_across, u"columns"_s, true)->Apply(frames);
BENCHMARK_CAPTURE(scroll, grid_down_up, u"grid"_s, false)->Apply(frames);
BENCHMARK_CAPTURE(scroll, grid_across, u"grid"_s, true)->Apply(frames);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setCursorFlashTime(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
