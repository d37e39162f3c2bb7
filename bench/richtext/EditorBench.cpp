// Timings of the expanded Markdown editor, as the application runs it (the whole sheet, split
// layout). Run on an otherwise idle display:
//   QT_QPA_PLATFORM=offscreen build/release/bench/richtext/bench_markdown_editor
//   (add --benchmark_repetitions=5 for min and median on a loaded machine)
// CommitToField: the field at rest taking the committed draft.
// Open: the sheet on a long text to its settled layout.
// Keystroke: one key press into the text view, through the draft, to the repainted view.
// PreviewSync: the main-thread part of a preview refresh (what the caret waits for).
// PreviewTypeset: wall time from the refresh to the typeset page reporting its new height.

#include "richtext/views/ExpandableText.h"
#include "richtext/views/MarkdownEditorSheet.h"
#include "richtext/views/MarkdownPreview.h"
#include "richtext/views/MarkdownTextView.h"
#include "richtext/views/RichWebView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Prose in lines of about 70 characters, `formulas` inline formulas spread evenly; a negative
// count gives one single line of prose.
QString makeText(qsizetype chars, int formulas)
{
    if (formulas < 0) {
        QString line;
        while (line.size() < chars)
            line += u"Les élèves lisent le document puis répondent aux questions en binôme. "_s;
        return line;
    }
    const QString prose =
        u"Les élèves lisent le document puis répondent aux questions en binôme. "_s;
    QString text;
    text.reserve(chars + 64);
    const qsizetype every = formulas > 0 ? std::max<qsizetype>(1, chars / formulas) : chars + 1;
    qsizetype nextFormula = every / 2;
    int made = 0;
    while (text.size() < chars) {
        if (made < formulas && text.size() >= nextFormula) {
            text += u"Soit $\\frac{a_{%1}}{b^{2}} + \\sqrt{x}$ ici. "_s.arg(made);
            ++made;
            nextFormula += every;
        }
        text += prose;
        if (text.size() % 5 == 0)
            text += u"\n\n"_s;
        else
            text += u'\n';
    }
    return text;
}

struct Sheet
{
    explicit Sheet(const QString &initial)
        : value(initial)
        , sheet(u"Consigne"_s, {[this] { return value; }, [this](const QString &v) { value = v; }})
    {
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        sheet.textView()->setFocus();
    }
    QString value;
    MarkdownEditorSheet sheet;
};

void BM_Keystroke(benchmark::State &state)
{
    QSettings().setValue(u"markdownEditorLayout"_s, u"split"_s);
    Sheet s(makeText(state.range(0), int(state.range(1))));
    MarkdownTextView *view = s.sheet.textView();
    view->moveCursor(QTextCursor::Start);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QApplication::sendEvent(view, &press);
        view->viewport()->repaint();
    }
    state.SetLabel(QString::number(view->document()->characterCount()).toStdString() + " chars");
}
BENCHMARK(BM_Keystroke)
    ->Args({50'000, 0})
    ->Args({50'000, 200})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 10'000})
    ->Args({1'000'000, -1})
    ->Unit(benchmark::kMillisecond);

void BM_PreviewSync(benchmark::State &state)
{
    MarkdownPreview preview;
    preview.resize(480, 600);
    preview.show();
    const QString a = makeText(state.range(0), int(state.range(1)));
    const QString b = a + u"\n\nFin."_s;
    bool flip = false;
    for (auto _ : state) {
        preview.setContent(flip ? a : b, MarkdownEditorSheet::previewFontSize, u"…"_s);
        flip = !flip;
        state.PauseTiming();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewSync)
    ->Args({50'000, 0})
    ->Args({50'000, 200})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 10'000})
    ->Unit(benchmark::kMillisecond);

// Alternates between two texts of different heights so that every refresh reports a height.
void BM_PreviewTypeset(benchmark::State &state)
{
    MarkdownPreview preview;
    preview.resize(480, 600);
    preview.show();
    const QString a = makeText(state.range(0), int(state.range(1)));
    QString b = a;
    for (int i = 0; i < 10; ++i)
        b += u"\n\n$$\\sum_{i=1}^{n} i^{2}$$"_s;
    preview.setContent(a, MarkdownEditorSheet::previewFontSize, u"…"_s);
    auto waitHeight = [&](int timeoutMs) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QMetaObject::Connection c;
        if (RichWebView *web = preview.findChild<RichWebView *>())
            c = QObject::connect(web, &RichWebView::contentHeightChanged, &loop, &QEventLoop::quit);
        timeout.start(timeoutMs);
        loop.exec();
        QObject::disconnect(c);
        return timeout.isActive();
    };
    waitHeight(30'000);
    bool flip = false;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        preview.setContent(flip ? a : b, MarkdownEditorSheet::previewFontSize, u"…"_s);
        flip = !flip;
        if (!waitHeight(30'000)) {
            state.SkipWithError("no height reported within 30 s");
            break;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_PreviewTypeset)
    ->Args({50'000, 200})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Opening the sheet on a long text, to its first settled layout; the third argument picks the
// write layout (no preview).
void BM_Open(benchmark::State &state)
{
    QSettings().setValue(u"markdownEditorLayout"_s, state.range(2) ? u"write"_s : u"split"_s);
    const QString text = makeText(state.range(0), int(state.range(1)));
    for (auto _ : state) {
        Sheet s(text);
    }
}
BENCHMARK(BM_Open)
    ->Args({1'000'000, 0, 0})
    ->Args({1'000'000, 0, 1})
    ->Args({1'000'000, 10'000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The sheet's write to the field it edits: the field at rest redraws its own preview.
void BM_CommitToField(benchmark::State &state)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new ExpandableText(u"Consigne"_s);
    column->addWidget(field);
    window.resize(360, 400);
    window.show();
    const QString a = makeText(state.range(0), int(state.range(1)));
    const QString b = a + u"\n\nFin."_s;
    bool flip = false;
    for (auto _ : state) {
        field->edit(flip ? a : b);
        flip = !flip;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_CommitToField)
    ->Args({50'000, 0})
    ->Args({1'000'000, 0})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"LumetraBench"_s);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
