// Scenario exports. Without arguments: Google Benchmark micro-benchmarks.
//   bench_export table FILE [activities]      writes the teacher table as JSON rows (for exceljs)
//   bench_export scenario FILE [activities]   writes the scenario itself, for the "file" mode
//   bench_export xlsx FILE [activities] [runs] times the export, prints the median, keeps the file
//   bench_export content FILE [activities]    writes the Word export's content as JSON (for docx)
//   bench_export docx|html FILE [activities] [runs]  times the export and its re-import
//   bench_export file FORMAT SCENARIO OUT [fr|en]     writes one export of a scenario file (the
//                                                     fixture scripts make peer files from it)
#include "export/ExportContent.h"
#include "export/ScenarioExporter.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/Scenario.h"
#include "model/UserError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// The size when the command line gives no count, and the larger of the two sizes in the workbook
// benchmark.
constexpr int defaultActivities = 5000;
// The last moment takes what is left: 250 activities make moments of 100, 100 and 50.
constexpr int perMoment = 100;

// The texts and numbers set here depend only on the activity's index, so two calls with the same
// count produce the same ones. They mix accents, quotes, an ampersand, angle brackets, bold marks
// and a formula, so an exporter has to handle characters that are special in its format. A count
// of zero or less, which is also what atoi makes of a word, gives an empty list of moments.
Scenario makeScenario(int activities)
{
    const QStringList types{u"read"_s,    u"investigate"_s, u"practice"_s,
                            u"produce"_s, u"discuss"_s,     u"collaborate"_s};
    Scenario scenario = Scenario::blank();
    // The changes are made on a local object, so they reach the scenario only when it is inserted
    // again under "meta" below.
    JSONObject meta = scenario.meta();
    meta.insert(u"name"_s, u"Grand scénario d’essai"_s);
    meta.insert(u"description"_s, u"Une séquence longue, pour mesurer l’export."_s);
    meta.insert(u"designers"_s, u"Équipe de sciences"_s);
    meta.insert(u"learningDays"_s, 30);
    meta.insert(u"sliders"_s, JSONArray{JSONObject{{u"text"_s, u"Analyser des données"_s}},
                                        JSONObject{{u"text"_s, u"Argumenter"_s}}});
    scenario.fields.insert(u"meta"_s, meta);
    QList<Moment> moments;
    // Rounds the number of moments up: 5000 activities give 50 moments, 5001 give 51.
    for (int m = 0; m * perMoment < activities; ++m) {
        Moment moment = Moment::blank(u"Séance %1"_s.arg(m + 1));
        moment.fields.insert(u"objectives"_s, u"- Comprendre\n- Appliquer"_s);
        QList<Activity> list;
        // The second condition cuts the last moment short: with 250 activities, the moment at m =
        // 2 stops once a reaches 50.
        for (int a = 0; a < perMoment && m * perMoment + a < activities; ++a) {
            // The index runs across moments and starts at zero, so m = 2 and a = 5 give 205, while
            // the moment's own title counts from one and reads "Séance 3".
            const int n = m * perMoment + a;
            Activity activity = Activity::blank();
            activity.fields.insert(u"title"_s, u"Activité %1 : lecture & synthèse"_s.arg(n));
            // The types repeat in a cycle of six: 205 % 6 is 1, which picks "investigate".
            activity.fields.insert(u"type"_s, types[n % types.size()]);
            // Durations run from 5 to 44 and then start again: activity 205 gets 5 + 5 = 10.
            activity.fields.insert(u"duration"_s, double(5 + n % 40));
            activity.fields.insert(
                u"description"_s,
                u"Lire le document **%1**, repérer les idées clés <et> les exemples, puis "
                u"comparer avec $x^2 + y^2 = r^2$ et échanger en binôme."_s.arg(n));
            activity.fields.insert(u"instructions"_s,
                                   u"Lisez « le texte » puis répondez aux questions 1 à 5."_s);
            activity.fields.insert(u"notes"_s, u"Prévoir \"10 min\" de marge."_s);
            // Seventeen different "comp-" values take turns beside a constant one: 205 % 17 is 1,
            // hence "comp-1".
            activity.fields.insert(u"tools"_s, JSONArray{u"comp-%1"_s.arg(n % 17), u"num-3"_s});
            // The selection goes from "1" to "5" and is passed as text.
            activity.setAiasSelection(QString::number(1 + n % 5));
            list.append(activity);
        }
        moment.setActivities(list);
        moments.append(moment);
    }
    scenario.setMoments(moments);
    return scenario;
}

int writeTable(const char *path, int activities)
{
    const ScenarioExporter::Table table = ScenarioExporter::rows(makeScenario(activities), false);
    JSONArray rows;
    // Cells are already text in the table, so a number in one is written as a JSON string.
    for (const QStringList &row : table) {
        JSONArray cells;
        for (const QString &cell : row)
            cells.append(cell);
        rows.append(cells);
    }
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(JSONValue(rows).toJson(JSONWriteOptions{false}));
    // value(0) gives an empty row when the table has none, so the line then prints 0 columns
    // instead of reading out of range. The width is that of the first row alone.
    std::printf("table: %lld rows x %lld columns\n", qint64(table.size()),
                qint64(table.value(0).size()));
    return 0;
}

int writeScenario(const char *path, int activities)
{
    // Opened before the scenario is built, so a path that can't be written returns 1 without that
    // work.
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(JSONValue(makeScenario(activities).fields).toJson());
    return 0;
}

// Needs at least one run, since the median is read from the list of times; main raises smaller
// counts to 1. The scenario is built once, before the clock starts, and the file is written after
// the last run, so neither is in the figures.
int timeXlsx(const char *path, int activities, int runs)
{
    const Scenario scenario = makeScenario(activities);
    std::vector<double> times;
    QByteArray bytes;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        bytes = ScenarioExporter::excel(scenario, false);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(bytes);
    // With 9 runs the median is the sorted time at index 4; with an even count it is the upper of
    // the two middle ones, index 2 of 4.
    std::printf("lumetra: %.1f ms median of %d (%lld bytes)\n", times[times.size() / 2], runs,
                qint64(bytes.size()));
    return 0;
}

JSONArray factsJSON(const QList<ExportContent::Fact> &facts)
{
    JSONArray list;
    // Pairs in an array, not keys of an object, keep the order of the facts and let a label occur
    // twice.
    for (const ExportContent::Fact &fact : facts)
        list.append(JSONArray{fact.label, fact.value});
    return list;
}

// What the Word document shows, so the peer builds the same document from the same texts.
int writeContent(const char *path, int activities)
{
    const ExportContent content(makeScenario(activities), false);
    JSONArray parts;
    for (const ExportContent::Part &part : content.parts) {
        JSONArray steps;
        for (const ExportContent::Step &step : part.steps) {
            // Lists such as the competencies are joined into one string here, so the reader of the
            // JSON gets text ready to place.
            steps.append(JSONObject{{u"number"_s, step.number},
                                    {u"typeLabel"_s, step.typeLabel},
                                    {u"title"_s, step.title},
                                    {u"facts"_s, factsJSON(step.facts)},
                                    {u"competencies"_s, step.competencies.join(u" ; "_s)},
                                    {u"description"_s, step.description},
                                    {u"instructions"_s, step.instructions},
                                    {u"notes"_s, step.notes}});
        }
        parts.append(JSONObject{{u"number"_s, part.number},
                                {u"title"_s, part.title},
                                {u"summary"_s, content.partSummary(part)},
                                {u"objectives"_s, part.objectives},
                                {u"steps"_s, steps}});
    }
    const JSONObject root{{u"title"_s, content.title},
                          {u"summary"_s, content.summary().join(u"  ·  "_s)},
                          {u"facts"_s, factsJSON(content.facts)},
                          {u"parts"_s, parts}};
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(JSONValue(root).toJson(JSONWriteOptions{false}));
    return 0;
}

// Takes its own copy, so sorting leaves the caller's list in run order. The list must not be
// empty.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The dispatcher's path, as the export sheet calls it, then the import entry on the bytes.
int timeRich(const char *path, ScenarioFormat format, int activities, int runs)
{
    const Scenario scenario = makeScenario(activities);
    // Holds the id of each moment in the scenario, so that the count after re-import can be
    // compared with the whole.
    QSet<QString> moments;
    for (const Moment &moment : scenario.moments())
        moments.insert(moment.id());
    std::vector<double> writes;
    std::vector<double> reads;
    QByteArray bytes;
    QString refused;
    const QString name = u"scenario."_s + ScenarioFormats::rawValue(format);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        bytes = ScenarioExporter::data(scenario, format, false, moments);
        writes.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Restarted so that the import's time doesn't include the export's.
        timer.restart();
        try {
            const Scenario back = ScenarioImporter::decode(bytes, name);
            reads.push_back(double(timer.nsecsElapsed()) / 1e6);
            // Checked after the time is taken. Only the number of activities is compared, and a
            // difference ends the command with 1 before the output file is opened.
            if (back.activityCount() != scenario.activityCount()) {
                std::fprintf(stderr, "re-import lost activities\n");
                return 1;
            }
        } catch (const UserError &error) {
            // A refusal doesn't fail the command: the message is kept, the run adds no read time,
            // and the exports go on being timed. Exceptions of other types leave the function.
            refused = error.message();
        }
    }
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(bytes);
    std::printf("lumetra: %.1f ms median, %.1f ms min of %d (%lld bytes); ", median(writes),
                *std::min_element(writes.begin(), writes.end()), runs, qint64(bytes.size()));
    // Empty only if each run was refused; the median and minimum below would have nothing to read.
    if (reads.empty())
        std::printf("re-import refused: %s\n", refused.toUtf8().constData());
    else
        std::printf("re-import %.1f ms median, %.1f ms min\n", median(reads),
                    *std::min_element(reads.begin(), reads.end()));
    return 0;
}

int writeFile(const char *format, const char *input, const char *output, const char *language)
{
    const std::optional<ScenarioFormat> chosen =
        ScenarioFormats::fromRawValue(QString::fromLocal8Bit(format));
    QFile in(QString::fromLocal8Bit(input));
    // An unknown format is tested first, so the input isn't opened for it. Both cases return 2,
    // while later failures return 1.
    if (!chosen || !in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "unknown format %s or unreadable %s\n", format, input);
        return 2;
    }
    // Lives until the function returns, so the chosen language covers both the decoding and the
    // export, in place of the French set in main.
    L10n::Scope scope(QString::fromLocal8Bit(language));
    try {
        // Decoded before the output is opened, so a scenario that can't be read leaves an existing
        // output file as it was.
        const Scenario scenario = Scenario::decode(in.readAll());
        QSet<QString> moments;
        for (const Moment &moment : scenario.moments())
            moments.insert(moment.id());
        QFile out(QString::fromLocal8Bit(output));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(ScenarioExporter::data(scenario, *chosen, false, moments));
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

void BM_Excel(benchmark::State &state)
{
    // Built outside the loop, so only the export is measured.
    const Scenario scenario = makeScenario(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScenarioExporter::excel(scenario, false));
}
BENCHMARK(BM_Excel)->Arg(500)->Arg(defaultActivities)->Unit(benchmark::kMillisecond);

void BM_Csv(benchmark::State &state)
{
    const Scenario scenario = makeScenario(int(state.range(0)));
    // Each iteration builds the table and then turns it into CSV, so the time covers both steps.
    for (auto _ : state)
        benchmark::DoNotOptimize(ScenarioExporter::csv(ScenarioExporter::rows(scenario, false)));
}
BENCHMARK(BM_Csv)->Arg(defaultActivities)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Stays in force until main returns, for the modes and the benchmarks alike.
    L10n::Scope french(u"fr"_s);
    // A mode counts only with its required arguments; "scenario" without a file matches no branch
    // and falls through to the benchmarks.
    if (argc >= 3 && std::strcmp(argv[1], "scenario") == 0)
        return writeScenario(argv[2], argc >= 4 ? std::atoi(argv[3]) : defaultActivities);
    if (argc >= 3 && std::strcmp(argv[1], "table") == 0)
        return writeTable(argv[2], argc >= 4 ? std::atoi(argv[3]) : defaultActivities);
    // The run count is at least 1: "0" or a word, which atoi reads as 0, becomes 1.
    if (argc >= 3 && std::strcmp(argv[1], "xlsx") == 0)
        return timeXlsx(argv[2], argc >= 4 ? std::atoi(argv[3]) : defaultActivities,
                        argc >= 5 ? std::max(1, std::atoi(argv[4])) : 9);
    if (argc >= 5 && std::strcmp(argv[1], "file") == 0)
        return writeFile(argv[2], argv[3], argv[4], argc >= 6 ? argv[5] : "fr");
    if (argc >= 3 && std::strcmp(argv[1], "content") == 0)
        return writeContent(argv[2], argc >= 4 ? std::atoi(argv[3]) : defaultActivities);
    // Both formats share one timing function; the first name that matches returns its exit code.
    for (const auto &[mode, format] :
         {std::pair{"docx", ScenarioFormat::word}, std::pair{"html", ScenarioFormat::html}}) {
        if (argc >= 3 && std::strcmp(argv[1], mode) == 0)
            return timeRich(argv[2], format, argc >= 4 ? std::atoi(argv[3]) : defaultActivities,
                            argc >= 5 ? std::max(1, std::atoi(argv[4])) : 9);
    }
    // Reached when no mode matched, so the arguments are left for the benchmark library to read as
    // its own flags.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
