// A 200 KB line of markup against a plain 200 KB line, in each renderer: the parse is one pass,
// so the markup line should cost a small multiple of the plain one.
#include "richtext/NativeMarkdownCache.h"
#include "richtext/RichText.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Counted in QString characters, since repeated() compares it with size(): 204,800 characters,
// which take 409,600 bytes in UTF-16.
constexpr qsizetype lineBytes = 200 * 1024;

// Appends whole copies until the target is reached, so a construct is never cut in the middle. The
// four characters of codeLine()'s piece fit exactly 51,200 times; other pieces may overshoot by
// less than one copy. The piece must not be empty, or the loop would not end.
QString repeated(const QString &piece)
{
    QString line;
    // The extra piece covers the overshoot, so the line grows without a reallocation.
    line.reserve(lineBytes + piece.size());
    while (line.size() < lineBytes)
        line += piece;
    return line;
}

const QString &plainLine()
{
    static const QString line = repeated(u"Lire le texte puis répondre aux questions. "_s);
    return line;
}

// Every inline construct, one after the other.
const QString &markupLine()
{
    static const QString line =
        repeated(u"**gras** *italique* `code` [lien](https://exemple.fr) $x^2$ texte "_s);
    return line;
}

// The densest of the three lines: a new code span opens every four characters.
const QString &codeLine()
{
    static const QString line = repeated(u"`c` "_s);
    return line;
}

// The machine is shared: the least time of the repetitions is the one least disturbed.
double minimum(const std::vector<double> &values)
{
    // Needs at least one value. Google Benchmark computes the statistic over repetitions, so "min"
    // shows only when a run is repeated.
    return *std::min_element(values.begin(), values.end());
}

template <typename F> void run(benchmark::State &state, const QString &line, F render)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(render(line));
    // Two bytes for each UTF-16 character, so the rate is not one of UTF-8 bytes.
    state.SetBytesProcessed(state.iterations() * line.size() * 2);
}

// Registers five renderers for each of three lines, fifteen benchmarks named "renderer/line". The
// names are built at run time, which the BENCHMARK macro could not do.
void registerAll()
{
    const std::pair<const char *, const QString &(*)()> lines[] = {
        {"plain", plainLine}, {"markup", markupLine}, {"code", codeLine}};
    for (const auto &[name, line] : lines) {
        // Refers to a function's static line, which lives until exit. The lambdas below keep this
        // reference and run long after the loop has ended.
        const QString &text = line();
        benchmark::RegisterBenchmark((std::string("spans/") + name).c_str(),
                                     [&text](benchmark::State &s) {
                                         run(s, text,
                                             [](const QString &l) { return RichText::spans(l); });
                                     })
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", minimum);
        benchmark::RegisterBenchmark(
            (std::string("attributed/") + name).c_str(),
            [&text](benchmark::State &s) {
                run(s, text, [](const QString &l) { return RichText::attributed(l); });
            })
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", minimum);
        benchmark::RegisterBenchmark(
            (std::string("inlineHtml/") + name).c_str(),
            [&text](benchmark::State &s) {
                run(s, text, [](const QString &l) { return RichText::inlineHtml(l); });
            })
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", minimum);
        // The native preview's path past its cache: blocks, then styled lines.
        benchmark::RegisterBenchmark((std::string("native/") + name).c_str(),
                                     [&text](benchmark::State &s) {
                                         // The block parse is inside the timed call, so the figure
                                         // covers both parsing and styling.
                                         run(s, text, [](const QString &l) {
                                             return NativeMarkdownCache::render(
                                                 RichText::blocks(l));
                                         });
                                     })
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", minimum);
        benchmark::RegisterBenchmark((std::string("html/") + name).c_str(),
                                     [&text](benchmark::State &s) {
                                         run(s, text,
                                             [](const QString &l) { return RichText::html(l); });
                                     })
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", minimum);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before RunSpecifiedBenchmarks(), which runs only what is registered by then.
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
