// Drafts a plan of 30 moments through the real provider client against a local
// OpenAI-compatible server that answers each request after 50 ms, at 6, 3 and 1 moments at a
// time, and prints each run's wall time beside the ideal ⌈30 / parallelism⌉ × 50 ms, then the
// peak memory above the idle process.
// Usage: bench_drafting [runs]

#include "ai/clients/AIClient.h"
#include "assistant/engine/AssistantPlanDrafting.h"
#include "platform/CancelToken.h"
#include "support/DraftedMomentReply.h"
#include "support/FakeHttpServer.h"
#include "support/ProcStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::draftedMomentReply;
using test::FakeHttpServer;

namespace {

constexpr int kMoments = 30;
constexpr int kReplyMs = 50;

JSONObject plan()
{
    JSONArray sessions;
    for (int i = 0; i < kMoments; ++i)
        sessions.append(JSONObject{{u"title"_s, u"Moment %1"_s.arg(i + 1)},
                                   {u"duration"_s, 10},
                                   {u"outline"_s, u"Une étape du cours."_s}});
    return JSONObject{{u"meta"_s, JSONObject{{u"name"_s, u"Cours"_s}}}, {u"sessions"_s, sessions}};
}

QCoro::Task<int> runAll(int runs)
{
    NetworkSession session;
    session.manager = makeNetworkAccess(qApp);
    // A server of its own for each run: the test server keeps every request it reads, which is
    // not the application's memory.
    std::unique_ptr<FakeHttpServer> server;
    AIConfiguration configuration{u"compatible"_s, {}, u"bench"_s, AIEffort::low};
    const Scenario working(
        JSONObject{{u"meta"_s, JSONObject{{u"name"_s, u"Cours"_s}}}, {u"sessions"_s, JSONArray{}}});
    AssistantConversation::Generate generate = [&](QString system, QString user,
                                                   CancelToken *cancel) {
        NetworkSession request = session;
        request.cancel = cancel;
        return AIClient::generate(std::move(system), std::move(user), configuration, QString(),
                                  request);
    };
    const long idle = test::statusKilobytes("VmRSS:");
    int failures = 0;
    for (const int parallelism : {6, 3, 1}) {
        const double ideal = std::ceil(double(kMoments) / parallelism) * kReplyMs;
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            server = std::make_unique<FakeHttpServer>();
            configuration.endpoint = server->url(u"/v1"_s).toString();
            for (int i = 0; i < kMoments; ++i)
                server->enqueue(draftedMomentReply(
                    kReplyMs, JSONObject{{u"intentions"_s, u"Faire comprendre"_s}}));
            QElapsedTimer clock;
            clock.start();
            QCoro::Task<AssistantConversation::Drafted> drafting = AssistantConversation::drafted(
                plan(), working, working, {}, QString(), parallelism, {}, generate, nullptr);
            const AssistantConversation::Drafted drafted = co_await std::move(drafting);
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (drafted.requests != kMoments)
                ++failures;
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("parallelism %d: min %.1f ms, median %.1f ms; ideal %.0f ms, goal <= %.0f ms "
                    "(median %.2fx ideal)%s\n",
                    parallelism, times.front(), median, ideal, 1.2 * ideal, median / ideal,
                    median <= 1.2 * ideal ? "" : "  MISSED");
    }
    const long peak = test::statusKilobytes("VmHWM:");
    std::printf("memory: idle %ld kB, peak %ld kB, %.1f MB above idle (goal <= 50 MB)\n", idle,
                peak, double(peak - idle) / 1024.0);
    co_return failures;
}

// A free function, so that nothing it uses lives in a lambda that is gone while it waits.
QCoro::Task<void> runAndQuit(int runs, int *status)
{
    try {
        QCoro::Task<int> running = runAll(runs);
        *status = co_await std::move(running);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        *status = 1;
    }
    qApp->quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    int status = 0;
    QTimer::singleShot(
        0, &app, [&] { [[maybe_unused]] QCoro::Task<void> running = runAndQuit(runs, &status); });
    app.exec();
    return status;
}
