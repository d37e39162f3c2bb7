// Timings of the scenario merge and of the text merge beside git merge-file -p. Run:
//   build/release/bench/merge/bench_merge --benchmark_enable_random_interleaving=true
//   bench/merge/textmerge-vs-git.sh build/release   (also checks that both merge alike)

#include "model/Scenario.h"
#include "model/ScenarioMerge.h"
#include "model/TextMerge.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Deterministic pseudo-random numbers, so every run merges the same inputs.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    // A linear congruential step that relies on unsigned wrap-around at 64 bits. The low bits of
    // such a generator repeat quickly, so only the top 31 are returned, which also keeps the value
    // within a positive int.
    std::uint32_t next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(m_state >> 33);
    }
    // Gives 0 to n - 1; n must be above zero. Each call advances the state, so adding, dropping or
    // reordering calls changes all the data generated after that point.
    int below(int n) { return int(next() % std::uint32_t(n)); }

private:
    std::uint64_t m_state;
};

const QStringList &vocabulary()
{
    static const QStringList words{
        u"les"_s,       u"élèves"_s, u"lisent"_s, u"un"_s,           u"texte"_s,    u"puis"_s,
        u"débattent"_s, u"en"_s,     u"groupe"_s, u"l’enseignant"_s, u"présente"_s, u"la"_s,
        u"consigne"_s,  u"chaque"_s, u"équipe"_s, u"rédige"_s,       u"une"_s,      u"synthèse"_s,
        u"à"_s,         u"partir"_s, u"des"_s,    u"documents"_s,    u"activité"_s, u"évaluation"_s,
        u"formative"_s, u"minutes"_s};
    return words;
}

// Builds 6 to 13 words after the line number. The number keeps the lines of one text distinct, and
// the closing newline is relied on by the edits in makeText.
QString sentence(Random &random, int line)
{
    QString text = u"Ligne %1 :"_s.arg(line);
    const int count = 6 + random.below(8);
    for (int i = 0; i < count; ++i)
        text += u' ' + vocabulary().at(random.below(int(vocabulary().size())));
    return text + u'\n';
}

struct TextCase
{
    QString base, local, remote;
};

// Each side edits, inserts or deletes about one line in 50, the two sides never within three
// lines of each other, so that git and this merge both merge cleanly.
TextCase makeText(int lineCount)
{
    Random random(42);
    QStringList lines;
    for (int i = 0; i < lineCount; ++i)
        lines.append(sentence(random, i));
    TextCase c;
    c.base = lines.join(QString());
    // Applies one side's edits to its own copy of the lines, so both sides start from the same
    // base.
    const auto edit = [&](int offset, const QString &tag) {
        QStringList side = lines;
        // Starts at the last index that leaves remainder offset when divided by 50: for 10,000
        // lines and offset 10, 9999 - (9989 % 50) = 9960. Going backwards keeps insertions and
        // removals from shifting the indexes still to come. The text must have more lines than
        // offset.
        for (int i = int(side.size()) - 1 - ((int(side.size()) - 1 - offset) % 50); i >= 0;
             i -= 50) {
            switch (i / 50 % 5) {
            case 0:
                side.insert(i, tag + u" ajout\n"_s);
                break;
            case 1:
                side.removeAt(i);
                break;
            default:
                // Takes the newline off, adds the tag and puts the newline back, so the edit stays
                // within one line.
                side[i] = side[i].chopped(1) + u' ' + tag + u'\n';
            }
        }
        return side.join(QString());
    };
    // Offsets 10 and 35 leave 25 base lines between an edit of one side and the nearest edit of
    // the other.
    c.local = edit(10, u"local"_s);
    c.remote = edit(35, u"distant"_s);
    return c;
}

// Builds each size once and keeps it, so both benchmarks merge identical texts and generation
// stays outside the timed loops. References into a std::map stay valid when other sizes are added.
const TextCase &textCase(int lineCount)
{
    static std::map<int, TextCase> cases;
    auto it = cases.find(lineCount);
    if (it == cases.end())
        it = cases.emplace(lineCount, makeText(lineCount)).first;
    return it->second;
}

// A collision is reported as an error, since its time would not be comparable with that of a clean
// merge.
void textMerge(benchmark::State &state)
{
    const TextCase &c = textCase(int(state.range(0)));
    for (auto _ : state) {
        auto merged = TextMerge::merge(c.base, c.local, c.remote);
        benchmark::DoNotOptimize(merged);
        if (!merged)
            state.SkipWithError("the text merge collided");
    }
}
// Picks the repetition least disturbed by other load on the machine. Google Benchmark passes it
// the times of the repetitions; the list must not be empty.
double fastest(const std::vector<double> &runs)
{
    return *std::min_element(runs.begin(), runs.end());
}

BENCHMARK(textMerge)
    ->Name("TextMerge")
    ->ArgName("lines")
    ->Arg(10000)
    ->Arg(100000)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);

// An empty text writes 0 bytes and still counts as success; only -1 is a failure. The file is
// closed on return, so git can read all of it.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// The peer: git merge-file -p on the same three texts, process start included, as a user of
// git would pay it.
void gitMergeFile(benchmark::State &state)
{
    const TextCase &c = textCase(int(state.range(0)));
    // Lives until the function returns, so the files outlast the timed loop and are then removed
    // with the folder.
    QTemporaryDir dir;
    const QString base = dir.filePath(u"base.txt"_s), local = dir.filePath(u"local.txt"_s),
                  remote = dir.filePath(u"remote.txt"_s);
    if (!dir.isValid() || !writeFile(base, c.base) || !writeFile(local, c.local) ||
        !writeFile(remote, c.remote)) {
        state.SkipWithError("could not write the text files");
        return;
    }
    for (auto _ : state) {
        QProcess git;
        // git merge-file expects the current version, then the base, then the other one. With -p
        // the result goes to standard output and local.txt stays unchanged, so each iteration
        // merges the same input.
        git.start(u"git"_s, {u"merge-file"_s, u"-p"_s, local, base, remote});
        // waitForFinished also returns false when git could not be started. The exit code is not
        // looked at, because git merge-file uses it to give the number of conflicts.
        if (!git.waitForFinished(60000) || git.exitStatus() != QProcess::NormalExit) {
            state.SkipWithError("git merge-file did not run");
            return;
        }
        const QByteArray merged = git.readAllStandardOutput();
        benchmark::DoNotOptimize(merged.data());
    }
}
BENCHMARK(gitMergeFile)
    ->Name("GitMergeFile")
    ->ArgName("lines")
    ->Arg(10000)
    ->Arg(100000)
    ->UseRealTime() // git's time is a child's, which this process's CPU time does not see
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Scenario merge

constexpr int momentCount = 300;
// Together with momentCount this makes 6,000 activities. The benchmark's name repeats both numbers
// as 300x20, so change them together.
constexpr int activitiesPerMoment = 20;

// Ids are numbered instead of random and run on across moments: activity 3 of moment 2 is A43. The
// edits never pick the id field, so a record keeps its id on both sides, even after a move.
Scenario makeBase()
{
    Random random(7);
    JSONArray sessions;
    for (int m = 0; m < momentCount; ++m) {
        Moment moment = Moment::blank(u"Moment %1"_s.arg(m));
        moment.fields.insert(u"id"_s, u"M%1"_s.arg(m));
        moment.fields.insert(u"objectives"_s, QString(sentence(random, m) + sentence(random, m)));
        JSONArray activities;
        for (int a = 0; a < activitiesPerMoment; ++a) {
            Activity activity = Activity::blank();
            const int n = m * activitiesPerMoment + a;
            activity.fields.insert(u"id"_s, u"A%1"_s.arg(n));
            activity.fields.insert(u"title"_s, u"Activité %1"_s.arg(n));
            // Several lines per text, so that an edit can change one line and leave the others as
            // they were.
            activity.fields.insert(
                u"description"_s,
                QString(sentence(random, 1) + sentence(random, 2) + sentence(random, 3)));
            activity.fields.insert(u"instructions"_s,
                                   QString(sentence(random, 1) + sentence(random, 2)));
            activity.fields.insert(u"duration"_s, 5 + random.below(60));
            activity.fields.insert(u"tools"_s, JSONArray{u"c1"_s, u"c2"_s});
            activities.append(JSONValue(activity.fields));
        }
        moment.fields.insert(u"activities"_s, JSONValue(activities));
        sessions.append(JSONValue(moment.fields));
    }
    Scenario scenario = Scenario::blank();
    scenario.fields.insert(u"sessions"_s, JSONValue(sessions));
    return scenario;
}

// One side's edits: about 10 % of the activity fields changed, 1 % of the activities moved
// to another moment and 1 % deleted, one moment deleted, a few records added.
Scenario edit(const Scenario &base, std::uint64_t seed, const QString &tag)
{
    // The two sides use different seeds, so they change different records, with some overlap left
    // to chance.
    Random random(seed);
    static const QStringList keys{u"title"_s,    u"description"_s,   u"instructions"_s, u"notes"_s,
                                  u"duration"_s, u"type"_s,          u"groupMode"_s,    u"tools"_s,
                                  u"aias"_s,     u"evaluationMode"_s};
    Scenario side = base;
    // Edits go to this local list and reach side only through the insert at the end.
    JSONArray sessions = side.fields.value(u"sessions"_s).toArray();
    // Moved activities wait here until all moments have been walked; placed at once, one could
    // land in a later moment and be rolled for again.
    std::vector<JSONValue> moved;
    for (qsizetype m = 0; m < sessions.size(); ++m) {
        // The unchecked dereferences rely on makeBase: each session is an object that holds an
        // activities array.
        JSONObject &moment = *sessions.mutableAt(m).mutableObject();
        JSONArray &activities = *moment[u"activities"_s].mutableArray();
        // Backwards, so that removeAt does not shift the activities still to be visited.
        for (qsizetype a = activities.size() - 1; a >= 0; --a) {
            // 0 deletes, 1 moves and 2 to 99 go on to the field edits, so about 60 of the 6,000
            // activities are deleted and about 60 moved.
            const int roll = random.below(100);
            if (roll == 0) {
                activities.removeAt(a);
                continue;
            }
            if (roll == 1) {
                moved.push_back(activities.at(a));
                activities.removeAt(a);
                continue;
            }
            JSONObject &activity = *activities.mutableAt(a).mutableObject();
            for (int k = 0; k < 14; ++k) {
                // The number is drawn before the bound is tested, so each activity uses 14 draws
                // for the choice although there are ten keys. Swapping the two tests would change
                // all the later random data.
                if (random.below(10) != 0 || k >= keys.size())
                    continue;
                const QString &key = keys.at(k);
                if (key == u"duration"_s) {
                    activity.insert(key, 1 + random.below(90));
                } else if (key == u"tools"_s) {
                    JSONArray tools = activity.value(key).toArray();
                    tools.append(QString(tag + QString::number(random.below(5))));
                    activity.insert(key, JSONValue(tools));
                } else if (key == u"aias"_s) {
                    // The selection is set through a temporary Activity, whose fields then replace
                    // the record's.
                    Activity a2(activity);
                    a2.setAiasSelection(QString::number(1 + random.below(5)));
                    activity = a2.fields;
                } else {
                    const QString text = activity.value(key).toString();
                    const qsizetype cut = text.indexOf(u'\n');
                    // The tag goes at the end of the first line: "a\nb\n" becomes "a local\nb\n".
                    // A text without a newline gets it at its end.
                    activity.insert(key,
                                    cut < 0 ? QString(text + u' ' + tag)
                                            : QString(text.left(cut) + u' ' + tag + text.mid(cut)));
                }
            }
        }
        // About 15 of the 300 moments gain an activity this way.
        if (random.below(20) == 0) {
            Activity added = Activity::blank();
            added.fields.insert(u"title"_s, tag);
            activities.append(JSONValue(added.fields));
        }
    }
    for (const JSONValue &activity : moved) {
        JSONObject &moment =
            *sessions.mutableAt(random.below(int(sessions.size()))).mutableObject();
        moment[u"activities"_s].mutableArray()->append(activity);
    }
    // Comes after the moved activities have been placed, so some of them may disappear with the
    // deleted moment. The new moment appended next brings the count back to 300.
    sessions.removeAt(random.below(int(sessions.size())));
    Moment added = Moment::blank(tag);
    sessions.append(JSONValue(added.fields));
    side.fields.insert(u"sessions"_s, JSONValue(sessions));
    return side;
}

struct ScenarioCase
{
    Scenario base, local, remote;
};

// A round trip through JSON text gives equal content in newly built records.
Scenario reparsed(const Scenario &scenario)
{
    return Scenario(JSONValue::parse(JSONValue(scenario.fields).toJson()).toObject());
}

const ScenarioCase &scenarioCase(bool parsed)
{
    // Both sets are built on the first call, whichever is asked for, and before the timed loop
    // starts. The parsed set is made from the shared one, so the two runs merge the same content.
    static const ScenarioCase shared = [] {
        const Scenario base = makeBase();
        return ScenarioCase{base, edit(base, 11, u"local"_s), edit(base, 23, u"distant"_s)};
    }();
    static const ScenarioCase separate{reparsed(shared.base), reparsed(shared.local),
                                       reparsed(shared.remote)};
    return parsed ? separate : shared;
}

// Sides made by editing copies of base share its untouched records (undo, proposals); sides
// read from JSON share nothing (sync with the web service).
void scenarioMerge(benchmark::State &state)
{
    const ScenarioCase &c = scenarioCase(state.range(0) != 0);
    for (auto _ : state) {
        Scenario merged = ScenarioMerge::merge(c.base, c.local, c.remote, true);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(scenarioMerge)
    ->Name("ScenarioMerge/300x20")
    ->ArgName("parsed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Writes base, local, remote and this merge's result for the side-by-side script.
int writeTextFiles(const QString &folder, int lineCount)
{
    const TextCase &c = textCase(lineCount);
    const auto merged = TextMerge::merge(c.base, c.local, c.remote);
    QDir().mkpath(folder);
    // The chain stops at the first failure, and merged is tested before it is dereferenced. A
    // collision therefore writes nothing and ends with the same message and exit code as a failed
    // write.
    const bool ok = merged && writeFile(folder + u"/base.txt"_s, c.base) &&
                    writeFile(folder + u"/local.txt"_s, c.local) &&
                    writeFile(folder + u"/remote.txt"_s, c.remote) &&
                    writeFile(folder + u"/merged.txt"_s, *merged);
    if (!ok)
        std::fprintf(stderr, "could not write the text files\n");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Handled before Google Benchmark sees the arguments, because ReportUnrecognizedArguments
    // would reject this option.
    if (argc >= 3 && std::strcmp(argv[1], "--write-text-files") == 0)
        return writeTextFiles(QString::fromLocal8Bit(argv[2]),
                              argc >= 4 ? std::atoi(argv[3]) : 100000);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
