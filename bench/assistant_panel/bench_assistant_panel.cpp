// Timings of the assistant panel's text paths, as the application runs them:
//   QT_QPA_PLATFORM=offscreen build/release/bench/assistant_panel/bench_assistant_panel
//   (add --benchmark_repetitions=5 for min and median on a loaded machine)
// Keystroke: one key press into the composer's editor of a text of N characters, through the
//   draft, to the height report (texts of 2,001 characters and more skip the measuring).
// Measure: the same height by laying the whole text out, what the editor would pay without its
//   shortcut.
// Bubble: one chat bubble made for an assistant line of N characters, counted in user-perceived
//   characters and shortened when long.

#include "assistant/panel/AssistantDraft.h"
#include "assistant/panel/views/AssistantPromptEditor.h"
#include "assistant/panel/views/ChatBubble.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QString prose(qsizetype chars)
{
    QString text;
    while (text.size() < chars)
        text += u"Les élèves lisent le document puis répondent aux questions en binôme. "_s;
    text.truncate(chars);
    return text;
}

void Keystroke(benchmark::State &state)
{
    AssistantDraft draft;
    AssistantPromptEditor editor(draft);
    editor.resize(360, 26);
    editor.show();
    draft.replace(prose(state.range(0)), false);
    QApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QApplication::sendEvent(&editor, &press);
        benchmark::DoNotOptimize(draft.text().size());
    }
}
BENCHMARK(Keystroke)->Arg(100)->Arg(1500)->Arg(2001)->Arg(8000)->Unit(benchmark::kMicrosecond);

void Measure(benchmark::State &state)
{
    const QString text = prose(state.range(0));
    const QFontMetricsF metrics(QApplication::font());
    for (auto _ : state) {
        const QRectF box =
            metrics.boundingRect(QRectF(0, 0, 336, 100000), Qt::TextWordWrap | Qt::AlignLeft, text);
        benchmark::DoNotOptimize(box.height());
    }
}
BENCHMARK(Measure)->Arg(100)->Arg(1500)->Arg(2001)->Arg(8000)->Unit(benchmark::kMicrosecond);

void Bubble(benchmark::State &state)
{
    ChatEntry entry;
    entry.role = QString::fromUtf16(ChatEntry::assistant);
    entry.text = prose(state.range(0));
    for (auto _ : state) {
        ChatBubble bubble(entry);
        benchmark::DoNotOptimize(bubble.lengthToggle());
    }
}
BENCHMARK(Bubble)->Arg(1500)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
