/*
 * Runs AIClient against a scripted HTTP server on this computer and checks both the requests it
 * sends and the text the user would see. A test queues one script per expected request, in the
 * order the client will ask, then starts the call through outcome, which folds a reply, a
 * cancellation or a UserError into one string. The fixture shares the server, network manager,
 * cancel token and session between calls. The server's request list grows during a test, so checks
 * look at its last entry or compare counts.
 */
#include "ai/clients/AIClient.h"

#include "model/L10n.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kIncomplete = u"La réponse du modèle est incomplète. Réessayez."_s;
const QString kNoAnswer = u"Le modèle n’a pas renvoyé de réponse."_s;
const QString kInvalid = u"La réponse IA est trop volumineuse ou invalide."_s;
const QString kRunaway = u"Le modèle s’est emballé sans terminer sa réponse. Réessayez ou "
                         u"choisissez un autre modèle."_s;
const QString kCapacity = u"La réponse dépasse la capacité du modèle. Demandez une modification "
                          u"plus courte ou choisissez un autre modèle."_s;
// Starts with the label of the "compatible" provider, so it fits only cases configured with that
// provider.
const QString kNotAReply =
    u"Autre service compatible a répondu autre chose qu’une réponse de modèle."_s;
const QString kNoList = u"Le service n’a pas renvoyé de liste de modèles. Vous pouvez saisir un "
                        u"modèle dans les options avancées."_s;

// The body is sent as given, valid JSON or not, which lets the same helper produce broken and
// compressed replies. Callers add headers such as Content-Encoding through extra.
FakeHttpServer::Script json(const QByteArray &body, int status = 200,
                            FakeHttpServer::Headers extra = {})
{
    extra.prepend({"Content-Type", "application/json"});
    return FakeHttpServer::response(status, body, extra);
}

QByteArray gzipped(const QByteArray &bytes)
{
    z_stream stream{};
    // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own
    // wrapper, matching the "gzip" content encoding the reply announces.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream and gives the worst-case size, so a single deflate
    // call with Z_FINISH can complete. The buffer is cut to total_out afterwards.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), '\0');
    // zlib declares its input pointer as non-const but only reads through it, so casting away
    // const leaves the bytes unchanged.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The default piece of 7 bytes is shorter than the data lines sse writes, so the client has to
// join lines across reads. Bodies of many kilobytes need a larger piece to keep the number of
// writes reasonable.
FakeHttpServer::Script events(const QByteArray &body, int piece = 7)
{
    return FakeHttpServer::inPieces(
        FakeHttpServer::response(200, body, {{"Content-Type", "text/event-stream; charset=utf-8"}},
                                 false),
        piece, 1);
}

// Writes one event per piece, then, if finish is given, a last event with an empty delta and that
// finish reason. Without finish the stream simply ends. Going through JSONValue escapes line feeds
// inside a piece, so each event stays on one data line.
QByteArray sse(const QStringList &pieces, const char *finish = nullptr)
{
    QByteArray out;
    for (const QString &piece : pieces) {
        const JSONValue chunk = JSONObject{
            {u"choices"_s, JSONArray{JSONObject{{u"delta"_s, JSONObject{{u"content"_s, piece}}}}}}};
        out += "data: " + chunk.toJson({false}) + "\n\n";
    }
    if (finish)
        out += QByteArray("data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"") + finish +
               "\"}]}\n\n";
    return out;
}

class AIClientTest : public ::testing::Test
{
protected:
    AIClientTest()
    {
        session.manager = manager;
        session.cancel = &token;
    }
    // The manager was made without a parent, so the fixture owns it. The destructor body runs
    // before members are destroyed, so the server and token still exist while the manager goes
    // away.
    ~AIClientTest() override { delete manager; }

    // The path is part of the configured endpoint. Ollama cases pass an empty one because the
    // client adds /api/... to the server root, while the others extend /v1.
    AIConfiguration config(const QString &provider, const QString &model = u"m1"_s,
                           const QString &path = u"/v1"_s) const
    {
        return AIConfiguration{provider, server.url(path).toString(), model, AIEffort::low};
    }

    QString generate(const AIConfiguration &configuration, const QString &key = {})
    {
        return outcome(
            [&] { return AIClient::generate(u"SYS"_s, u"USER"_s, configuration, key, session); });
    }

    // Takes a callable rather than a task, so an exception thrown while the task is being created
    // is caught as well. The callable also stays alive until runTask returns, which the coroutine
    // lambdas passed here need because their captures live in the lambda object. The "!" prefix
    // keeps an error apart from a reply with the same text; other exception types pass through and
    // fail the test.
    template <typename F> static QString outcome(F &&start)
    {
        try {
            return runTask(start());
        } catch (const CancellationError &) {
            return u"<cancelled>"_s;
        } catch (const UserError &error) {
            return u"!"_s + error.message();
        }
    }

    FakeHttpServer server;
    QNetworkAccessManager *manager = makeNetworkAccess(nullptr);
    CancelToken token;
    NetworkSession session;
};

JSONObject bodyOf(const FakeHttpServer::Request &request)
{
    return JSONValue::parse(request.body).toObject();
}

} // namespace

// Compares complete request bodies, so an unexpected extra field fails as surely as a missing one.
// The providers in the table ask for a single JSON reply; lmstudio and ollama, checked after it,
// ask for a stream.
TEST_F(AIClientTest, ChatRequestsByProvider)
{
    const JSONArray messages{JSONObject{{u"role"_s, u"system"_s}, {u"content"_s, u"SYS"_s}},
                             JSONObject{{u"role"_s, u"user"_s}, {u"content"_s, u"USER"_s}}};
    const QByteArray reply = R"({"choices":[{"message":{"content":"ok"}}]})";
    const struct
    {
        const char16_t *provider;
        const char16_t *key;
        const char *path;
        // Fields expected beyond model and messages. Only anthropic carries a token limit here.
        JSONObject extra;
    } cases[] = {
        {u"compatible", u"", "/v1/chat/completions", {{u"stream"_s, false}}},
        {u"openai", u" sk-1 ", "/v1/chat/completions", {{u"stream"_s, false}}},
        {u"mistral", u"k", "/v1/chat/completions", {{u"stream"_s, false}}},
        {u"gemini", u"k", "/v1/chat/completions", {{u"stream"_s, false}}},
        {u"anthropic",
         u"k",
         "/v1/chat/completions",
         {{u"stream"_s, false}, {u"max_tokens"_s, 16000}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.provider).toStdString());
        server.enqueue(json(reply));
        // Requests of earlier cases are still in the list, so the count before the call is what
        // proves that this call sent exactly one.
        const qsizetype before = server.requests().size();
        EXPECT_EQ(generate(config(QString::fromUtf16(c.provider)), QString::fromUtf16(c.key)),
                  u"ok"_s);
        ASSERT_EQ(server.requests().size(), before + 1);
        const FakeHttpServer::Request &request = server.requests().last();
        EXPECT_EQ(request.method, QByteArray("POST"));
        EXPECT_EQ(request.target, QByteArray(c.path));
        EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
        const QString key = QString::fromUtf16(c.key);
        // An empty key must leave the header out altogether rather than send "Bearer" with nothing
        // after it.
        EXPECT_EQ(request.hasHeader("Authorization"), !key.isEmpty());
        if (!key.isEmpty()) {
            // The key goes out untrimmed (HTTP itself drops the trailing blank).
            EXPECT_EQ(request.header("Authorization"),
                      QByteArray("Bearer " + key.toUtf8()).trimmed());
        }
        JSONObject expected = c.extra;
        expected.insert(u"model"_s, u"m1"_s);
        expected.insert(u"messages"_s, messages);
        EXPECT_EQ(bodyOf(request), expected) << request.body.toStdString();
        EXPECT_FALSE(request.hasHeader("Cookie"));
    }

    // The local servers stream.
    server.enqueue(events(sse({u"a"_s}, "stop")));
    EXPECT_EQ(generate(config(u"lmstudio"_s)), u"a"_s);
    EXPECT_EQ(bodyOf(server.requests().last()), (JSONObject{{u"model"_s, u"m1"_s},
                                                            {u"messages"_s, messages},
                                                            {u"stream"_s, true},
                                                            {u"max_tokens"_s, 12000}}));
    // A single object with "done" set and no line feed after it is already a complete Ollama
    // stream.
    server.enqueue(json(R"({"message":{"content":"b"},"done":true})"));
    EXPECT_EQ(generate(config(u"ollama"_s, u"llama"_s, {})), u"b"_s);
    EXPECT_EQ(server.requests().last().target, QByteArray("/api/chat"));
    // Ollama takes the limit of 12000 as num_predict inside options, where lmstudio takes it as a
    // top-level max_tokens.
    EXPECT_EQ(bodyOf(server.requests().last()),
              (JSONObject{{u"model"_s, u"llama"_s},
                          {u"messages"_s, messages},
                          {u"stream"_s, true},
                          {u"format"_s, u"json"_s},
                          {u"think"_s, false},
                          {u"options"_s, JSONObject{{u"num_predict"_s, 12000}}}}));
}

// The requests are only built and inspected, not sent, so the internet address is never contacted.
TEST_F(AIClientTest, TimeOutsFollowWhereTheServiceRuns)
{
    const AIConfiguration internet{u"compatible"_s, u"https://llm.example.org/v1"_s, u"m"_s,
                                   AIEffort::low};
    const HttpRequest remote = AIClient::chatRequest(u"s"_s, u"u"_s, internet, {});
    EXPECT_EQ(remote.idleTimeout, 180s);
    EXPECT_EQ(remote.totalTimeout, 240s);
    // Same provider as above, but the address is the fake server on this computer. The address,
    // not the provider, lifts the limits from 180 s and 240 s to 900 s for both.
    const HttpRequest local = AIClient::chatRequest(u"s"_s, u"u"_s, config(u"compatible"_s), {});
    EXPECT_EQ(local.idleTimeout, 900s);
    EXPECT_EQ(local.totalTimeout, 900s);
    // A streamed reply shows progress as it arrives, so the silence allowed, 300 s, can be much
    // shorter than the 1800 s for the whole answer.
    const HttpRequest streamed = AIClient::chatRequest(u"s"_s, u"u"_s, config(u"ollama"_s), {});
    EXPECT_EQ(streamed.idleTimeout, 300s);
    EXPECT_EQ(streamed.totalTimeout, 1800s);
    EXPECT_EQ(AIClient::modelsRequest(internet, {}).idleTimeout, 15s);
    EXPECT_EQ(AIClient::probeRequest(internet, {}).idleTimeout, 90s);
}

// Separates the ways a non-streamed reply can fail. Valid JSON of the wrong top-level type, such
// as [1,2], gives kInvalid; an object without text content gives kNoAnswer; bytes that do not
// parse as JSON give kNotAReply. Error statuses are reported by number with advice, and a redirect
// is refused instead of followed. Blanks around a good answer are kept.
TEST_F(AIClientTest, AnswersStatusesAndBrokenReplies)
{
    const struct
    {
        FakeHttpServer::Script script;
        QString expected;
    } cases[] = {
        {json(R"({"choices":[{"message":{"content":"  spaced  "}}]})"), u"  spaced  "_s},
        {json(R"({"choices":[]})"), u"!"_s + kNoAnswer},
        {json(R"({"choices":[{"message":{"content":7}}]})"), u"!"_s + kNoAnswer},
        {json(R"([1,2])"), u"!"_s + kInvalid},
        {json("{}", 401), u"!HTTP 401. Vérifiez votre clé API et les autorisations du modèle."_s},
        {json("{}", 429),
         u"!HTTP 429. Quota ou limite de requêtes atteint. Réessayez plus tard."_s},
        {json("{}", 500), u"!HTTP 500. Le serveur IA n’a pas pu traiter la demande."_s},
        {FakeHttpServer::response(302, {}, {{"Location", "http://127.0.0.1:1/"}}),
         u"!HTTP 302. Redirection refusée. Indiquez directement l’adresse finale."_s},
        // A 200 that is no model reply at all says so, not where the JSON reader stopped.
        {FakeHttpServer::response(200, "<!DOCTYPE html><html><body>Proxy</body></html>",
                                  {{"Content-Type", "text/html"}}),
         u"!"_s + kNotAReply},
        {json("{\"choices\":\xff\xfe}"), u"!"_s + kNotAReply},
        {json(gzipped(QByteArray(4'000'000, '\0')), 200, {{"Content-Encoding", "gzip"}}),
         u"!"_s + kNotAReply},
        {{FakeHttpServer::close()},
         u"!Impossible de joindre le service. Ouvrez Autre service compatible et démarrez son "
         u"serveur, puis réessayez."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        server.enqueue(c.script);
        EXPECT_EQ(generate(config(u"compatible"_s)), c.expected);
    }
    // Qt sends a request again, once, when the connection closed before any head.
    EXPECT_EQ(server.requests().size(), qsizetype(std::size(cases)) + 1);

    // A body one byte over the limit never reaches the JSON reader.
    QByteArray huge = R"({"choices":[{"message":{"content":")";
    // The closing text after the filler is 5 bytes long, so the filler is the limit plus one,
    // minus the opening already in huge, minus 5. The total is then exactly one byte over the
    // limit.
    huge += QByteArray(AIClient::kBodyLimit + 1 - huge.size() - 5, 'x') + R"("}}]})";
    ASSERT_EQ(huge.size(), AIClient::kBodyLimit + 1);
    server.enqueue(json(huge));
    EXPECT_EQ(generate(config(u"compatible"_s)), u"!La réponse du serveur est trop volumineuse."_s);
}

// Checks that a failure to connect or a time-out is worded for the service concerned: a local one
// is to be started or given a lighter model, a remote one calls for checking the connection or
// waiting.
TEST_F(AIClientTest, ConnectionFailuresNameTheService)
{
    const AIConfiguration ollama{u"ollama"_s, refusedAddress().toString(), u"llama"_s,
                                 AIEffort::low};
    EXPECT_EQ(generate(ollama), u"!Impossible de joindre le service. Ouvrez Ollama et démarrez "
                                u"son serveur, puis réessayez."_s);

    const AIConfiguration internet{u"mistral"_s, u"https://api.mistral.ai/v1"_s, u"m"_s,
                                   AIEffort::low};
    // Calls the translation directly, since a state such as being offline cannot be produced with
    // a local server. If nothing is thrown it returns an empty string, which matches none of the
    // expected messages.
    const auto messageOf = [&](TransportError::Code code, const AIConfiguration &c) {
        try {
            AIClient::throwTransportError(TransportError(code, u"raw"_s), c);
        } catch (const UserError &error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(messageOf(TransportError::Code::CannotConnect, internet),
              u"Impossible de joindre le service. Vérifiez votre connexion et l’adresse du "
              u"service."_s);
    EXPECT_EQ(messageOf(TransportError::Code::TimedOut, internet),
              u"Le service met trop de temps à répondre. Réessayez dans un instant."_s);
    EXPECT_EQ(messageOf(TransportError::Code::TimedOut, ollama),
              u"Le modèle local met trop de temps à répondre. Raccourcissez la demande ou "
              u"choisissez un modèle plus léger."_s);
    EXPECT_EQ(messageOf(TransportError::Code::NotConnected, internet),
              u"Votre ordinateur n’est pas connecté à Internet."_s);
    // A code without its own wording passes the transport's raw text on to the user.
    EXPECT_EQ(messageOf(TransportError::Code::Other, internet), u"raw"_s);

    // A local model that stops sending for longer than the idle limit.
    session.timeScale = 0.001;
    // At a time scale of 0.001 even an idle limit of 900 s shrinks to 0.9 s, so the wait of 2000
    // ms outlasts it. The head and one data line go out first, which makes the silence fall in the
    // middle of a stream rather than before the reply.
    server.enqueue({FakeHttpServer::write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                          "\r\ndata: {}\n"),
                    FakeHttpServer::wait(2000)});
    EXPECT_EQ(generate(config(u"lmstudio"_s)),
              u"!Le modèle local met trop de temps à répondre. Raccourcissez la demande ou "
              u"choisissez un modèle plus léger."_s);
}

TEST_F(AIClientTest, StreamedAnswersOfLocalServers)
{
    // Comment and event lines are skipped, and so is the data line with broken JSON, without
    // losing the text around it. The done marker counts despite the blanks and tabs around it, and
    // "late" after it must not appear, which leaves "Bonjour".
    const QByteArray framed = ": comment\nevent: delta\n\n" + sse({u"Bon"_s, u"jour"_s}) +
                              "data: {broken json\n" + "data:  \t[DONE]\t \n" + sse({u"late"_s});
    const struct
    {
        const char *name;
        const char16_t *provider;
        FakeHttpServer::Script script;
        // How a stream ends decides what an empty text means: with finish reason "stop" it is a
        // valid empty answer, with only a done marker it is incomplete. Text without any finish
        // reason is accepted, while "length" is an error even when some text arrived. A closed
        // think block at the start is removed together with the blanks before it and at the end of
        // the answer; an unclosed one leaves the text untouched. The byte 0xff, never valid in
        // UTF-8, comes back as U+FFFD.
        QString expected;
    } cases[] = {
        {"comments, events and a done marker", u"lmstudio", events(framed), u"Bonjour"_s},
        {"finish reason stops reading", u"lmstudio", events(sse({u"a"_s}, "stop") + sse({u"b"_s})),
         u"a"_s},
        {"finish with no text", u"lmstudio", events(sse(QStringList(), "stop")), u""_s},
        {"length", u"lmstudio", events(sse({u"a"_s}, "length")), u"!"_s + kCapacity},
        {"ends without reason", u"lmstudio", events(sse({u"x"_s, u"y"_s})), u"xy"_s},
        {"ends with no text", u"lmstudio", events("data: [DONE]\n"), u"!"_s + kIncomplete},
        {"error key wins", u"lmstudio",
         events(R"(data: {"error":"boom","choices":[{"delta":{"content":"a"}}]})"
                "\n"),
         u"!LM Studio n’a pas pu terminer la réponse. Réessayez ou choisissez un autre modèle."_s},
        {"plain JSON answer", u"lmstudio", json(R"({"choices":[{"message":{"content":"whole"}}]})"),
         u"whole"_s},
        {"plain JSON without content", u"lmstudio", json(R"({"choices":[]})"),
         u"!"_s + kIncomplete},
        {"reasoning removed", u"lmstudio",
         events(sse({u"  \n<think>hmm</think>"_s, u" answer "_s}, "stop")), u" answer"_s},
        {"unclosed reasoning kept", u"lmstudio", events(sse({u" <think>hmm "_s}, "stop")),
         u" <think>hmm "_s},
        {"ndjson", u"ollama",
         FakeHttpServer::inPieces(
             FakeHttpServer::response(200, "{\"message\":{\"content\":\"He\"}}\r\n"
                                           "not json\n"
                                           "{\"message\":{\"content\":\"llo\"},\"done\":true}\n"),
             5, 1),
         u"Hello"_s},
        {"ndjson length", u"ollama",
         json(R"({"message":{"content":"x"},"done":true,"done_reason":"length"})"),
         u"!"_s + kCapacity},
        {"ndjson over event stream", u"ollama",
         events("data: {\"message\":{\"content\":\"S\"},\"done\":true}\n"), u"S"_s},
        {"bad UTF-8 repaired", u"lmstudio",
         events("data: {\"choices\":[{\"delta\":{\"content\":\"caf\xc3\xa9 \xff\"}}]}\n"),
         u"café \uFFFD"_s},
        {"status", u"ollama", json("{}", 404),
         u"!HTTP 404. Vérifiez l’adresse ou le modèle. Si la liste est indisponible, saisissez le "
         u"modèle dans les options avancées."_s},
    };
    // The content type does not have to match the provider's usual format: lmstudio may answer
    // with plain JSON, and ollama may wrap its objects in data lines.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(c.script);
        EXPECT_EQ(generate(config(QString::fromUtf16(c.provider))), c.expected);
    }
}

TEST_F(AIClientTest, StreamBodyLimitCountsEveryByte)
{
    // Comment lines carry no text, so only the reader's byte limit can stop them.
    const QByteArray line = ": keep-alive padding " + QByteArray(77, '.') + "\n";
    // Builds a body of exactly size bytes: the "x" event, then comment lines. Filler of at least
    // the full size is made first and left() cuts it to what remains after the event, so the last
    // comment line loses its line feed.
    const auto bodyOfSize = [&](qint64 size) -> QByteArray {
        QByteArray body = line.repeated(size / line.size());
        body += QByteArray(size - body.size() - 1, ':') + "\n";
        return sse({u"x"_s}) + body.left(size - sse({u"x"_s}).size());
    };
    // A body of exactly the limit is still accepted, and one more byte below is refused although
    // "x" had already been read. Pieces of 1 MiB replace the default 7 bytes, which would split a
    // body this large into far too many writes.
    server.enqueue(events(bodyOfSize(AIClient::kBodyLimit), 1 << 20));
    EXPECT_EQ(generate(config(u"lmstudio"_s)), u"x"_s);
    server.enqueue(events(bodyOfSize(AIClient::kBodyLimit + 1), 1 << 20));
    EXPECT_EQ(generate(config(u"lmstudio"_s)), u"!La réponse du serveur est trop volumineuse."_s);
}

// The client tolerates 400 blank characters in a row and stops at 401. The run is counted across
// pieces, mixes line feeds with spaces, and is not reset by an empty piece: 200 + 0 + 201 = 401
// stops. Visible text resets it, so 300, then "b\n", then 300 leaves a run of 301 and passes,
// while "b" with 101 and then 300 reaches 401.
TEST_F(AIClientTest, RunawayBlankOutputIsStopped)
{
    const struct
    {
        QStringList pieces;
        bool stopped;
    } cases[] = {
        {{u"a"_s, QString(400, u'\n')}, false},
        {{u"a"_s, QString(401, u'\n')}, true},
        {{u"a"_s, QString(200, u'\n'), QString(), QString(201, u' ')}, true},
        {{u"a"_s, QString(300, u'\n'), u"b\n"_s, QString(300, u'\n')}, false},
        {{u"a"_s, QString(300, u'\n'), u"b"_s + QString(101, u'\n'), QString(300, u'\n')}, true},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(index++);
        server.enqueue(events(sse(c.pieces), 500));
        const QString result = generate(config(u"lmstudio"_s));
        // Only the presence of the runaway error matters here; accepted answers are hundreds of
        // blanks long, so a failure prints just the first 40 characters.
        EXPECT_EQ(result == u"!"_s + kRunaway, c.stopped) << result.left(40).toStdString();
    }
}

TEST_F(AIClientTest, ModelListsByProvider)
{
    // The "models/" prefix and outer blanks are removed before duplicates are dropped, so the
    // first two entries become one. The embedding model and the one whose completion_chat is false
    // are left out. Sorting ignores case and compares numbers by value, which puts 9 before 10.
    server.enqueue(json(R"({"data":[{"id":"models/gemini-2.5-flash"},{"id":" gemini-2.5-flash"},
        {"id":"models/gemini-embedding-001"},{"id":"gemini-2.5-pro","capabilities":{"completion_chat":false}},
        {"id":"models/Gemini-10-pro"},{"id":"gemini-9-pro","display_name":"Nine","size":12}]})"));
    // Packs each model as id, then "=" and the name, then "#" and the size when present, so one
    // string checks order, identifiers and optional fields together.
    const QString gemini = outcome([&]() -> QCoro::Task<QString> {
        const QList<AIModel> list = co_await AIClient::models(config(u"gemini"_s), u"k"_s, session);
        QStringList ids;
        for (const AIModel &m : list)
            ids << m.id + (m.name ? u"=" + *m.name : QString()) +
                       (m.size ? u"#" + QString::number(*m.size) : QString());
        co_return ids.join(u',');
    });
    EXPECT_EQ(gemini, u"gemini-2.5-flash,gemini-9-pro=Nine#12,Gemini-10-pro"_s);
    EXPECT_EQ(server.requests().last().method, QByteArray("GET"));
    EXPECT_EQ(server.requests().last().target, QByteArray("/v1/models"));
    EXPECT_EQ(server.requests().last().header("Authorization"), QByteArray("Bearer k"));

    // Only identifiers starting with lower-case "claude" remain, so "Claude-3-opus" and "gpt-4o"
    // are dropped. Sonnet stays ahead of Haiku, as in the reply rather than in alphabetical order.
    server.enqueue(json(R"({"data":[{"id":"claude-sonnet-4"},{"id":"Claude-3-opus"},
        {"id":"gpt-4o"},{"id":"claude-haiku-4","display_name":"Haiku"}]})"));
    const QString anthropic = outcome([&]() -> QCoro::Task<QString> {
        QStringList ids;
        for (const AIModel &m : co_await AIClient::models(config(u"anthropic"_s), {}, session))
            ids << m.label();
        co_return ids.join(u',');
    });
    EXPECT_EQ(anthropic, u"claude-sonnet-4,Haiku"_s);
    EXPECT_EQ(server.requests().last().target, QByteArray("/v1/models?limit=100"));
    // The version header goes out even though this call has no key, and therefore no Authorization
    // header.
    EXPECT_EQ(server.requests().last().header("anthropic-version"), QByteArray("2023-06-01"));
    EXPECT_FALSE(server.requests().last().hasHeader("Authorization"));

    // A missing data member, an array holding no model object and a data member that is not an
    // array all give the same message, instead of an empty list.
    for (const char *body : {R"({"models":[]})", R"({"data":[1]})", R"({"data":{}})"}) {
        server.enqueue(json(body));
        EXPECT_EQ(outcome([&]() -> QCoro::Task<QString> {
                      co_await AIClient::models(config(u"openai"_s), {}, session);
                      co_return QString();
                  }),
                  u"!"_s + kNoList);
    }
}

// The list comes from one request for the names followed by one details request per model, in list
// order, so the scripts are queued in that same order.
TEST_F(AIClientTest, OllamaListAsksEachModelForItsCapabilities)
{
    server.enqueue(json(R"({"models":[{"name":"llama3","size":4700000000},{"name":"nomic-embed"},
        {"name":"old"}]})"));
    server.enqueue(json(R"({"capabilities":["completion","tools"]})"));
    server.enqueue(json(R"({"capabilities":["embedding"]})"));
    // A reply that says nothing about capabilities keeps the model, so "old" is listed, while
    // "nomic-embed", which reports only embedding, is dropped.
    server.enqueue(json(R"({"license":"x"})"));
    const QString listed = outcome([&]() -> QCoro::Task<QString> {
        QStringList ids;
        for (const AIModel &m : co_await AIClient::models(config(u"ollama"_s, {}, {}), {}, session))
            ids << m.label();
        co_return ids.join(u',');
    });
    EXPECT_EQ(listed, u"llama3 · 4,7 Go,old"_s);
    // One list request and three details requests. This is an ASSERT because the indexed reads
    // below need those entries to exist.
    ASSERT_EQ(server.requests().size(), 4);
    EXPECT_EQ(server.requests()[0].target, QByteArray("/api/tags"));
    EXPECT_EQ(server.requests()[2].method, QByteArray("POST"));
    EXPECT_EQ(server.requests()[2].target, QByteArray("/api/show"));
    EXPECT_EQ(bodyOf(server.requests()[2]), (JSONObject{{u"model"_s, u"nomic-embed"_s}}));

    // One failed details request fails the whole list.
    server.enqueue(json(R"({"models":[{"name":"a"},{"name":"b"}]})"));
    // Model "a" answers properly and "b" fails with 500. The result must be the error, not a list
    // reduced to "a".
    server.enqueue(json(R"({"capabilities":["completion"]})"));
    server.enqueue(json("{}", 500));
    EXPECT_EQ(outcome([&]() -> QCoro::Task<QString> {
                  co_await AIClient::models(config(u"ollama"_s, {}, {}), {}, session);
                  co_return u"<listed>"_s;
              }),
              u"!HTTP 500. Le serveur IA n’a pas pu traiter la demande."_s);
}

TEST_F(AIClientTest, ConnectionCheck)
{
    // checkConnection returns no value, so "<works>" stands for finishing without an exception.
    const auto checkOf = [&](const AIConfiguration &c) {
        return outcome([&]() -> QCoro::Task<QString> {
            co_await AIClient::checkConnection(c, u"key"_s, session);
            co_return u"<works>"_s;
        });
    };
    server.enqueue(json(R"({"message":{"content":"OK"}})"));
    EXPECT_EQ(checkOf(config(u"ollama"_s, u"llama"_s, {})), u"<works>"_s);
    // The check asks for a plain, unstreamed reply and leaves out the format and token options
    // that a real generation sends to Ollama.
    EXPECT_EQ(bodyOf(server.requests().last()),
              (JSONObject{{u"model"_s, u"llama"_s},
                          {u"stream"_s, false},
                          {u"think"_s, false},
                          {u"messages"_s, JSONArray{JSONObject{
                                              {u"role"_s, u"user"_s},
                                              {u"content"_s, u"Réponds uniquement par OK."_s}}}}}));
    {
        // The scope changes the language of the prompt sent to the model, not only that of the
        // messages shown. "Sure" then passes, because any visible text proves the model answers;
        // the blank reply tested below does not.
        L10n::Scope english(u"en"_s);
        server.enqueue(json(R"({"choices":[{"message":{"content":"Sure"}}]})"));
        EXPECT_EQ(checkOf(config(u"anthropic"_s)), u"<works>"_s);
        EXPECT_EQ(bodyOf(server.requests().last()),
                  (JSONObject{{u"model"_s, u"m1"_s},
                              {u"stream"_s, false},
                              {u"max_tokens"_s, 16},
                              {u"messages"_s,
                               JSONArray{JSONObject{{u"role"_s, u"user"_s},
                                                    {u"content"_s, u"Reply only with OK."_s}}}}}));
    }
    server.enqueue(json(R"({"choices":[{"message":{"content":" \n "}}]})"));
    EXPECT_EQ(checkOf(config(u"compatible"_s)),
              u"!Le modèle n’a pas répondu. Vérifiez son nom ou choisissez un autre modèle."_s);

    // Without a model the check fails before anything is sent. No script is queued for it, and the
    // unchanged count confirms that the server saw no request.
    const qsizetype before = server.requests().size();
    EXPECT_EQ(checkOf(config(u"compatible"_s, {})),
              u"!Choisissez un modèle dans les réglages de l’assistant."_s);
    EXPECT_EQ(server.requests().size(), before);
}

// Cancelling discards text that has already arrived: the outcome is the cancellation, not
// "partial".
TEST_F(AIClientTest, CancelEndsAGenerationAtOnce)
{
    // The connection stays open for 5000 ms after the first event, so the cancel at 100 ms lands
    // while the client is waiting for more data.
    server.enqueue({FakeHttpServer::write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                          "\r\n" +
                                          sse({u"partial"_s})),
                    FakeHttpServer::wait(5000)});
    QTimer::singleShot(100, &token, &CancelToken::cancel);
    EXPECT_EQ(generate(config(u"lmstudio"_s)), u"<cancelled>"_s);
}
