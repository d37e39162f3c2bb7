// The sync workspace's two interactive costs, against the web service's double on 127.0.0.1:
// - a refresh of a 2,000-record account with 1 % of its designs changed on the site, followed
//   by the synchronisation of the records the listing shows as newer (requests counted, CPU of
//   the whole process, network threads included);
// - staging one keystroke's change of a 2,000-activity scenario (main-thread CPU).
// Run: build/release/bench/site/bench_site_sync --benchmark_repetitions=5
#include "library/OrganizationStore.h"
#include "model/Activity.h"
#include "model/Moment.h"
#include "platform/CancelToken.h"
#include "platform/NetworkSession.h"
#include "site/account/SiteSyncAPI.h"
#include "site/sync/SiteSyncDisk.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "support/RunTask.h"
#include "support/SiteDouble.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int accountRecords = 2000;
constexpr int changedPerRefresh = accountRecords / 100;
constexpr int scenarioActivities = 2000;

Scenario small(int n)
{
    return Scenario(JSONObject{{u"meta"_s, JSONObject{{u"title"_s, u"Plan %1"_s.arg(n)}}},
                               {u"sessions"_s, JSONArray()}});
}

struct Account
{
    QTemporaryDir folder;
    std::unique_ptr<QNetworkAccessManager> access{makeNetworkAccess(nullptr)};
    CancelToken cancel;
    OrganizationStore organization{folder.filePath(u"organization.json"_s)};
    std::unique_ptr<SiteSyncWorkspace> workspace;
    SiteSyncAccount account;
};

// A signed-in account on the double whose every design has its synced record here.
std::unique_ptr<Account> accountOnSite(SiteDouble &site)
{
    site.reset();
    site.command(u"tokenLifetimes"_s, {{u"access"_s, 1e9}, {u"refresh"_s, 1e9}});
    const qint64 user = site.addUser(u"ana"_s, u"ana@example.test"_s);
    const QString token = site.issueTokens(user).first;
    auto made = std::make_unique<Account>();
    made->account = SiteSyncAccount{u"bench-account"_s, u"ana"_s};
    QList<SiteSyncRecord> records;
    for (int i = 0; i < accountRecords; ++i) {
        SiteSyncRecord r;
        r.id = QUuid::createUuid();
        r.local = small(i);
        r.base = r.local;
        r.remoteID = site.createDesign(user, r.local.name(), r.local.fields);
        r.revision = 1;
        records.append(r);
    }
    const std::shared_ptr<SiteSyncDisk> disk = SiteSyncDisk::open(made->folder.filePath(u"Sync"_s));
    disk->write(records, made->account);
    QUrl base = site.issuer();
    base.setPath(u"/api/v1"_s);
    auto service =
        std::make_unique<SiteSyncAPI>(base, NetworkSession{made->access.get(), &made->cancel, 1.0},
                                      [token]() -> QCoro::Task<QString> { co_return token; });
    made->workspace = std::make_unique<SiteSyncWorkspace>(made->account, std::move(service), disk,
                                                          made->organization);
    return made;
}

void refreshWithChanges(benchmark::State &state)
{
    SiteDouble &site = SiteDouble::shared();
    const std::unique_ptr<Account> setup = accountOnSite(site);
    SiteSyncWorkspace &workspace = *setup->workspace;
    int round = 0;
    qsizetype requests = 0;
    qsizetype downloads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < changedPerRefresh; ++i) {
            const SiteSyncRecord &r =
                workspace.records().at((round * 37 + i * 97) % accountRecords);
            site.command(u"editMeta"_s, {{u"design"_s, *r.remoteID},
                                         {u"meta"_s, JSONObject{{u"round"_s, round}}}});
        }
        ++round;
        site.requests(true);
        state.ResumeTiming();

        runTask(workspace.refresh());
        QHash<qint64, qint64> listed;
        for (const SiteDesignSummary &design : workspace.remoteDesigns())
            listed.insert(design.id, design.revision);
        QList<QUuid> newer;
        for (const SiteSyncRecord &r : workspace.records()) {
            if (r.remoteID && listed.value(*r.remoteID) > r.revision.value_or(0))
                newer.append(r.id);
        }
        for (const QUuid &id : std::as_const(newer))
            runTask(workspace.synchronize(id));

        state.PauseTiming();
        const QList<JSONObject> seen = site.requests(true);
        requests = seen.size();
        downloads = std::count_if(seen.begin(), seen.end(), [](const JSONObject &request) {
            return request.value(u"path"_s).toString().endsWith(u"get_design.php"_s);
        });
        state.ResumeTiming();
    }
    state.counters["requests"] = double(requests);
    state.counters["downloads"] = double(downloads);
    state.counters["changed"] = changedPerRefresh;
}
BENCHMARK(refreshWithChanges)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(5);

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

// The scenario with one more character in the title of one activity halfway through, sharing
// everything else with the original as an editor's copy does.
Scenario typed(const Scenario &scenario, int keystroke)
{
    Scenario next = scenario;
    JSONArray &moments = *next.fields[u"sessions"_s].mutableArray();
    JSONObject &moment = *moments.mutableAt(moments.size() / 2).mutableObject();
    JSONArray &activities = *moment[u"activities"_s].mutableArray();
    JSONObject &activity = *activities.mutableAt(activities.size() / 2).mutableObject();
    const QString title = activity.value(u"title"_s).toString() + QChar(u'a' + keystroke % 26);
    activity.insert(u"title"_s, title);
    return next;
}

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
        Scenario next = typed(current, keystroke++);
        state.ResumeTiming();
        workspace.stage(identity, next, current, true);
        current = std::move(next);
    }
    state.counters["activities"] = scenarioActivities;
}
BENCHMARK(stageKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
