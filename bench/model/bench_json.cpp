// Scenario file reading and writing. Without arguments: Google Benchmark micro-benchmarks.
//   bench_json generate FILE [activities]   writes a large scenario
//   bench_json read FILE                    parse + lenient decode, prints seconds and peak memory
//   bench_json parse FILE                   parse alone, best of 10 (memory reused: no page faults)
//   bench_json decode FILE                  lenient decode of a parsed tree, best of 10
//   bench_json write FILE                   writes the scenario back, prints seconds
#include "model/Scenario.h"
#include "model/ScenarioDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <thread>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Holds accented letters, which take several bytes in UTF-8, and newlines, which JSON must escape,
// so reading and writing go beyond plain ASCII copying. The seed makes each text different.
QString longMarkdown(int seed)
{
    return u"**Consigne %1** : lire le document / repérer les idées clés ;\n- comparer avec $x^2 + y^2 = r^2$\n- échanger en binôme « à voix haute » puis noter."_s
        .arg(seed);
}

// Fills moments of 20 activities and leaves the rest to the last one: 45 activities give 20, 20
// and 5, and 0 gives an empty sessions array. The ids are random, so two calls give different
// bytes.
JSONObject makeScenario(int activities)
{
    const QStringList types{u"acquisition"_s,   u"collaboration"_s, u"discussion"_s,
                            u"investigation"_s, u"practice"_s,      u"production"_s};
    JSONArray sessions;
    const int perMoment = 20;
    for (int m = 0; m * perMoment < activities; ++m) {
        JSONArray list;
        // The second condition cuts the last moment short once the requested number is reached.
        for (int a = 0; a < perMoment && m * perMoment + a < activities; ++a) {
            const int n = m * perMoment + a;
            list.append(JSONObject{
                {u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                {u"title"_s, u"Activité %1"_s.arg(n)},
                {u"type"_s, types[n % types.size()]},
                {u"duration"_s, double(5 + n % 40)},
                {u"groupMode"_s, u"group"_s},
                {u"description"_s, longMarkdown(n)},
            });
        }
        sessions.append(
            JSONObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                       {u"title"_s, u"Moment %1"_s.arg(m)},
                       {u"activities"_s, list}});
    }
    return JSONObject{{u"meta"_s, JSONObject{{u"name"_s, u"Grand scénario"_s}}},
                      {u"sessions"_s, sessions}};
}

// A file that cannot be opened gives empty bytes, the same as an empty file, and the callers hand
// them on to the parser.
QByteArray readFile(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// On Linux ru_maxrss is in kilobytes. It is a high-water mark that never falls, so a later call
// includes everything the process has held before.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Each iteration also destroys its copy, so the time covers both making and releasing it.
void BM_CopyScenario(benchmark::State &state)
{
    const Scenario scenario(makeScenario(2000));
    for (auto _ : state) {
        Scenario copy = scenario;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyScenario);

void BM_ParseDecode(benchmark::State &state)
{
    // Serialised once before the loop, so only parsing and decoding are timed.
    const QByteArray bytes = JSONValue(makeScenario(int(state.range(0)))).toJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(Scenario::decode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseDecode)->Arg(2000);

// One event of a model's answer stream: small texts are parsed by the thousand.
void BM_ParseStreamEvent(benchmark::State &state)
{
    // The two adjacent raw literals join into one JSON object, with no line break between them.
    const QByteArray event(
        R"({"type":"response.output_text.delta","item_id":"msg_01","output_index":0,)"
        R"("content_index":0,"delta":"Les élèves comparent leurs réponses"})");
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONValue::parse(event));
    state.SetBytesProcessed(state.iterations() * event.size());
}
BENCHMARK(BM_ParseStreamEvent);

// Measures building the bytes in memory; no file is involved.
void BM_Write(benchmark::State &state)
{
    const Scenario scenario(makeScenario(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScenarioDocument::data(scenario, std::nullopt, false));
}
BENCHMARK(BM_Write)->Arg(2000);

} // namespace

int main(int argc, char **argv)
{
    // The application runs other threads, which makes shared counts atomic; so does this.
    std::thread([] {}).join();
    QCoreApplication app(argc, argv);
    // The file commands are matched before Google Benchmark reads the arguments; without a second
    // argument they fall through to the micro-benchmarks.
    if (argc >= 3 && std::strcmp(argv[1], "generate") == 0) {
        // The default gives 3,000 moments of 20 activities.
        const int activities = argc >= 4 ? std::atoi(argv[3]) : 60000;
        QFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        // Compact, so that long texts fit the 20 MB document limit.
        out.write(JSONValue(makeScenario(activities)).toJson({.pretty = false}));
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "read") == 0) {
        // Taken before the file is loaded, so the printed base can be told apart from what reading
        // the scenario adds.
        const long before = peakKilobytes();
        const QByteArray bytes = readFile(argv[2]);
        QElapsedTimer timer;
        // Started after the file is in memory, so disk time is left out. It is not restarted
        // between the two steps: the "read" figure includes the "parse" figure printed before it.
        timer.start();
        const JSONValue tree = JSONValue::parse(bytes);
        const double parseSeconds = timer.nsecsElapsed() / 1e9;
        // The bytes and the tree are still alive here, so the printed peak covers them together
        // with the decoded scenario.
        const Scenario scenario = Scenario::decode(tree);
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("parse %.3f s, ", parseSeconds);
        std::printf(
            "read %.3f s, %lld activities, peak %ld MB (process base %ld MB), file %lld MB\n",
            seconds, qint64(scenario.activityCount()), peakKilobytes() / 1024, before / 1024,
            qint64(bytes.size()) / 1'000'000);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "parse") == 0) {
        const QByteArray bytes = readFile(argv[2]);
        // A starting value above any real time, so the first pass replaces it.
        double best = 1e9;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer timer;
            timer.start();
            // The parsed tree is a temporary destroyed at the end of this statement, so its
            // release is timed too, and its memory is free for the next pass.
            benchmark::DoNotOptimize(JSONValue::parse(bytes));
            best = std::min(best, timer.nsecsElapsed() / 1e9);
        }
        std::printf("parse %.4f s (best of 10, memory reused)\n", best);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "decode") == 0) {
        // Parsed once, outside the timer; all ten passes decode this same tree.
        const JSONValue tree = JSONValue::parse(readFile(argv[2]));
        double best = 1e9;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(Scenario::decode(tree));
            best = std::min(best, timer.nsecsElapsed() / 1e9);
        }
        std::printf("decode %.4f s (best of 10)\n", best);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "write") == 0) {
        const Scenario scenario = Scenario::decode(readFile(argv[2]));
        QElapsedTimer timer;
        timer.start();
        // The result stays in memory and only its size is printed; the file named on the command
        // line is not changed.
        const QByteArray bytes = ScenarioDocument::data(scenario, std::nullopt, false);
        std::printf("write %.3f s, %lld bytes\n", timer.nsecsElapsed() / 1e9, qint64(bytes.size()));
        return 0;
    }
    // Reached when no file command matched, so filters and other benchmark options work as usual.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
