// The board on a 500-activity scenario (moments of 20): one keystroke in an activity title to
// the repainted card, and one drag frame (pointer move, target, insertion line painted); one
// scroll frame of the columns at 2,000 activities; the same
// scenario in the grid layout: drawn from a cold board, and one keystroke in a cell to its
// repainted row.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/release/bench/board/bench_board
#include "board/views/ActivityCard.h"
#include "board/views/GridCells.h"
#include "board/views/GridRows.h"
#include "board/views/MomentCard.h"
#include "board/views/ScenarioBoard.h"
#include "board/views/ScenarioGrid.h"
#include "editor/EditorNavigation.h"
#include "editor/OpenDocument.h"
#include "editor/ScenarioBinding.h"
#include "editor/ScenarioRules.h"
#include "style/GrowingTextEdit.h"
#include "style/LazyTextField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

Scenario big(int momentCount)
{
    Scenario scenario = Scenario::blank();
    QList<Moment> moments;
    for (int m = 0; m < momentCount; ++m) {
        Moment moment = Moment::blank(u"Moment %1"_s.arg(m + 1));
        QList<Activity> activities;
        for (int a = 0; a < 20; ++a) {
            Activity activity = Activity::blank();
            activity.fields.insert(u"title"_s, u"Activité %1"_s.arg(m * 20 + a + 1));
            activity.fields.insert(u"instructions"_s, u"Lire le document, puis répondre."_s);
            activities.append(activity);
        }
        moment.setActivities(activities);
        moments.append(moment);
    }
    scenario.setMoments(moments);
    return scenario;
}

// Turns of the event loop until the cards that came on screen are built and painted. The cards
// built in a turn are painted in the next; left pending, that paint would fall into what is timed
// next, and a scroll with the window still dirty repaints the whole view instead of moving pixels.
void settle(const ScenarioBoard &board)
{
    for (;;) {
        QApplication::processEvents();
        if (board.building())
            continue;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        if (!board.building())
            return;
    }
}

struct Board
{
    OpenDocument document;
    ScenarioBinding binding{&document, &ScenarioRules::undoMerge, &ScenarioRules::sameContent};
    EditorNavigation navigation{StudioPane::Board};
    QScrollArea scroll;
    ScenarioBoard *board = nullptr;

    explicit Board(const QString &boardLayout = QString(), int moments = 25)
        : document(ScenarioDocument(big(moments), true, false), QString())
    {
        if (!boardLayout.isEmpty())
            navigation.setBoardLayout(boardLayout);
        scroll.setWidgetResizable(true);
        auto *content = new QWidget();
        auto *layout = new QVBoxLayout(content);
        board = new ScenarioBoard(binding, navigation, content);
        layout->addWidget(board);
        scroll.setWidget(content);
        scroll.resize(1500, 1000);
        scroll.show();
        settle(*board);
    }

    // The card of the moment at `index`, revealed and so built if it was a placeholder.
    MomentCard *moment(qsizetype index)
    {
        const QString id = binding.scenario().moments().at(index).id();
        board->reveal(id);
        return board->momentCard(id);
    }

    int rebuilds() const
    {
        int total = 0;
        for (MomentCard *moment : board->momentCards()) {
            total += moment->rebuilds();
            for (ActivityCard *activity : moment->activityCards())
                total += activity->rebuilds();
        }
        return total;
    }
};

void keystroke(benchmark::State &state)
{
    Board b;
    MomentCard *moment = b.moment(1);
    ActivityCard *card = moment->buildActivity(3);
    card->titleField()->activate();
    QWidget *editor = card->titleField()->editor();
    editor->setFocus();
    int rebuilt = 0, cardRebuilt = 0, momentRebuilt = 0;
    for (auto _ : state) {
        const int before = b.rebuilds();
        const int cardBefore = card->rebuilds();
        const int momentBefore = moment->rebuilds();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, u"x"_s);
        QApplication::sendEvent(editor, &release);
        card->repaint();
        rebuilt = b.rebuilds() - before;
        cardRebuilt = card->rebuilds() - cardBefore;
        momentRebuilt = moment->rebuilds() - momentBefore;
    }
    state.counters["cards_rebuilt"] = rebuilt;
    state.counters["activity_card"] = cardRebuilt;
    state.counters["its_moment_card"] = momentRebuilt;
}
BENCHMARK(keystroke)->Unit(benchmark::kMillisecond)->MinTime(2);

void dragFrame(benchmark::State &state)
{
    Board b;
    b.navigation.setBoardLayout(u"list"_s);
    QApplication::processEvents();
    QWidget *canvas = b.board->canvas();
    ActivityCard *source = b.moment(0)->buildActivity(0);
    auto send = [&](QEvent::Type type, QPointF at) {
        const QPointF global = canvas->mapToGlobal(at);
        QMouseEvent event(type, source->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(source, &event);
    };
    const QPointF start = QRectF(source->mapTo(canvas, QPoint()), source->size()).center();
    send(QEvent::MouseButtonPress, start);
    send(QEvent::MouseMove, start + QPointF(0, 10));
    qreal y = start.y();
    int frames = 0, targeted = 0;
    for (auto _ : state) {
        ++frames;
        y += 7;
        if (y > start.y() + 900)
            y = start.y();
        send(QEvent::MouseMove, QPointF(start.x(), y));
        QApplication::processEvents();
        targeted += b.board->motion().slot() ? 1 : 0;
    }
    state.counters["targeted_share"] = frames ? double(targeted) / frames : 0;
    state.counters["zones"] = double(b.board->motion().frames().size());
}
BENCHMARK(dragFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

// Scrolling the columns of a 2,000-activity board by a wheel step: one frame, from the scroll to
// the new columns built and painted. "slowest_ms" is the longest frame.
void columnsScrollFrame(benchmark::State &state)
{
    Board b(u"columns"_s, 100);
    auto *columns = b.board->findChild<QScrollArea *>(u"boardColumns"_s);
    QScrollBar *bar = columns->horizontalScrollBar();
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(bar->value() + 120 > bar->maximum() ? 0 : bar->value() + 120);
        settle(*b.board);
        slowest = std::max(slowest, double(frame.nsecsElapsed()) / 1e6);
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["cards"] = double(b.board->momentCards().size());
}
BENCHMARK(columnsScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(400);

// The board made and laid out for the first time, as when a window opens.
void firstLayout(benchmark::State &state)
{
    for (auto _ : state) {
        Board b;
        b.scroll.grab();
    }
}
BENCHMARK(firstLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

// The grid made, laid out and painted for the first time, as when a window opens on it.
void gridFirstDraw(benchmark::State &state)
{
    for (auto _ : state) {
        auto b = std::make_unique<Board>(u"grid"_s);
        b->scroll.grab();
        state.counters["rows"] = double(b->board->grid()->blocks().size() * 20);
        // Closing the window is not part of opening it.
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(gridFirstDraw)->Unit(benchmark::kMillisecond)->Iterations(5);

// Until the rows on screen are built, the placeholders of the others in place.
void gridAllRows(benchmark::State &state)
{
    for (auto _ : state) {
        auto b = std::make_unique<Board>(u"grid"_s);
        b->scroll.grab();
        while (b->board->grid()->rowsPending())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(gridAllRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void gridKeystroke(benchmark::State &state)
{
    Board b(u"grid"_s);
    b.scroll.grab();
    while (b.board->grid()->rowsPending())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    GridMomentBlock *block = b.board->grid()->blocks().at(1);
    GridActivityRow *row = block->buildRow(3);
    row->titleCell()->field()->activate();
    QApplication::processEvents();
    QWidget *editor = row->titleCell()->field()->editor();
    editor->setFocus();
    int rowRebuilt = 0, momentRebuilt = 0, othersRebuilt = 0;
    auto others = [&] {
        int total = 0;
        for (GridMomentBlock *m : b.board->grid()->blocks()) {
            total += m->momentRow()->rebuilds();
            for (GridActivityRow *r : m->activityRows())
                total += r == row ? 0 : r->rebuilds();
        }
        return total;
    };
    for (auto _ : state) {
        const int rowBefore = row->rebuilds();
        const int momentBefore = block->momentRow()->rebuilds();
        const int othersBefore = others();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, u"x"_s);
        QApplication::sendEvent(editor, &release);
        row->repaint();
        rowRebuilt = row->rebuilds() - rowBefore;
        momentRebuilt = block->momentRow()->rebuilds() - momentBefore;
        othersRebuilt = others() - othersBefore - momentRebuilt;
    }
    state.counters["row_rebuilt"] = rowRebuilt;
    state.counters["moment_row_rebuilt"] = momentRebuilt;
    state.counters["other_rows_rebuilt"] = othersRebuilt;
}
BENCHMARK(gridKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
