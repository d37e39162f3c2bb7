/*
 * Drafts a plan of thirty moments with the real AIClient talking to a local fake server, once with
 * good replies and once with a server error in their midst, for each of two seeds. The replies are
 * queued first, then a Generate callback joins the drafting to the client and hands it the cancel
 * token. A good run must give the titles in plan order with one request per moment; a failing run
 * must end early with the provider's own error.
 */
#include "ai/clients/AIClient.h"
#include "assistant/engine/AssistantPlanDrafting.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"
#include "support/DraftedMomentReply.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <memory>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::draftedMomentReply;
using test::FakeHttpServer;

// Thirty moments through the real client and a local server answering after random delays,
// seeded; in one run of each pair a request fails with a server error, and the requests still
// running are dropped at once instead of being waited for.
TEST(PlanDraftingServer, ThirtyMomentsWithRandomDelaysAndAServerFailure)
{
    L10n::Scope fr(u"fr"_s);
    for (const quint32 seed : {3u, 11u}) {
        for (const bool fail : {false, true}) {
            // The label holds both loop values: 30 and 31 for seed 3, 110 and 111 for seed 11.
            SCOPED_TRACE(seed * 10 + fail);
            QRandomGenerator random(seed);
            FakeHttpServer server;
            // Between 6 and 23, so at least six replies, as many as may run at once, are queued
            // before the error and at least six after it. It is drawn in both runs, which keeps
            // the delays before that place the same.
            const int failing = int(random.bounded(6, 24));
            for (int i = 0; i < 30; ++i) {
                // Replies queued after the error take 20 seconds, twice the bound checked at the
                // end, so waiting for a single one of them fails the test.
                if (fail && i == failing)
                    server.enqueue(
                        FakeHttpServer::Script{FakeHttpServer::wait(5)} +
                        FakeHttpServer::response(500, "{\"error\":{\"message\":\"panne\"}}",
                                                 {{"Content-Type", "application/json"}}));
                else if (fail && i > failing)
                    server.enqueue(draftedMomentReply(20'000));
                else
                    server.enqueue(draftedMomentReply(int(random.bounded(1, 30))));
            }
            std::unique_ptr<QNetworkAccessManager> network(makeNetworkAccess(nullptr));
            const AIConfiguration configuration{u"compatible"_s, server.url(u"/v1"_s).toString(),
                                                u"m"_s, AIEffort::low};
            AssistantConversation::Generate generate = [&](QString system, QString user,
                                                           CancelToken *cancel) {
                // The token must reach the network session: it is how the drafting drops a request
                // that is still running.
                return AIClient::generate(std::move(system), std::move(user), configuration, {},
                                          NetworkSession{network.get(), cancel, 1.0});
            };
            JSONArray sessions;
            for (int i = 0; i < 30; ++i)
                sessions.append(JSONObject{{u"title"_s, u"M%1"_s.arg(i)},
                                           {u"duration"_s, 10},
                                           {u"outline"_s, u"Étape"_s}});
            const Scenario working(JSONObject{{u"meta"_s, JSONObject{{u"name"_s, u"Cours"_s}}},
                                              {u"sessions"_s, JSONArray{}}});
            QElapsedTimer elapsed;
            elapsed.start();
            try {
                const AssistantConversation::Drafted drafted =
                    test::runTask(AssistantConversation::drafted(
                        JSONObject{{u"sessions"_s, sessions}}, working, working, {}, QString(), 6,
                        {}, generate, nullptr));
                // Exactly one outcome fits each run: returning is an error when a failure was
                // queued, and throwing is an error when none was.
                EXPECT_FALSE(fail);
                // Thirty requests for thirty moments means that no reply was sent back for
                // correction.
                EXPECT_EQ(drafted.requests, 30);
                const JSONArray written = drafted.scenario.value(u"sessions"_s).toArray();
                for (int i = 0; i < 30; ++i)
                    EXPECT_EQ(written[i].toObject().value(u"title"_s), JSONValue(u"M%1"_s.arg(i)));
            } catch (const ScenarioError &error) {
                EXPECT_TRUE(fail) << error.message().toStdString();
                // That prefix belongs to replies refused for their content; a server error must
                // come through without it.
                EXPECT_FALSE(error.message().startsWith(u"La rédaction du moment"_s));
            }
            EXPECT_LT(elapsed.elapsed(), 10'000);
        }
    }
}
