/*
 * Tests the ChatGPT answer and model list calls against a local server that plays scripted
 * replies. A test queues replies, runs the call through a session redirected to that server, then
 * checks the result and the requests the server recorded. The replies cover event streams, plain
 * JSON, a refused reasoning option and broken bodies. Refusals of that option are remembered per
 * model outside the session, so the state has to be cleared between tests.
 */
#include "ai/accounts/ChatGPTAPI.h"

#include "ai/accounts/OAuthServiceError.h"
#include "model/JSONValue.h"
#include "model/UserError.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"
#include "support/ai/accounts/AccountCalls.h"
#include "support/ai/accounts/RedirectingAccess.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::FakeHttpServer;

namespace {

// The member order matters: the access needs the port of a server that already exists, and the
// session keeps a pointer to the access. Destruction runs the other way round, so neither is left
// pointing at a dead object.
struct Fixture
{
    // Every question here uses the model gpt-x. A refusal left over from another test would make
    // the first request go out without its reasoning field.
    Fixture() { ChatGPTAPI::forgetRefusedReasoning(); }
    FakeHttpServer server;
    test::RedirectingAccess access{server.port()};
    NetworkSession session{&access, nullptr, 1.0};

    QString ask(AIEffort effort = AIEffort::medium)
    {
        return test::runTask(ChatGPTAPI::response(u"gpt-x"_s, effort, u"Tu aides."_s,
                                                  u"Une séance ?"_s, u"tok-1"_s, session));
    }
    // The index counts requests in order of arrival, retries included: after one refusal, 0 is the
    // first attempt and 1 the retry.
    JSONObject sentBody(int index) const
    {
        return JSONValue::parse(server.requests().at(index).body).toObject();
    }
};

// The mixed case and the charset parameter are deliberate: neither may keep the body from being
// read as an event stream.
FakeHttpServer::Script events(const QByteArray &text)
{
    return FakeHttpServer::response(200, text,
                                    {{"Content-Type", "Text/Event-Stream; charset=utf-8"}});
}

// Mixes what a reader of event streams must cope with: CRLF and LF line ends, an event without
// text, a comment line, and a two-byte character. The two deltas join into one answer, and the
// delta after the completed event must be dropped.
const QByteArray streamed =
    "event: response.created\r\ndata: {\"type\":\"response.created\"}\r\n\r\n"
    ": keep-alive\n\n"
    "data: {\"type\":\"response.output_text.delta\",\"delta\":\"Activit\xc3\xa9 \"}\n\n"
    "data: {\"type\":\"response.output_text.delta\",\"delta\":\"de groupe\"}\n\n"
    "data: {\"type\":\"response.completed\",\"response\":{\"usage\":{\"output_tokens\":7}}}\n\n"
    "data: {\"type\":\"response.output_text.delta\",\"delta\":\" ignored\"}\n\n";

} // namespace

TEST(ChatGPTAPI, StreamedAnswerInPieces)
{
    // One byte at a time cuts the accented letter and the CRLF pairs in two, so decoding cannot be
    // done piece by piece. 1000 is more than the whole stream.
    for (int piece : {1, 3, 1000}) {
        SCOPED_TRACE(piece);
        Fixture f;
        f.server.enqueue(FakeHttpServer::inPieces(events(streamed), piece, 0));
        EXPECT_EQ(f.ask(), u"Activité de groupe"_s);
        const FakeHttpServer::Request &request = f.server.requests().at(0);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/v1/responses");
        EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
        EXPECT_EQ(request.header("Accept"), "text/event-stream");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        const JSONObject body = f.sentBody(0);
        // The full list of keys is compared, so a field added to the request fails here as well as
        // a missing one.
        EXPECT_EQ(body.keys(), (QStringList{u"input"_s, u"instructions"_s, u"model"_s,
                                            u"reasoning"_s, u"store"_s, u"stream"_s}));
        EXPECT_EQ(body.value(u"reasoning"_s).toObject().value(u"effort"_s), u"medium"_s);
        EXPECT_EQ(body.value(u"input"_s).toArray().at(0).toObject().value(u"content"_s),
                  u"Une séance ?"_s);
        EXPECT_EQ(body.value(u"store"_s).boolean(), false);
    }
}

TEST(ChatGPTAPI, RefusedEffortIsRetriedOnceThenRemembered)
{
    Fixture f;
    f.server.enqueue(FakeHttpServer::response(400,
                                              "{\"error\":{\"code\":\"unsupported_parameter\"}}",
                                              {{"Content-Type", "application/json"}}));
    f.server.enqueue(events("data: {\"type\":\"response.output_text.delta\",\"delta\":\"ok\"}\n\n"
                            "data: {\"type\":\"response.completed\"}\n\n"));
    EXPECT_EQ(f.ask(AIEffort::high), u"ok"_s);
    // The option is left out of the retry only after the server has refused it; the caller sees
    // the answer "ok" and not the 400.
    EXPECT_TRUE(f.sentBody(0).contains(u"reasoning"_s));
    EXPECT_FALSE(f.sentBody(1).contains(u"reasoning"_s));
    EXPECT_TRUE(ChatGPTAPI::refusesReasoning(u"gpt-x"_s));

    // Only one reply is queued for the second question. The remembered refusal must spare the
    // first attempt, so request 2 already goes without the option.
    f.server.enqueue(events("data: {\"type\":\"response.output_text.delta\",\"delta\":\"again\"}\n"
                            "\ndata: {\"type\":\"response.completed\"}\n\n"));
    EXPECT_EQ(f.ask(AIEffort::high), u"again"_s);
    EXPECT_FALSE(f.sentBody(2).contains(u"reasoning"_s));
}

TEST(ChatGPTAPI, ErrorAnswers)
{
    // A row expects either a service error, given by status and code, or a text for the user,
    // written with status 0. In "refused twice" the first 400 carries no code and is still
    // retried; the reported "x" comes from the second. The failed event keeps status 200, because
    // the failure arrives inside a successful HTTP reply.
    struct Case
    {
        const char *what;
        QList<FakeHttpServer::Script> scripts;
        int status;
        std::optional<QString> code;
        QString message;
    };
    // Expected when a stream ends without its completed event: the text received so far, "half",
    // is not handed out as an answer.
    const QString incomplete =
        u"La réponse ChatGPT est incomplète. Aucune proposition n’a été appliquée."_s;
    const Case cases[] = {
        {"expired token",
         {FakeHttpServer::response(401, "{\"error\":{\"code\":\"token_expired\"}}")},
         401,
         u"token_expired"_s,
         {}},
        {"html 502", {FakeHttpServer::response(502, "<html/>")}, 502, std::nullopt, {}},
        {"refused twice",
         {FakeHttpServer::response(400, "{}"), FakeHttpServer::response(400, "{\"error\":"
                                                                             "{\"code\":\"x\"}}")},
         400,
         u"x"_s,
         {}},
        {"stream without completion",
         {events("data: {\"type\":\"response.output_text.delta\",\"delta\":\"half\"}\n\n")},
         0,
         std::nullopt,
         incomplete},
        {"failed event",
         {events("data: {\"type\":\"response.failed\"}\n\n")},
         200,
         std::nullopt,
         {}},
        {"bad UTF-8 line",
         {events("data: \xff\n\n")},
         0,
         std::nullopt,
         u"Le flux ChatGPT n’est pas encodé correctement."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each row, so that neither recorded requests nor a remembered refusal
        // reach the next one.
        Fixture f;
        for (const FakeHttpServer::Script &script : c.scripts)
            f.server.enqueue(script);
        test::expectFailure([&] { f.ask(); }, c.status, c.code, c.message);
    }
}

TEST(ChatGPTAPI, UndeclaredBodies)
{
    Fixture f;
    // The request asks for a stream, but a complete JSON object is accepted too, its text taken
    // from the output content.
    f.server.enqueue(FakeHttpServer::response(
        200,
        "{\"object\":\"response\",\"status\":\"completed\",\"output\":[{\"content\":[{\"type\":"
        "\"output_text\",\"text\":\"JSON\"}]}]}",
        {{"Content-Type", "application/json"}}));
    EXPECT_EQ(f.ask(), u"JSON"_s);
    // No content type is given, so the body itself must show that it is a stream. It starts with a
    // blank line, mixes line ends, and its last event has no blank line after it, yet still counts
    // as completed.
    f.server.enqueue(FakeHttpServer::response(
        200, "\ndata: {\"type\":\"response.output_text.delta\",\"delta\":\"sse\"}\r\n\r\n"
             "data: {\"type\":\"response.completed\"}\r\n"));
    EXPECT_EQ(f.ask(), u"sse"_s);

    struct Case
    {
        QByteArray body;
        QString message;
    };
    const Case cases[] = {
        {"{\"object\":\"response\",\"status\":\"in_progress\"}",
         u"La réponse ChatGPT est incomplète. Aucune proposition n’a été appliquée."_s},
        {"<html>",
         u"ChatGPT a renvoyé une réponse illisible (HTTP 203). Réessayez ; si le problème "
         u"persiste, vérifiez votre connexion réseau et l’accès à votre abonnement dans "
         u"« Gérer l’utilisation »."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.constData());
        try {
            // Called directly with an unusual status, 203, to show that the number in the message
            // is the one passed in.
            ChatGPTAPI::nonStreamingResult(c.body, 203);
            ADD_FAILURE();
        } catch (const UserError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    try {
        ChatGPTAPI::nonStreamingResult("{\"status\":\"failed\"}", 201);
        ADD_FAILURE();
    } catch (const OAuthServiceError &error) {
        EXPECT_EQ(error.status(), 201);
        EXPECT_EQ(error.code(), std::nullopt);
    }
}

TEST(ChatGPTAPI, ModelList)
{
    // Of the six entries two remain. "h" is hidden, the second "a" is a duplicate and does not
    // replace the first name, the empty slug is dropped, and "n" does not say that it is listed.
    // "b" stays without a display name.
    Fixture f;
    f.server.enqueue(FakeHttpServer::response(
        200, "{\"models\":[{\"slug\":\"a\",\"visibility\":\"list\",\"display_name\":\"A\"},"
             "{\"slug\":\"h\",\"visibility\":\"hide\"},{\"slug\":\"b\",\"visibility\":\"list\"},"
             "{\"slug\":\"a\",\"visibility\":\"list\",\"display_name\":\"again\"},"
             "{\"slug\":\"\",\"visibility\":\"list\"},{\"slug\":\"n\"}]}"));
    const QList<AIModel> models = test::runTask(ChatGPTAPI::models(u"tok"_s, f.session));
    EXPECT_EQ(models, (QList<AIModel>{{u"a"_s, std::nullopt, u"A"_s},
                                      {u"b"_s, std::nullopt, std::nullopt}}));
    EXPECT_EQ(f.server.requests().at(0).target, "/v1/models");
    EXPECT_EQ(f.server.requests().at(0).header("Authorization"), "Bearer tok");

    // Another list, or no JSON at all, is no list of this account's models.
    for (const QByteArray &body : {QByteArray("{\"data\":[]}"), QByteArray("<html>portail</html>"),
                                   QByteArray("{\"models\":\xff}")}) {
        // All these bodies arrive with status 200, so the refusal rests on the content alone. The
        // last one holds a byte that is not valid UTF-8.
        SCOPED_TRACE(body.constData());
        f.server.enqueue(FakeHttpServer::response(200, body));
        EXPECT_EQ(test::failureOf(ChatGPTAPI::models(u"tok"_s, f.session)),
                  u"ChatGPT n’a pas renvoyé les modèles disponibles pour ce compte."_s);
    }
}
