/*
 * Sends one generation through AIClient with the standard account clients installed and checks
 * both ends: the text put together from the streamed events, and the request a local fake server
 * received.
 */
#include "ai/accounts/AIAccountClientsStandard.h"

#include "ai/accounts/ChatGPTAPI.h"
#include "model/JSONValue.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"
#include "support/ai/accounts/RedirectingAccess.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::FakeHttpServer;

// The application's AIClient reaches the account providers only through these clients; a
// ChatGPT generation must arrive at the Responses API with the account's token.
TEST(AIAccountClientsStandard, ChatGPTGenerationGoesThroughTheResponsesAPI)
{
    ChatGPTAPI::forgetRefusedReasoning();
    // The clients are installed on the class, not on an object, so they are taken out again right
    // after the call, ahead of the assertions that could end the test early.
    AIClient::setAccountClients(standardAccountClients());
    FakeHttpServer server;
    test::RedirectingAccess access{server.port()};
    server.enqueue(FakeHttpServer::response(
        200,
        "data: {\"type\":\"response.output_text.delta\",\"delta\":\"Bonjour\"}\n\n"
        "data: {\"type\":\"response.completed\"}\n\n",
        {{"Content-Type", "text/event-stream"}}));

    // The model name carries a space on both sides; the request body below must hold it trimmed,
    // as gpt-x.
    const AIConfiguration configuration{u"chatgpt"_s,
                                        AIProvider(AIProvider::chatgpt).defaultEndpoint(),
                                        u" gpt-x "_s, AIEffort::high};
    const QString reply = test::runTask(AIClient::generate(
        u"Tu aides."_s, u"Une séance ?"_s, configuration, u"tok-1"_s, {&access, nullptr, 1.0}));
    AIClient::setAccountClients({});

    EXPECT_EQ(reply, u"Bonjour"_s);
    // An ASSERT, because at(0) below needs a request to be there.
    ASSERT_EQ(server.requests().size(), 1);
    const FakeHttpServer::Request &request = server.requests().at(0);
    EXPECT_EQ(request.target, "/v1/responses");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
    const JSONObject body = JSONValue::parse(request.body).toObject();
    EXPECT_EQ(body.value(u"model"_s), u"gpt-x"_s);
    EXPECT_EQ(body.value(u"instructions"_s), u"Tu aides."_s);
    EXPECT_EQ(body.value(u"reasoning"_s).toObject().value(u"effort"_s), u"high"_s);
}
