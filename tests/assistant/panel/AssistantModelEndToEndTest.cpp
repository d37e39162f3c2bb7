/*
 * Sends messages through the assistant's model and its real provider client to a local HTTP server
 * that plays scripted replies. Each test queues a reply, calls send() to get a task, and runs that
 * task to its end; the checks then look at the model's messages or at the body the server
 * received. Cancelling and destroying the model are tried against a reply delayed by 20 seconds,
 * so a prompt end shows that the request was really stopped.
 */
#include "assistant/engine/AssistantPlanning.h"
#include "assistant/panel/AssistantModel.h"
#include "support/FakeCredentials.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::FakeHttpServer;

namespace {

// Builds a chat completion whose content is itself JSON written out as a string, so the reply is
// encoded twice: once alone, then inside choices[0].message.content. A positive waitMs puts a
// pause before the response; with 0 the script holds the response alone.
FakeHttpServer::Script completion(const JSONObject &reply, int waitMs = 0)
{
    const QByteArray content = JSONValue(reply).toJson({false});
    const QByteArray body =
        JSONValue(JSONObject{{u"choices"_s,
                              JSONArray{JSONObject{
                                  {u"message"_s,
                                   JSONObject{{u"content"_s, QString::fromUtf8(content)}}}}}}})
            .toJson({false});
    FakeHttpServer::Script script;
    if (waitMs > 0)
        script.append(FakeHttpServer::wait(waitMs));
    script.append(FakeHttpServer::response(200, body, {{"Content-Type", "application/json"}}));
    return script;
}

struct Fixture
{
    // The closure reads profile when it is called, so a test can set or clear it after the model
    // exists. model comes last among the members and is destroyed first, while the keys and the
    // profile it refers to are still there.
    Fixture()
        : model(keys, [this] { return profile; })
    {
    }
    AIConfiguration configuration() const
    {
        return AIConfiguration{u"compatible"_s, server.url(u"/v1"_s).toString(), u"m"_s,
                               AIEffort::low};
    }
    FakeHttpServer server;
    test::FakeCredentials keys;
    QString profile;
    AssistantModel model;
};

Scenario open()
{
    return Scenario(JSONObject{{u"meta"_s, JSONObject{{u"name"_s, u"Ouvert"_s}}},
                               {u"sessions"_s, JSONArray{}}});
}

} // namespace

// The whole road of a message: the model's turn, the provider client and an HTTP server.
TEST(AssistantModelEndToEnd, AMessageGoesThroughTheRealClient)
{
    Fixture f;
    f.profile = u"J’enseigne la physique au lycée."_s;
    f.server.enqueue(completion({{u"kind"_s, u"message"_s}, {u"message"_s, u"Bonjour !"_s}}));
    std::optional<QCoro::Task<void>> task = f.model.send(u"Salut"_s, open(), f.configuration());
    ASSERT_TRUE(task);
    test::runTask(std::move(*task));
    EXPECT_FALSE(f.model.error()) << f.model.error()->toStdString();
    ASSERT_EQ(f.model.messages().size(), 2);
    EXPECT_EQ(f.model.messages()[1].text, u"Bonjour !"_s);

    ASSERT_EQ(f.server.requests().size(), 1);
    const JSONArray messages =
        JSONValue::parse(f.server.requests()[0].body).toObject().value(u"messages"_s).toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0]
                    .toObject()
                    .value(u"content"_s)
                    .toString()
                    .contains(u"J’enseigne la physique au lycée."_s));
    // The second message's content is a JSON text, so it takes a parse of its own after the
    // body's. It holds the conversation and the open scenario side by side.
    const JSONObject context =
        JSONValue::parse(messages[1].toObject().value(u"content"_s).toString().toUtf8()).toObject();
    EXPECT_EQ(context.value(u"conversation"_s),
              JSONValue(JSONArray{JSONObject{{u"role"_s, u"user"_s}, {u"content"_s, u"Salut"_s}}}));
    EXPECT_EQ(context.value(u"scenario"_s), JSONValue(open().fields));
}

TEST(AssistantModelEndToEnd, CancelStopsTheRequestInFlightAtOnce)
{
    Fixture f;
    f.server.enqueue(
        completion({{u"kind"_s, u"message"_s}, {u"message"_s, u"Trop tard"_s}}, 20'000));
    std::optional<QCoro::Task<void>> task = f.model.send(u"Salut"_s, open(), f.configuration());
    ASSERT_TRUE(task);
    // Cancelling before the request reaches the server would not test one in flight.
    ASSERT_TRUE(f.server.waitForRequests(1));
    QElapsedTimer elapsed;
    elapsed.start();
    f.model.cancel();
    test::runTask(std::move(*task));
    // The bound is far above what a cancellation needs and far below the 20,000 ms reply.
    // Cancelling leaves no error, and only the teacher's line remains.
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_FALSE(f.model.busy());
    EXPECT_FALSE(f.model.error());
    EXPECT_EQ(f.model.messages().size(), 1);
}

TEST(AssistantModelEndToEnd, CreationStartsWithTheWelcomeLineOnce)
{
    Fixture f;
    f.profile = u"Professeur de français."_s;
    f.model.beginCreation();
    ASSERT_EQ(f.model.messages().size(), 1);
    EXPECT_EQ(f.model.messages()[0].role, u"Assistant"_s);
    EXPECT_EQ(f.model.messages()[0].text, AssistantPlanning::welcome(u"Professeur de français."_s));
    f.model.beginCreation();
    EXPECT_EQ(f.model.messages().size(), 1);
    f.profile.clear();

    // The welcome line is part of what the model sees.
    f.server.enqueue(completion({{u"kind"_s, u"message"_s}, {u"message"_s, u"Très bien."_s}}));
    std::optional<QCoro::Task<void>> task =
        f.model.send(u"Un cours de 2 h"_s, open(), f.configuration());
    ASSERT_TRUE(task);
    test::runTask(std::move(*task));
    const JSONArray messages =
        JSONValue::parse(f.server.requests()[0].body).toObject().value(u"messages"_s).toArray();
    const JSONObject context =
        JSONValue::parse(messages[1].toObject().value(u"content"_s).toString().toUtf8()).toObject();
    // Two entries: the welcome line, then the teacher's message.
    EXPECT_EQ(context.value(u"conversation"_s).toArray().size(), 2);
}

// Closing the window destroys the model while its request is in flight.
TEST(AssistantModelEndToEnd, AModelDestroyedMidRequestStopsIt)
{
    FakeHttpServer server;
    test::FakeCredentials keys;
    auto model = std::make_unique<AssistantModel>(keys);
    server.enqueue(completion({{u"kind"_s, u"message"_s}, {u"message"_s, u"Trop tard"_s}}, 20'000));
    const AIConfiguration configuration{u"compatible"_s, server.url(u"/v1"_s).toString(), u"m"_s,
                                        AIEffort::low};
    // The task is held apart from the model and outlives it. After reset() it must still run to
    // its end, and within the bound, so it cannot be waiting for the delayed reply. The server and
    // the keys are declared first and outlive the model.
    std::optional<QCoro::Task<void>> task = model->send(u"Salut"_s, open(), configuration);
    ASSERT_TRUE(task);
    ASSERT_TRUE(server.waitForRequests(1));
    QElapsedTimer elapsed;
    elapsed.start();
    model.reset();
    test::runTask(std::move(*task));
    EXPECT_LT(elapsed.elapsed(), 2000);
}
