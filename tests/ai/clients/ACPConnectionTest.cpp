/*
 * Runs ACPConnection against live child processes: a JavaScript agent under node for realistic
 * sessions, and small shell scripts where the exact bytes, their timing or the agent's death
 * matter. A test starts a connection, drives its requests to completion through test::runTask,
 * then compares the result, or the text of the error thrown, with what a user would see.
 * Process-wide settings (the time scale, PATH, TMPDIR and the system directory override) are
 * shared between tests, so whoever changes one puts it back. The last test needs no agent: it
 * covers how the executable is found and which environment a child receives.
 */
#include "ai/clients/ACPConnection.h"

#include "ai/clients/SubscriptionCLIClient.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"
#include "support/EventLoop.h"
#include "support/RunTask.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <signal.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

const QString stoppedMessage =
    u"Grok Build s’est arrêté. Vérifiez son installation et votre connexion."_s;

// Turns the outcome of a call into one comparable string, so that a wrong error and a missing
// error both show up as a readable mismatch. Exceptions of other types aren't caught here and fail
// the test by themselves.
template <typename Call> QString message(Call call)
{
    try {
        call();
    } catch (const UserError &error) {
        return error.message();
    } catch (const CancellationError &) {
        return u"cancelled"_s;
    }
    return u"nothing thrown"_s;
}

class ACPConnectionTest : public ::testing::Test
{
protected:
    // The time scale is static and outlives a test. Resetting it on both sides keeps the 0.1 of
    // the cancel test from shortening waits elsewhere, even when that test stops early.
    void SetUp() override { NativeProcessRun::setTimeScale(1.0); }
    void TearDown() override { NativeProcessRun::setTimeScale(1.0); }

    // The SDK agent under node.
    std::unique_ptr<ACPConnection> sdkAgent(const QString &mode,
                                            AIProvider provider = AIProvider::grok)
    {
        // Returns null when node isn't on the PATH. Callers must check for it and skip, since that
        // says nothing about the connection.
        const QString node = QStandardPaths::findExecutable(u"node"_s);
        if (node.isEmpty())
            return nullptr;
        return std::make_unique<ACPConnection>(
            provider, node,
            QStringList{QStringLiteral(LUMETRA_SOURCE_DIR "/tests/support/acp-agent/agent.mjs"),
                        mode});
    }

    // A scripted agent for the wire's edge cases.
    std::unique_ptr<ACPConnection> scripted(const QByteArray &script)
    {
        // Each script gets its own file (agent1.sh, agent2.sh and so on), because a test may keep
        // several agents alive and a shell can still be reading its script while it runs.
        const QString path = QDir(m_temp.path()).filePath(u"agent%1.sh"_s.arg(++m_scripts));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(script);
        // Closing flushes the script to disk before the shell is started on it.
        file.close();
        return std::make_unique<ACPConnection>(AIProvider::grok, u"/bin/sh"_s, QStringList{path});
    }

    // Sends a request with empty parameters and blocks until it ends, returning the result or
    // rethrowing the failure. The time-out is in seconds.
    static JSONObject call(ACPConnection &connection, const QString &method, double timeout = 10,
                           QPointer<CancelToken> token = {})
    {
        return test::runTask(connection.request(method, JSONObject{}, timeout, token));
    }

    // Belongs to the fixture, so the scripts outlast the connections, which are locals of the test
    // bodies.
    QTemporaryDir m_temp;
    int m_scripts = 0;
};

} // namespace

TEST_F(ACPConnectionTest, SdkAgentSessionModelAndStreamedTurn)
{
    auto connection = sdkAgent(u"normal"_s);
    if (!connection)
        GTEST_SKIP() << "node is not installed";
    // Copied now because the path is checked again after the connection has ended.
    const QString directory = connection->directory();
    EXPECT_TRUE(QFileInfo(directory).isDir());
    // The mask keeps the owner, user, group and other bits. On Unix, Qt reports the owner's rights
    // under both Owner and User, so this equality means mode 0700: nothing for group or others.
    EXPECT_EQ(QFile::permissions(directory) & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadUser |
                                                          QFile::WriteUser | QFile::ExeUser);

    const JSONObject session = test::runTask(connection->openSession(false));
    EXPECT_EQ(connection->sessionID(), u"session-1"_s);
    const JSONObject meta = session.value(u"_meta"_s).toObject();
    // The agent reports back what it was given: the session must run in the connection's own
    // directory, with no MCP servers.
    EXPECT_EQ(meta.value(u"cwd"_s).toString(), directory);
    EXPECT_EQ(meta.value(u"mcpServers"_s).number(), 0.0);
    EXPECT_TRUE(session.value(u"configOptions"_s).array());

    // The choice has to reach the turn itself, not just this reply: the answer below starts with
    // "[deep]", whereas the crash test, which selects nothing, gets "[fast]".
    const JSONObject selected =
        test::runTask(connection->request(u"session/set_config_option"_s,
                                          JSONObject{{u"sessionId"_s, connection->sessionID()},
                                                     {u"configId"_s, u"model"_s},
                                                     {u"value"_s, u"deep"_s}},
                                          30));
    EXPECT_EQ(
        selected.value(u"configOptions"_s).toArray().at(0).toObject().value(u"currentValue"_s),
        JSONValue(u"deep"_s));

    const JSONObject turn = test::runTask(connection->request(
        u"session/prompt"_s,
        JSONObject{{u"sessionId"_s, connection->sessionID()},
                   {u"prompt"_s,
                    JSONArray{JSONObject{{u"type"_s, u"text"_s}, {u"text"_s, u"Une séance"_s}}}}},
        30));
    EXPECT_EQ(turn.value(u"stopReason"_s), JSONValue(u"end_turn"_s));
    // Thoughts and other sessions' chunks are dropped; the agent's permission request was
    // cancelled, its file read and its unknown request refused with -32601.
    EXPECT_EQ(connection->answer(),
              u"[deep] Une séance permission=cancelled file=-32601 custom=-32601"_s);

    // Failing twice must be harmless. A request made afterwards ends with the stored reason
    // instead of waiting for an agent that is gone.
    connection->fail(std::make_exception_ptr(CancellationError()));
    connection->fail(std::make_exception_ptr(CancellationError()));
    EXPECT_EQ(message([&] { call(*connection, u"session/prompt"_s); }), u"cancelled"_s);
    // The directory goes away some time after fail returns, so the test waits for it. The check
    // that follows reports the case where it never does.
    test::waitUntil([&] { return !QFileInfo::exists(directory); });
    EXPECT_FALSE(QFileInfo::exists(directory));
}

TEST_F(ACPConnectionTest, SdkAgentRefusals)
{
    // One refusal: the mode given to the agent, the provider the connection believes it is talking
    // to, and the text expected. The last case reuses the mode that succeeds for grok, so the
    // refusal comes from the provider alone.
    struct Case
    {
        QString mode;
        AIProvider provider;
        QString message;
    };
    const Case cases[] = {
        {u"sign-in-required"_s, AIProvider::grok,
         u"Connectez votre compte dans les réglages de l’assistant (Grok Build)."_s},
        {u"old-protocol"_s, AIProvider::grok,
         u"Version ACP incompatible. Mettez Grok Build à jour."_s},
        {u"normal"_s, AIProvider::antigravity,
         u"Antigravity CLI ne propose pas la connexion par compte attendue. Mettez-le à jour et "
         u"connectez-vous dans son interface officielle."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        auto connection = sdkAgent(c.mode, c.provider);
        if (!connection)
            GTEST_SKIP() << "node is not installed";
        EXPECT_EQ(message([&] { test::runTask(connection->openSession(false)); }), c.message);
        // A refused session leaves the connection open, so ending it is up to the caller.
        EXPECT_FALSE(connection->isClosed());
        connection->fail(std::make_exception_ptr(CancellationError()));
    }
}

TEST_F(ACPConnectionTest, SdkAgentCrashingMidTurnEndsTheRequest)
{
    auto connection = sdkAgent(u"crash-mid-turn"_s);
    if (!connection)
        GTEST_SKIP() << "node is not installed";
    test::runTask(connection->openSession(false));
    // The request allows 300 seconds. Finishing in under 30 shows that the agent's exit ended it,
    // not the time-out.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(
        message([&] {
            test::runTask(connection->request(
                u"session/prompt"_s,
                JSONObject{{u"sessionId"_s, connection->sessionID()}, {u"prompt"_s, JSONArray{}}},
                300));
        }),
        stoppedMessage);
    EXPECT_LT(clock.elapsed(), 30'000);
    // Text streamed before the crash stays readable.
    EXPECT_TRUE(connection->answer().startsWith(u"[fast] "_s));
}

TEST_F(ACPConnectionTest, ResponsesByShape)
{
    // Answers requests 1..7 in turn; request 1's answer arrives in three pieces, after an empty
    // line and a response to an id never sent.
    auto connection = scripted(R"sh(
read l; printf '\n{"jsonrpc":"2.0","id":99,"result":{}}\n{"jsonrpc":"2.0",'; sleep 0.1; printf '"id":1,"res'; sleep 0.1; printf 'ult":{"a":1}}\n'
read l; printf '{"jsonrpc":"2.0","id":2,"result":{}}\n'
read l; printf '{"jsonrpc":"2.0","id":3,"result":null}\n'
read l; printf '{"jsonrpc":"2.0","id":4,"error":{"code":"x"},"result":{}}\n'
read l; printf '{"jsonrpc":"2.0","id":5,"error":{"code":-32000}}\n'
read l; printf '{"jsonrpc":"2.0","id":6,"result":{"b":true}}\n{"jsonrpc":"2.0","id":6,"result":{}}\n'
read l; printf '%s\n' "$l"
sleep 30
)sh");
    // Each "read l" holds an answer back until its request has arrived, which ties ids 1 to 7 to
    // the calls below in order. The final sleep keeps the agent alive, so the last request can't
    // end through its exit.
    ASSERT_TRUE(connection);
    EXPECT_EQ(call(*connection, u"a"_s), (JSONObject{{u"a"_s, 1}}));
    EXPECT_EQ(call(*connection, u"b"_s), JSONObject{});
    // An empty object is a valid result, but null is not.
    EXPECT_EQ(message([&] { call(*connection, u"c"_s); }), u"Réponse ACP invalide."_s);
    // The error wins although a result is present, and a code that isn't a number is reported as
    // -32603.
    EXPECT_EQ(message([&] { call(*connection, u"d"_s); }),
              u"Grok Build a refusé la demande (code -32603). Vérifiez votre connexion, votre "
              u"quota et la version de l’outil."_s);
    // Code -32000 is treated as a missing sign-in and gets the same text as a refused session.
    EXPECT_EQ(message([&] { call(*connection, u"e"_s); }),
              u"Connectez votre compte dans les réglages de l’assistant (Grok Build)."_s);
    // The first answer to id 6 counts. The second finds no waiting request and is dropped without
    // closing the connection.
    EXPECT_EQ(call(*connection, u"f"_s), (JSONObject{{u"b"_s, true}}));
    EXPECT_FALSE(connection->isClosed());
    // The agent echoes request 7 back as a request of its own, then stays silent: the time-out
    // ends the whole connection.
    EXPECT_EQ(message([&] { call(*connection, u"g"_s, 0.5); }),
              u"Grok Build met trop de temps à répondre. Réessayez."_s);
    EXPECT_TRUE(connection->isClosed());
}

TEST_F(ACPConnectionTest, AgentRequestsAreAnsweredWithTheirOwnIds)
{
    auto connection = scripted(R"sh(
printf '{"jsonrpc":"2.0","id":"s-1","method":"fs/read_text_file","params":{}}\n'
printf '{"jsonrpc":"2.0","id":7,"method":"session/request_permission","params":{}}\n'
read a; read b; read c # a: our own request
printf '{"jsonrpc":"2.0","id":1,"result":{"answers":[%s,%s]}}\n' "$b" "$c"
read l
)sh");
    // The script relies on order: it takes the first line as our request and the next two as the
    // answers, then pastes those unparsed into its own result. The ids must come back with their
    // types, "s-1" as a string and 7 as a number.
    ASSERT_TRUE(connection);
    const JSONObject result = call(*connection, u"go"_s);
    const JSONArray answers = result.value(u"answers"_s).toArray();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(
        answers[0],
        JSONValue::parse(
            R"({"jsonrpc":"2.0","id":"s-1","error":{"code":-32601,"message":"Client capability not supported"}})"));
    EXPECT_EQ(answers[1],
              JSONValue::parse(
                  R"({"jsonrpc":"2.0","id":7,"result":{"outcome":{"outcome":"cancelled"}}})"));
}

TEST_F(ACPConnectionTest, EachMessageIsCapped)
{
    // The response line is 37 bytes with its line feed.
    const QByteArray pad(ACPConnection::maximumMessageBytes - 37, ' ');
    auto exact = scripted("read l; head -c " + QByteArray::number(pad.size()) +
                          " /dev/zero | tr '\\0' ' '; printf "
                          "'{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\\n'; read l\n");
    ASSERT_TRUE(exact);
    EXPECT_EQ(call(*exact, u"a"_s), JSONObject{});
    auto over = scripted("read l; head -c " + QByteArray::number(pad.size() + 1) +
                         " /dev/zero | tr '\\0' ' '; printf "
                         "'{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\\n'; read l\n");
    ASSERT_TRUE(over);
    EXPECT_EQ(message([&] { call(*over, u"a"_s); }),
              u"La réponse du service est trop volumineuse."_s);

    // A long session is no long message: three lines of 8 MB each pass.
    auto many = scripted("read l; for i in 1 2 3; do head -c 8000000 /dev/zero | tr '\\0' ' '; "
                         "printf '{\"jsonrpc\":\"2.0\",\"id\":9,\"result\":{}}\\n'; done; "
                         "printf '{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\\n'; read l\n");
    // The three large lines carry id 9, which no request uses, so they are read and dropped before
    // the answer to id 1 arrives.
    ASSERT_TRUE(many);
    EXPECT_EQ(call(*many, u"a"_s), JSONObject{});
    EXPECT_FALSE(many->isClosed());
}

// Small messages keep the line bound, so the text they add up to is bounded on its own.
TEST_F(ACPConnectionTest, TheGatheredAnswerIsCapped)
{
    auto connection = scripted(R"sh(
read l; printf '{"jsonrpc":"2.0","id":1,"result":{"protocolVersion":1,"authMethods":[{"id":"cached_token"}]}}\n'
read l; printf '{"jsonrpc":"2.0","id":2,"result":{}}\n'
read l; printf '{"jsonrpc":"2.0","id":3,"result":{"sessionId":"s"}}\n'
read l
for i in 1 2 3; do
  printf '{"jsonrpc":"2.0","method":"session/update","params":{"sessionId":"s","update":{"sessionUpdate":"agent_message_chunk","content":{"type":"text","text":"'
  head -c 8000000 /dev/zero | tr '\0' 'a'
  printf '"}}}}\n'
done
read l
)sh");
    ASSERT_TRUE(connection);
    // Opening the session uses up the first three replies, so the prompt is request 4. The script
    // never answers it, which leaves the cap as the reason it ends.
    test::runTask(connection->openSession(false));
    EXPECT_EQ(message([&] { call(*connection, u"session/prompt"_s); }),
              u"La réponse du service est trop volumineuse."_s);
    // Two chunks of 8,000,000 characters are kept. The third would bring the text to 24,000,000
    // and is refused whole, not cut to fit.
    EXPECT_EQ(connection->answer().size(), 16'000'000);
}

TEST_F(ACPConnectionTest, CorruptLineEndsTheConnection)
{
    // Garbage is reported as what it is, never with the JSON reader's offset.
    for (const QByteArray &garbage :
         {QByteArray("not json"), QByteArray("\\377\\376"), QByteArray("{\"jsonrpc\":")}) {
        SCOPED_TRACE(garbage.constData());
        auto connection = scripted("read l; printf '" + garbage + "\\n'; read l\n");
        ASSERT_TRUE(connection);
        EXPECT_EQ(message([&] { call(*connection, u"a"_s); }),
                  u"Grok Build a répondu autre chose qu’une réponse de modèle."_s);
        EXPECT_TRUE(connection->isClosed());
    }
}

TEST_F(ACPConnectionTest, CancelStopsTheAgentAndAStubbornOneIsKilled)
{
    // Shortens the grace time between the polite stop and the kill, which this agent is bound to
    // use up because it ignores TERM.
    NativeProcessRun::setTimeScale(0.1);
    auto connection = scripted("trap '' TERM; while :; do sleep 0.05; done\n");
    ASSERT_TRUE(connection);
    // Read while the agent is running, for the probe after its end.
    const qint64 pid = connection->processId();
    CancelToken token;
    // Fires while the request is waiting, long before its 60 seconds are over.
    QTimer::singleShot(100, &token, [&] { token.cancel(); });
    EXPECT_EQ(message([&] { call(*connection, u"a"_s, 60, &token); }), u"cancelled"_s);
    EXPECT_TRUE(connection->isClosed());
    // The connection may already have forgotten its path, so an empty one counts as removed too.
    test::waitUntil([&] {
        return connection->directory().isEmpty() || !QFileInfo::exists(connection->directory());
    });
    EXPECT_FALSE(QFileInfo::exists(connection->directory()));
    // Finished and reaped: the stubborn agent took the kill after the grace time.
    EXPECT_NE(::kill(pid_t(pid), 0), 0);
    EXPECT_EQ(message([&] { call(*connection, u"b"_s); }), u"cancelled"_s);
}

TEST_F(ACPConnectionTest, FirstRequestIdIsOneAndIdsNeverRepeat)
{
    auto connection = scripted(R"sh(
read a; read b
printf '{"jsonrpc":"2.0","id":1,"result":{"seen":[%s,%s]}}\n' "$a" "$b"
read l
)sh");
    ASSERT_TRUE(connection);
    // The agent answers only once it has read both lines, and only the first task is run below.
    // The second request must therefore be sent without anyone waiting on it.
    auto first = connection->request(u"one"_s, {}, 10);
    auto second = connection->request(u"two"_s, {{u"k"_s, 2}}, 10);
    const JSONObject result = test::runTask(std::move(first));
    const JSONArray seen = result.value(u"seen"_s).toArray();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], JSONValue::parse(R"({"jsonrpc":"2.0","id":1,"method":"one","params":{}})"));
    EXPECT_EQ(seen[1],
              JSONValue::parse(R"({"jsonrpc":"2.0","id":2,"method":"two","params":{"k":2}})"));
    connection->fail(std::make_exception_ptr(CancellationError()));
    // The second request was still pending when the connection failed. Its task keeps that outcome
    // until it is run.
    EXPECT_EQ(message([&] { test::runTask(std::move(second)); }), u"cancelled"_s);
}

TEST_F(ACPConnectionTest, LaunchFailuresLeaveNoWorkDirectory)
{
    const QByteArray savedTmp = qgetenv("TMPDIR");
    // Work directories are now created under m_temp, where the last check can look for leftovers.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    // With both the system directories and PATH pointing at a folder that holds no agent, the
    // search comes up empty and the constructor throws before any launch.
    SubscriptionCLIClient::setSystemDirectoriesForTesting(QStringList{m_temp.path()});
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_temp.path()));
    EXPECT_EQ(message([] { ACPConnection connection(AIProvider::antigravity); }),
              u"Installez Antigravity CLI, puis réessayez."_s);
    qputenv("PATH", savedPath);
    SubscriptionCLIClient::setSystemDirectoriesForTesting(std::nullopt);
    // An explicit path skips the search, so this failure comes from the launch itself and has its
    // own message.
    EXPECT_EQ(message([&] {
                  ACPConnection connection(AIProvider::grok,
                                           QDir(m_temp.path()).filePath(u"none"_s));
              }),
              u"Impossible de lancer Grok Build. Vérifiez son installation."_s);
    qputenv("TMPDIR", savedTmp);
    EXPECT_TRUE(QDir(m_temp.path()).entryList({u"Lumetra-ACP-*"_s}, QDir::Dirs).isEmpty());
}

TEST(SubscriptionCLIClient, ExecutableSearchAndEnvironment)
{
    QTemporaryDir system;
    QTemporaryDir onPath;
    SubscriptionCLIClient::setSystemDirectoriesForTesting(QStringList{system.path()});
    const QByteArray savedPath = qgetenv("PATH");
    // Nothing is installed in either temporary directory yet, so the first search must fail.
    qputenv("PATH", QFile::encodeName(u"relative/bin:"_s + onPath.path()));
    EXPECT_EQ(message([] { SubscriptionCLIClient::executable(AIProvider::grok); }),
              u"Installez Grok Build, puis réessayez."_s);
    // Creates an empty file that its owner may execute, which is enough for the search since
    // nothing is run. ASSERT_TRUE returns from the enclosing function, so the lambda has to return
    // void.
    auto install = [](const QString &path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    };
    install(QDir(onPath.path()).filePath(u"agy"_s));
    EXPECT_EQ(SubscriptionCLIClient::executable(AIProvider::antigravity),
              QDir(onPath.path()).filePath(u"agy"_s));
    QDir().mkpath(QDir::home().filePath(u".local/bin"_s));
    install(QDir::home().filePath(u".local/bin/agy"_s));
    // The copy on the PATH is still there, so this shows that .local/bin in the home directory
    // takes precedence.
    EXPECT_EQ(SubscriptionCLIClient::executable(AIProvider::antigravity),
              QDir::home().filePath(u".local/bin/agy"_s));
    QFile::remove(QDir::home().filePath(u".local/bin/agy"_s));
    qputenv("PATH", savedPath);
    SubscriptionCLIClient::setSystemDirectoriesForTesting(std::nullopt);

    // The input holds one variable to keep, one secret to drop and one switch whose value must be
    // overridden.
    const ProcessEnvironment child =
        SubscriptionCLIClient::environment({{u"HOME"_s, u"/h"_s},
                                            {u"XAI_API_KEY"_s, u"k"_s},
                                            {u"GROK_DISABLE_AUTOUPDATER"_s, u"0"_s}});
    // The input has no PATH, so the child gets this fixed default.
    EXPECT_EQ(child.value(u"PATH"_s), u"/usr/local/bin:/usr/bin:/bin"_s);
    EXPECT_EQ(child.value(u"GROK_DISABLE_AUTOUPDATER"_s), u"1"_s);
    EXPECT_EQ(child.value(u"AGY_CLI_DISABLE_AUTO_UPDATE"_s), u"true"_s);
    EXPECT_EQ(child.value(u"GROK_CLAUDE_HOOKS_ENABLED"_s), u"0"_s);
    EXPECT_EQ(child.value(u"GROK_CURSOR_SKILLS_ENABLED"_s), u"0"_s);
    EXPECT_FALSE(child.contains(u"XAI_API_KEY"_s));
    // The exact count, 14, catches any extra variable slipping through: HOME and PATH, the two
    // updater switches, and ten more settings such as GROK_CLAUDE_HOOKS_ENABLED. Adding a setting
    // for the child means raising it.
    EXPECT_EQ(child.size(), 1 + 1 + 2 + 10);
}
