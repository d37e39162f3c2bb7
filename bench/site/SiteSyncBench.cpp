// The sync workspace at the size of a real account, against the web service's double over TLS on
// 127.0.0.1, with designs of 20 activities made by teacher-year:
// - firstSync/N: every record of an N-design account uploaded for the first time;
// - refreshWithChanges/N: a refresh that finds 1 % of the designs changed on the site, then the
//   synchronisation of those records;
// - download/N: a new computer fetching the N designs of the account;
// - editSync/N/A: one edit of one scenario staged and synchronised automatically, in an account
//   of N designs of A activities;
// - commitOne/N/A: one record's commit, as every synchronisation pays it;
// - stageKeystroke: one keystroke's change of a 2,000-activity scenario staged.
// Each reports the wall time, the CPU time of the whole process (network and store threads
// included), the main thread's CPU, the peak memory and the longest stall of a 10 ms timer on
// the window's thread; the store's writes still queued at the end are waited for apart
// (write_behind_ms).
// Run: build/release/bench/site/bench_site_sync --benchmark_filter=/2000
// teacher-year is found through LUMETRA_TEACHER_YEAR, else beside the project as ../shared/tools.
#include "library/OrganizationStore.h"
#include "model/Activity.h"
#include "model/Moment.h"
#include "platform/CancelToken.h"
#include "platform/NetworkSession.h"
#include "platform/SafeFiles.h"
#include "site/account/SiteSyncAPI.h"
#include "site/sync/SiteAutomaticSync.h"
#include "site/sync/SiteSyncDisk.h"
#include "site/sync/SiteSyncState.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "support/RunTask.h"
#include "support/SiteDouble.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// The default size of a design in account(); the benchmarks with a second argument can ask for
// another.
constexpr int activitiesPerDesign = 20;
// Kept a multiple of 20, because largeScenario() divides it into moments of 20 activities and
// would drop a remainder.
constexpr int scenarioActivities = 2000;

// The clock decides whose time is read: CLOCK_PROCESS_CPUTIME_ID adds up all threads of the
// process, CLOCK_THREAD_CPUTIME_ID counts only the calling one.
double seconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Returns the number of kilobytes on one line of the process status, or 0 when the file or the
// field is missing. The field is given with its colon: for "VmHWM:   20480 kB" the name is cut
// off, the rest trimmed, and the first word gives 20480.
qint64 statusKB(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Wall, CPU, peak memory and the longest gap of a 10 ms timer on this thread, between start()
// and stop(); report() gives the means of the iterations, and the worst stall and peak.
class Probe
{
public:
    Probe()
    {
        // The timer fires only while this thread's event loop runs, so work that blocks the loop
        // shows up as a longer gap between two ticks.
        m_tick.setInterval(10);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        // Resets the peak resident size to the current one.
        QFile refs(u"/proc/self/clear_refs"_s);
        // Where this file cannot be written, VmHWM stays the peak since the process started, and
        // the growth then includes earlier work.
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
        // Read after the reset, as the base from which stop() measures the growth of the peak.
        m_residentBefore = statusKB("VmRSS:");
        m_process = seconds(CLOCK_PROCESS_CPUTIME_ID);
        m_thread = seconds(CLOCK_THREAD_CPUTIME_ID);
        m_clock.start();
        // The clock restarts at zero with each run, so the last tick must too. m_longest is left
        // alone, which makes it the worst gap of all runs.
        m_last = 0;
        m_tick.start();
    }
    void stop()
    {
        // The time since the last tick counts as a gap as well; otherwise a block lasting up to
        // the end would be missed. With the last tick at 120 ms and the stop at 200 ms, the gap is
        // 80 ms and report() can give a stall of 70 ms.
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_tick.stop();
        ++m_runs;
        m_wall += double(now) / 1e9;
        m_cpu += seconds(CLOCK_PROCESS_CPUTIME_ID) - m_process;
        m_mainCPU += seconds(CLOCK_THREAD_CPUTIME_ID) - m_thread;
        m_peak = std::max(m_peak, statusKB("VmHWM:"));
        // The peak is compared with the resident size at this run's start, and the largest growth
        // of the runs is kept.
        m_growth = std::max(m_growth, statusKB("VmHWM:") - m_residentBefore);
    }
    void report(benchmark::State &state) const
    {
        // At least 1, so that a probe that was never stopped reports zeros and does not divide by
        // zero.
        const double runs = std::max(1, m_runs);
        state.counters["wall_s"] = m_wall / runs;
        state.counters["cpu_s"] = m_cpu / runs;
        state.counters["main_cpu_ms"] = m_mainCPU / runs * 1e3;
        state.counters["peak_mb"] = double(m_peak) / 1024.0;
        state.counters["peak_growth_mb"] = double(m_growth) / 1024.0;
        // The timer's own period is not a stall.
        state.counters["stall_ms"] = std::max(0.0, double(m_longest) / 1e6 - 10.0);
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    // Nanoseconds on m_clock at the latest tick.
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_residentBefore = 0;
    double m_process = 0;
    double m_thread = 0;
    int m_runs = 0;
    // Sums over the runs, in seconds, which report() divides by m_runs; the peak and the growth
    // below are maxima in kilobytes.
    double m_wall = 0;
    double m_cpu = 0;
    double m_mainCPU = 0;
    qint64 m_peak = 0;
    qint64 m_growth = 0;
};

// The environment variable wins without a check that the file exists. Then come the two places
// near the source folder, and last the bare name, which QProcess looks up in PATH.
QString teacherYear()
{
    const QString given = qEnvironmentVariable("LUMETRA_TEACHER_YEAR");
    if (!given.isEmpty())
        return given;
    for (const QString &up :
         {u"/../shared/tools/teacher-year"_s, u"/../../shared/tools/teacher-year"_s}) {
        const QString path = QDir::cleanPath(QStringLiteral(LUMETRA_SOURCE_DIR) + up);
        if (QFile::exists(path))
            return path;
    }
    return u"teacher-year"_s;
}

struct Designs
{
    QList<Scenario> scenarios;
    // Size of the files as the tool wrote them, not of what goes over the network.
    qint64 jsonBytes = 0;
};

// An account of n realistic designs, made once per size.
const Designs &account(int n, int activities = activitiesPerDesign)
{
    // Keyed by both sizes, so 200 designs of 20 activities and 100 of 500 are kept apart. The
    // function returns a reference into this hash, and an insertion may move its values: use the
    // reference before asking for a new size.
    static QHash<std::pair<int, int>, Designs> made;
    const std::pair<int, int> key{n, activities};
    if (made.contains(key))
        return made[key];
    QTemporaryDir folder;
    QProcess tool;
    // From the project's root, where it reads resources/competencies.json.
    tool.setWorkingDirectory(QStringLiteral(LUMETRA_SOURCE_DIR));
    tool.start(teacherYear(), {u"account"_s, QString::number(n), QString::number(activities),
                               folder.filePath(u"account"_s)});
    // Ten minutes at most. A failure ends the process, since every figure after it would rest on
    // missing designs.
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0)
        qFatal("teacher-year failed: %s", tool.readAllStandardError().constData());
    Designs designs;
    QDir dir(folder.filePath(u"account"_s));
    // Sorted by name, so that the designs come in the same order in each run.
    for (const QString &name : dir.entryList({u"*.json"_s}, QDir::Files, QDir::Name)) {
        const QByteArray bytes = SafeFiles::read(dir.filePath(name));
        designs.jsonBytes += bytes.size();
        designs.scenarios.append(Scenario(JSONValue::parse(bytes).toObject()));
    }
    // Callers take indices modulo n, so the list must hold exactly n designs.
    if (designs.scenarios.size() != n)
        qFatal("teacher-year made %d designs", int(designs.scenarios.size()));
    return made[key] = std::move(designs);
}

// A signed-in account on the double, with its workspace over a store of its own.
struct Account
{
    // Members are destroyed in reverse order: the workspace goes first, then the store, the
    // organization, the cancel token and the network access it was given, and the folder is
    // deleted last. Keep the folder on top and the workspace at the bottom.
    QTemporaryDir folder;
    std::unique_ptr<QNetworkAccessManager> access{makeNetworkAccess(nullptr)};
    CancelToken cancel;
    OrganizationStore organization{folder.filePath(u"organization.json"_s)};
    std::shared_ptr<SiteSyncDisk> disk = SiteSyncDisk::open(folder.filePath(u"Sync"_s));
    SiteSyncAccount account{u"bench-account"_s, u"ana"_s};
    qint64 user = 0;
    std::unique_ptr<SiteSyncWorkspace> workspace;

    // The workspace over what the store holds for the account.
    void open(SiteDouble &site, const QString &token)
    {
        // Keeps the host and port of the double and replaces only the path.
        QUrl base = site.issuer();
        base.setPath(u"/api/v1"_s);
        // The same token is handed out at each request and never renewed, so it has to stay valid
        // for the whole benchmark.
        auto service =
            std::make_unique<SiteSyncAPI>(base, NetworkSession{access.get(), &cancel, 1.0},
                                          [token]() -> QCoro::Task<QString> { co_return token; });
        workspace =
            std::make_unique<SiteSyncWorkspace>(account, std::move(service), disk, organization);
    }
};

// Starts over on the double, which all benchmarks share, so the reset must precede the settings
// and the user. The token goes out through the pointer, which must not be null; the workspace
// stays unset until open() is called.
std::unique_ptr<Account> signedIn(SiteDouble &site, QString *token)
{
    site.reset();
    // Set before issueTokens(), with lifetimes long enough that no token runs out during a run.
    site.command(u"tokenLifetimes"_s, {{u"access"_s, 1e9}, {u"refresh"_s, 1e9}});
    auto made = std::make_unique<Account>();
    made->user = site.addUser(u"ana"_s, u"ana@example.test"_s);
    *token = site.issueTokens(made->user).first;
    return made;
}

// Every design on the site with its synced record here.
std::unique_ptr<Account> syncedAccount(SiteDouble &site, int n,
                                       int activities = activitiesPerDesign)
{
    // Works in two passes: the first creates the designs on the double and notes their
    // identifiers, the second fills the records with the documents read back from it.
    QString token;
    std::unique_ptr<Account> made = signedIn(site, &token);
    QList<SiteSyncRecord> records;
    for (const Scenario &scenario : account(n, activities).scenarios) {
        SiteSyncRecord r;
        r.id = QUuid::createUuid();
        r.remoteID = site.createDesign(made->user, scenario.name(), scenario.fields);
        // Must be the revision the double gives a new design: refreshWithChanges() takes any
        // higher listed revision for a change and checks how many it finds.
        r.revision = 1;
        records.append(r);
    }
    // The documents as the site keeps them, so that the records agree with it to the byte.
    QHash<qint64, JSONObject> kept;
    for (const JSONValue &design : site.command(u"designs"_s).toArray()) {
        const JSONObject &object = *design.object();
        kept.insert(qint64(*object.value(u"id"_s).number()),
                    object.value(u"document"_s).toObject());
    }
    for (SiteSyncRecord &r : records) {
        r.local = Scenario(kept.value(*r.remoteID));
        // Document and base start equal, so the record holds no edit of its own.
        r.base = r.local;
    }
    // Written before open(), because the workspace is built over what the store holds.
    made->disk->write(records, made->account);
    made->open(site, token);
    return made;
}

// Uploads a whole account one record after the other and times each upload, to show whether the
// cost grows with the records already there. The first call for a size also runs teacher-year,
// while the timing is paused.
void firstSync(benchmark::State &state)
{
    const int n = int(state.range(0));
    SiteDouble &site = SiteDouble::shared();
    Probe probe;
    for (auto _ : state) {
        state.PauseTiming();
        QString token;
        std::unique_ptr<Account> setup = signedIn(site, &token);
        QList<SiteSyncRecord> records;
        for (const Scenario &scenario : account(n).scenarios) {
            SiteSyncRecord r;
            // Only the identifier and the document are set: without a remote identifier, base or
            // revision, the record is one that was never uploaded.
            r.id = QUuid::createUuid();
            r.local = scenario;
            records.append(r);
        }
        setup->disk->write(records, setup->account);
        setup->open(site, token);
        SiteSyncWorkspace &workspace = *setup->workspace;
        QList<double> each;
        state.ResumeTiming();

        probe.start();
        QElapsedTimer one;
        // Goes through the list made above and not the workspace's own, which changes as each
        // record is synchronised.
        for (const SiteSyncRecord &r : records) {
            one.start();
            runTask(workspace.synchronize(r.id));
            each.append(double(one.nsecsElapsed()) / 1e6);
        }
        probe.stop();
        QElapsedTimer behind;
        behind.start();
        // After the probe has stopped but before the pause: the benchmark's own time includes this
        // wait, while wall_s does not.
        setup->disk->flush();
        state.counters["write_behind_ms"] = double(behind.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        // The 10th design and the last ones, each as the median of ten neighbours.
        auto median = [&each](qsizetype from) {
            // Takes the upper of the two middle values. median(5) covers the 6th to the 15th
            // upload, and for 200 designs the last call covers the 191st to the 200th. An account
            // needs at least ten designs for the second window.
            QList<double> part = each.mid(from, 10);
            std::sort(part.begin(), part.end());
            return part.at(part.size() / 2);
        };
        state.counters["tenth_ms"] = median(5);
        state.counters["last_ms"] = median(each.size() - 10);
        // Near 1 when an upload costs the same at the end as at the start; 12 ms against 10 ms
        // gives 1.2.
        state.counters["last_over_tenth"] = median(each.size() - 10) / median(5);
        qsizetype uploaded = 0;
        for (const SiteSyncRecord &r : workspace.records())
            uploaded += r.status() == SiteSyncStatus::synced ? 1 : 0;
        if (uploaded != n)
            state.SkipWithError("not every design was uploaded");
        // Frees the account while the timing is paused. The workspace reference is dead from here
        // on.
        setup.reset();
        state.ResumeTiming();
    }
    probe.report(state);
    state.counters["designs"] = n;
    state.counters["json_mb"] = double(account(n).jsonBytes) / 1e6;
}
// One iteration is already a whole account of uploads. Real time is reported because much of an
// upload is waiting, which CPU time would leave out.
BENCHMARK(firstSync)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The account is made once and its rounds build on each other: each iteration changes other
// designs on the site and must bring the records up to date before the next one.
void refreshWithChanges(benchmark::State &state)
{
    const int n = int(state.range(0));
    SiteDouble &site = SiteDouble::shared();
    const std::unique_ptr<Account> setup = syncedAccount(site, n);
    SiteSyncWorkspace &workspace = *setup->workspace;
    // 2 designs of 200, 20 of 2,000, and never fewer than one.
    const int changed = std::max(1, n / 100);
    int round = 0;
    Probe probe;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < changed; ++i) {
            // With 200 designs, round 0 picks 0 and 97, round 1 picks 37 and 134. 97 shares no
            // factor with 200 or 2,000, so no design is picked twice in a round; a repeated one
            // would leave fewer changed records than the check below expects.
            const SiteSyncRecord &r = workspace.records().at((round * 37 + i * 97) % n);
            site.command(u"editMeta"_s, {{u"design"_s, *r.remoteID},
                                         {u"meta"_s, JSONObject{{u"round"_s, round}}}});
        }
        ++round;
        site.requests(true);
        state.ResumeTiming();

        probe.start();
        runTask(workspace.refresh());
        QHash<qint64, qint64> listed;
        for (const SiteDesignSummary &design : workspace.remoteDesigns())
            listed.insert(design.id, design.revision);
        // The identifiers are collected first, so that no synchronisation changes the records
        // while they are being searched.
        QList<QUuid> newer;
        for (const SiteSyncRecord &r : workspace.records()) {
            // A record whose design is not listed gets revision 0 and is not newer; a record
            // without a revision counts as 0.
            if (r.remoteID && listed.value(*r.remoteID) > r.revision.value_or(0))
                newer.append(r.id);
        }
        for (const QUuid &id : std::as_const(newer))
            runTask(workspace.synchronize(id));
        probe.stop();

        state.PauseTiming();
        if (newer.size() != changed)
            state.SkipWithError("the refresh did not find every change");
        // Done while paused, so that writes of this round do not run into the next one.
        setup->disk->flush();
        state.ResumeTiming();
    }
    probe.report(state);
    state.counters["designs"] = n;
    state.counters["changed"] = changed;
}
BENCHMARK(refreshWithChanges)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void download(benchmark::State &state)
{
    const int n = int(state.range(0));
    SiteDouble &site = SiteDouble::shared();
    const std::unique_ptr<Account> onSite = syncedAccount(site, n);
    // A second token for the same user, as syncedAccount() keeps its own to itself.
    const QString token = site.issueTokens(onSite->user).first;
    Probe probe;
    for (auto _ : state) {
        state.PauseTiming();
        // A new computer: a store of its own, nothing in it yet.
        auto fresh = std::make_unique<Account>();
        // Opened on an empty store, so all that the workspace gets has to come from the site.
        fresh->open(site, token);
        SiteSyncWorkspace &workspace = *fresh->workspace;
        state.ResumeTiming();

        probe.start();
        runTask(workspace.refresh());
        // A copy, so that the loop does not depend on a list the downloads may change.
        const QList<SiteDesignSummary> listed = workspace.remoteDesigns();
        for (const SiteDesignSummary &design : listed)
            runTask(workspace.downloadToMac(design.id));
        probe.stop();
        QElapsedTimer behind;
        behind.start();
        fresh->disk->flush();
        state.counters["write_behind_ms"] = double(behind.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        // Checked against the local records, so a design that was listed but not stored is
        // noticed.
        if (workspace.records().size() != n)
            state.SkipWithError("not every design was downloaded");
        fresh.reset();
        state.ResumeTiming();
    }
    probe.report(state);
    state.counters["designs"] = n;
    state.counters["json_mb"] = double(account(n).jsonBytes) / 1e6;
}
BENCHMARK(download)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One activity's title one character longer, sharing everything else with the original as an
// editor's copy does.
Scenario typed(const Scenario &scenario, int keystroke)
{
    // The copy shares its data with the original, and each mutable access below detaches only the
    // level it goes through. The scenario must have at least one session and an activity in the
    // middle one.
    Scenario next = scenario;
    JSONArray &moments = *next.fields[u"sessions"_s].mutableArray();
    // The middle of the middle: for the scenario of largeScenario(), index 50 of 100 moments and
    // index 10 of 20 activities.
    JSONObject &moment = *moments.mutableAt(moments.size() / 2).mutableObject();
    JSONArray &activities = *moment[u"activities"_s].mutableArray();
    JSONObject &activity = *activities.mutableAt(activities.size() / 2).mutableObject();
    // Letters run from a to z and start again: keystroke 0 adds a, keystroke 27 adds b. The title
    // grows with each call on its own result.
    const QString title = activity.value(u"title"_s).toString() + QChar(u'a' + keystroke % 26);
    activity.insert(u"title"_s, title);
    return next;
}

// Times the path from an edit to its upload: stage() takes the new scenario with the one it
// replaces, then the automatic synchronisation sends it. The same record is edited each time.
void editSync(benchmark::State &state)
{
    const int n = int(state.range(0));
    SiteDouble &site = SiteDouble::shared();
    const int activities = int(state.range(1));
    const std::unique_ptr<Account> setup = syncedAccount(site, n, activities);
    SiteSyncWorkspace &workspace = *setup->workspace;
    const SiteSyncRecord edited = workspace.records().at(n / 2);
    const SyncDocumentIdentity identity{edited.id, setup->account.key};
    int keystroke = 0;
    Probe probe;
    for (auto _ : state) {
        state.PauseTiming();
        // Read again at each iteration, because the previous one has replaced the record's
        // document.
        const Scenario current = workspace.record(edited.id)->local;
        const Scenario next = typed(current, keystroke++);
        // Empties the write queue first, so that the CPU time of the last round's writes is not
        // counted in this one.
        setup->disk->flush();
        state.ResumeTiming();

        probe.start();
        workspace.stage(identity, next, current, true);
        runTask(workspace.automatic().synchronizeAutomatically(edited.id));
        probe.stop();

        state.PauseTiming();
        // An edit that stayed local would look very fast, so the record must have reached the
        // synced state.
        if (workspace.record(edited.id)->status() != SiteSyncStatus::synced)
            state.SkipWithError("the edit was not uploaded");
        state.ResumeTiming();
    }
    probe.report(state);
    state.counters["activities"] = activities;
    state.counters["designs"] = n;
}
// 2,000 designs of 20 activities hold 40,000 in all, 100 of 500 hold 50,000: accounts of similar
// weight, one in many small records, the other in few large ones.
BENCHMARK(editSync)
    ->Args({200, activitiesPerDesign})
    ->Args({2000, activitiesPerDesign})
    ->Args({100, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// On the window's thread only: what the store does on the queue is not timed here.
void commitOne(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir folder;
    OrganizationStore organization(folder.filePath(u"organization.json"_s));
    const SiteSyncAccount account{u"bench-account"_s, u"ana"_s};
    QList<SiteSyncRecord> records;
    // The qualified name is needed, as the local variable account hides the function.
    for (const Scenario &scenario : ::account(n, int(state.range(1))).scenarios) {
        SiteSyncRecord r;
        r.id = QUuid::createUuid();
        r.local = scenario;
        r.base = scenario;
        // Taken before the append, so the identifiers run from 1 to n.
        r.remoteID = records.size() + 1;
        r.revision = 1;
        records.append(r);
    }
    const std::shared_ptr<SiteSyncDisk> disk = SiteSyncDisk::open(folder.filePath(u"Sync"_s));
    disk->write(records, account);
    // The constructor wants a service, but this benchmark never refreshes or synchronises, so the
    // double is not started.
    SiteSyncWorkspace workspace(
        account,
        std::make_unique<SiteSyncAPI>(QUrl(u"https://site.example.test/api/v1"_s), NetworkSession{},
                                      []() -> QCoro::Task<QString> { co_return QString(); }),
        disk, organization);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<SiteSyncRecord> copy = workspace.records();
        // 97 shares no factor with the three account sizes, so the steps 0, 97, 194, 91 and so on
        // reach all 200 records before one comes back. The non-const access also detaches the list
        // here, outside the timing.
        SiteSyncRecord &changed = copy[(round * 97) % n];
        changed.revision = *changed.revision + 1;
        changed.local = typed(changed.local, round++);
        // Copied out before the commit: the list is moved away, and the reference into it must not
        // be used afterwards.
        const QUuid id = changed.id;
        state.ResumeTiming();
        workspace.state().commit(std::move(copy), id);
    }
    // Waits for the queued writes after the last timed commit, so they are in no figure and are
    // done before the folder goes.
    disk->flush();
    state.counters["designs"] = n;
}
BENCHMARK(commitOne)
    ->Args({200, activitiesPerDesign})
    ->Args({2000, activitiesPerDesign})
    ->Args({100, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// 2,000 / 20 gives 100 moments of 20 activities. Built in code, so stageKeystroke() does not need
// teacher-year.
Scenario largeScenario()
{
    Scenario scenario = Scenario::blank();
    QList<Moment> moments;
    for (int m = 0; m < scenarioActivities / 20; ++m) {
        Moment moment = Moment::blank(u"Moment %1"_s.arg(m + 1));
        QList<Activity> activities;
        for (int a = 0; a < 20; ++a) {
            Activity activity = Activity::blank();
            activity.fields.insert(u"title"_s, u"Activité %1-%2"_s.arg(m + 1).arg(a + 1));
            activity.fields.insert(u"instructions"_s, u"Lire, puis échanger en binôme."_s);
            activities.append(activity);
        }
        moment.setActivities(activities);
        moments.append(moment);
    }
    scenario.setMoments(moments);
    return scenario;
}

// Times stage() alone, without any upload. The record has no remote identifier, and the workspace
// gets a service only because its constructor wants one.
void stageKeystroke(benchmark::State &state)
{
    QTemporaryDir folder;
    OrganizationStore organization(folder.filePath(u"organization.json"_s));
    const SiteSyncAccount account{u"bench-account"_s, u"ana"_s};
    SiteSyncRecord record;
    record.id = QUuid::createUuid();
    record.local = largeScenario();
    const std::shared_ptr<SiteSyncDisk> disk = SiteSyncDisk::open(folder.filePath(u"Sync"_s));
    disk->write({record}, account);
    SiteSyncWorkspace workspace(
        account,
        std::make_unique<SiteSyncAPI>(QUrl(u"https://site.example.test/api/v1"_s), NetworkSession{},
                                      []() -> QCoro::Task<QString> { co_return QString(); }),
        disk, organization);
    const SyncDocumentIdentity identity{record.id, account.key};
    Scenario current = record.local;
    int keystroke = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Typed while paused, so the copy and the detaching are not counted as staging.
        Scenario next = typed(current, keystroke++);
        state.ResumeTiming();
        workspace.stage(identity, next, current, true);
        // The staged version becomes the one the next keystroke replaces, as in continuous typing.
        current = std::move(next);
    }
    state.counters["activities"] = scenarioActivities;
}
BENCHMARK(stageKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Created before any benchmark runs, since the timers and network access of Qt need an
    // application object. Google Benchmark then takes its own options out of the arguments.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
