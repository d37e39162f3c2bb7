// CSV import of a scenario table. Rows differ in their activity cells and repeat the scenario and
// session cells, as the table export writes them.
// Without arguments: Google Benchmark micro-benchmarks.
//   bench_csv generate FILE [megabytes]   writes a table of activities in the export's layout
//   bench_csv read FILE                   text decoding + CSV records + table to scenario
//   bench_csv import FILE                 the whole import entry, file to scenario
//   bench_csv cell COUNT                  one competencies cell of COUNT names
#include "formats/ScenarioTableColumns.h"
#include "import/ImportCatalogues.h"
#include "import/ImportValues.h"
#include "import/ScenarioImporter.h"
#include "import/ScenarioTableReader.h"
#include "model/Scenario.h"
#include "model/UserError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <thread>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &cell)
{
    QString out = cell;
    out.replace(u"\""_s, u"\"\""_s);
    return u'"' + out + u'"';
}

QByteArray makeTable(qsizetype targetBytes)
{
    const QStringList types{u"read"_s,       u"investigate"_s, u"Pratiquer"_s,
                            u"production"_s, u"Discussion"_s,  u"collaborate"_s};
    const QStringList groups{u"whole"_s, u"Sous-groupes"_s, u"individual"_s};
    QStringList header = ScenarioTableColumns::keys();
    QByteArray out("\xEF\xBB\xBF");
    for (QString &h : header)
        h = quoted(h);
    out += header.join(u',').toUtf8() + "\r\n";
    // Stays within the import's size limit.
    for (int n = 0;; ++n) {
        const int moment = n / 20 + 1;
        const QStringList row{
            QString::number(moment),
            u"Moment %1"_s.arg(moment),
            u"Objectifs du moment"_s,
            u"Intentions"_s,
            u""_s,
            u"%1.%2"_s.arg(moment).arg(n % 20 + 1),
            u"Activité %1"_s.arg(n),
            types[n % types.size()],
            u"%1.0"_s.arg(5 + n % 40),
            groups[n % groups.size()],
            u"guided"_s,
            u"sync"_s,
            u"En classe"_s,
            u"formative"_s,
            QString::number(n % 5 + 1),
            u"Lire le document %1, repérer les idées clés et les exemples ; noter les "
            "questions « importantes » puis échanger en binôme.\nDeuxième ligne."_s.arg(n),
            u"Travaillez ensemble : %1/2 heure."_s.arg(n % 7),
            u""_s,
            u"tableau | ordinateur"_s,
            u"Scénario de test"_s,
            u"onsite"_s,
            u"fr"_s,
            u"cm2"_s,
            u"24"_s,
            u"Ana"_s,
            u"Léo"_s,
            u"900.0 min"_s,
            u"850.0 min"_s,
            u"7.0"_s,
            u"Une description"_s,
            u""_s,
            u""_s,
            u""_s,
            u"Décrire | Comparer"_s};
        QStringList cells;
        for (const QString &c : row)
            cells << quoted(c);
        const QByteArray line = cells.join(u',').toUtf8() + "\r\n";
        if (out.size() + line.size() > targetBytes)
            break;
        out += line;
    }
    return out;
}

long peakMegabytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

int generate(const char *path, double megabytes)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(makeTable(qsizetype(megabytes * 1e6)));
    return 0;
}

double cpuSeconds()
{
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

int read(const char *path)
{
    const double cpuStart = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = ScenarioImporter::readFile(QString::fromLocal8Bit(path));
    QString text = ScenarioImporter::text(bytes);
    const qint64 decoded = timer.nsecsElapsed();
    const auto rows = ScenarioTableReader::csv(text);
    text.clear(); // as the import does
    const qint64 parsed = timer.nsecsElapsed();
    const Scenario scenario = ScenarioTableReader::scenario(rows);
    const qint64 total = timer.nsecsElapsed();
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("ours   read+text %.3f s, rows %.3f s, scenario %.3f s: total %.3f s, cpu %.3f s "
                "(%lld rows, %lld activities), peak %ld MB\n",
                decoded / 1e9, (parsed - decoded) / 1e9, (total - parsed) / 1e9, total / 1e9, cpu,
                qlonglong(rows.size()), qlonglong(scenario.activityCount()), peakMegabytes());
    return 0;
}

// The whole import, as a document window runs it: the table's scenario is held to the 20 MB
// limit of its pretty JSON form while it is built, and a table this large passes it part way.
int import(const char *path)
{
    QElapsedTimer whole;
    whole.start();
    const double cpuStart = cpuSeconds();
    QString outcome = u"a scenario"_s;
    try {
        ScenarioImporter::decodeFile(QString::fromLocal8Bit(path));
    } catch (const UserError &error) {
        outcome = u"refused: "_s + error.message();
    }
    std::printf("ours   whole import %.3f s, cpu %.3f s (%s), peak %ld MB\n",
                whole.nsecsElapsed() / 1e9, cpuSeconds() - cpuStart, outcome.toUtf8().constData(),
                peakMegabytes());
    return 0;
}

// One competencies cell of `count` catalogue names, comma-separated, through the tools reader.
int cell(int count)
{
    const auto index = ImportCatalogues::competencyIndex();
    QStringList names;
    for (const CompetencyAlias &alias : index->table()) {
        if (!alias.label.contains(u',') && alias.label.size() <= 16)
            names << alias.label;
    }
    if (names.isEmpty())
        return 1;
    QString text;
    for (int i = 0; i < count; ++i)
        text += (i ? u", "_s : QString()) + names[i % names.size()];
    QElapsedTimer timer;
    timer.start();
    const JSONArray ids = ImportValues::tools(text);
    std::printf("cell of %d names, %lld bytes: %.3f s, %lld ids\n", count,
                qlonglong(text.toUtf8().size()), timer.nsecsElapsed() / 1e9, qlonglong(ids.size()));
    return 0;
}

void BM_csvRecords(benchmark::State &state)
{
    const QString text = ScenarioImporter::text(makeTable(200'000));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScenarioTableReader::csv(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_csvRecords);

void BM_tableToScenario(benchmark::State &state)
{
    const auto rows = ScenarioTableReader::csv(ScenarioImporter::text(makeTable(200'000)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScenarioTableReader::scenario(rows));
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_tableToScenario);

} // namespace

int main(int argc, char **argv)
{
    // The application runs other threads, which makes shared counts atomic; so does this.
    std::thread([] {}).join();
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "generate") == 0)
        return generate(argv[2], argc >= 4 ? std::atof(argv[3]) : 20);
    if (argc >= 3 && std::strcmp(argv[1], "read") == 0)
        return read(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "import") == 0)
        return import(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "cell") == 0)
        return cell(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
