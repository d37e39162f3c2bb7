// Opening a scenario file the way a document window does, and writing it back.
//   bench_open generate FILE megabytes [compact]   a scenario that the application's own writer
//                                                  writes (pretty) in about that many megabytes;
//                                                  "compact" writes the same scenario compact
//   bench_open open FILE                           file -> scenario through the import entry
//   bench_open parse-decode FILE [runs]            bytes in memory -> parse + lenient decode
//   bench_open write FILE [runs]                   scenario in memory -> the pretty file bytes
// Each timing command prints one line per run ("seconds N") and the process's peak memory.
#include "import/ScenarioImporter.h"
#include "model/Activity.h"
#include "model/Moment.h"
#include "model/Scenario.h"
#include "model/ScenarioDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <thread>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

const QStringList types{u"read"_s,    u"investigate"_s, u"practice"_s,
                        u"produce"_s, u"discuss"_s,     u"collaborate"_s};

Activity activity(int n)
{
    Activity a = Activity::blank();
    a.fields.insert(u"title"_s, u"Activité %1 : lecture « à voix haute »"_s.arg(n));
    a.fields.insert(u"type"_s, types[n % types.size()]);
    a.fields.insert(u"duration"_s, double(5 + n % 40));
    a.fields.insert(
        u"description"_s,
        u"**Consigne %1** : lire le document / repérer les idées clés ;\n- comparer avec $x^2 + y^2 = r^2$\n- échanger en binôme puis noter."_s
            .arg(n));
    a.fields.insert(u"instructions"_s, u"Lisez le texte, puis répondez aux questions."_s);
    a.fields.insert(u"tools"_s, JSONArray{u"digcomp-1.1"_s, u"tableau blanc"_s});
    return a;
}

Scenario makeScenario(int count)
{
    Scenario scenario = Scenario::blank();
    QList<Moment> moments;
    for (int m = 0; m * 20 < count; ++m) {
        Moment moment = Moment::blank(u"Moment %1"_s.arg(m + 1));
        QList<Activity> activities;
        for (int a = m * 20; a < std::min(count, m * 20 + 20); ++a)
            activities.append(activity(a));
        moment.setActivities(activities);
        moments.append(moment);
    }
    scenario.setMoments(moments);
    return scenario;
}

// As many activities as make the application's pretty file about that size.
Scenario scenarioOfSize(qsizetype prettyBytes)
{
    const qsizetype sample = JSONValue(makeScenario(100).fields).jsonSize();
    return makeScenario(int(double(prettyBytes) / double(sample) * 100));
}

QByteArray readAll(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_ParseDecode(benchmark::State &state)
{
    const QByteArray bytes = ScenarioDocument::data(scenarioOfSize(2'000'000), {}, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(Scenario::decode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseDecode);

void BM_Write(benchmark::State &state)
{
    const Scenario scenario = scenarioOfSize(2'000'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScenarioDocument::data(scenario, {}, false));
}
BENCHMARK(BM_Write);

} // namespace

int main(int argc, char **argv)
{
    // The application runs other threads, which makes shared counts atomic; so does this.
    std::thread([] {}).join();
    QCoreApplication app(argc, argv);
    const auto is = [&](const char *command) {
        return argc >= 3 && std::strcmp(argv[1], command) == 0;
    };
    const int runs = argc >= 4 ? std::atoi(argv[3]) : 1;
    if (is("generate")) {
        const bool compact = argc >= 5 && std::strcmp(argv[4], "compact") == 0;
        const Scenario scenario = scenarioOfSize(qsizetype(std::atof(argv[3]) * 1e6));
        QFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(compact ? JSONValue(scenario.fields).toJson({.pretty = false})
                          : ScenarioDocument::data(scenario, {}, false));
        std::printf("%lld activities\n", qlonglong(scenario.activityCount()));
        return 0;
    }
    if (is("open")) {
        QElapsedTimer timer;
        timer.start();
        const Scenario scenario = ScenarioImporter::decodeFile(QString::fromLocal8Bit(argv[2]));
        std::printf("seconds %.4f\n%lld activities, peak %ld MB\n", timer.nsecsElapsed() / 1e9,
                    qlonglong(scenario.activityCount()), peakMegabytes());
        return 0;
    }
    if (is("parse-decode")) {
        const QByteArray bytes = readAll(argv[2]);
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const Scenario scenario = Scenario::decode(bytes);
            std::printf("seconds %.4f\n", timer.nsecsElapsed() / 1e9);
            benchmark::DoNotOptimize(scenario);
        }
        std::printf("peak %ld MB\n", peakMegabytes());
        return 0;
    }
    if (is("write")) {
        const Scenario scenario = Scenario::decode(readAll(argv[2]));
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const QByteArray bytes = ScenarioDocument::data(scenario, {}, false);
            std::printf("seconds %.4f\n", timer.nsecsElapsed() / 1e9);
            benchmark::DoNotOptimize(bytes);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
