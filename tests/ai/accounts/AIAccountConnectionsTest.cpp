/*
 * Drives AIAccountConnections against scripted tools, a real ChatGPTAuth over an in-memory vault
 * and a local fake server. A test sets up the settings store, starts connect, prepare or
 * disconnect, and pumps the event loop through finished() until busy() drops. It then compares the
 * message, the failure flag, the stored settings and the log of tool calls. To look at an
 * operation half-way, a test closes the gate before starting it and opens it later; TearDown ends
 * whatever is still running before the fixture's members are destroyed.
 */
#include "ai/accounts/AIAccountConnections.h"

#include "ai/accounts/AccountStatus.h"
#include "ai/accounts/ChatGPTAuth.h"
#include "ai/accounts/OAuthServiceError.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/FakeHttpServer.h"
#include "support/ai/accounts/AccountCalls.h"
#include "support/ai/accounts/RedirectingAccess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>
#include <memory>

using namespace lumetra;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeHttpServer;
using test::held;
using test::ids;
using test::model;
using test::registration;
using test::vaultOf;

namespace {

// Scripted account tools; every call is logged as "<tool>:<detail>". Results are copied to a
// local before co_return: g++ 12 moves from a member named there.
struct FakeTools
{
    // An entry is added before the call waits at the gate, so a held call is already in the log.
    QStringList calls;
    // Without a value, the status check ends normally but reports that there is no account.
    std::optional<ClaudeCodeAccount> claudeStatus = ClaudeCodeAccount{u"t@school.test"_s};
    bool claudeStatusThrows = false;
    std::optional<QString> claudeSignInFailure;
    QList<AIModel> agentModels{model(u"gemini-pro"_s), model(u"gemini-flash"_s)};
    std::optional<QString> agentFailure;
    QList<AIModel> chatGPTModels{model(u"gpt-5"_s), model(u"gpt-5-mini"_s)};
    // Holds a ready exception rather than a text, so that a test can choose the type thrown, such
    // as OAuthServiceError with its status and code.
    std::exception_ptr chatGPTFailure;
    // Calls wait for this gate while it is set and closed.
    std::shared_ptr<CancelToken> gate;
    // Handed to held() with the gate; a test sets it to make a cancelled call take time to stop.
    std::chrono::milliseconds stopTime{0};

    // The callbacks capture this, so the FakeTools object must stay in place and outlive whatever
    // uses them. They read the script fields when called, after the gate, so a test may change the
    // script without building the services again, even while a call is held.
    AIAccountServices services()
    {
        AIAccountServices s;
        s.claudeAccount =
            [this](QPointer<CancelToken> token) -> QCoro::Task<std::optional<ClaudeCodeAccount>> {
            calls.append(u"claude:status"_s);
            co_await held(gate, token, stopTime);
            // Logged only once the wait is over. A status entry with no matching end therefore
            // marks a call that was cancelled while it waited.
            calls.append(u"claude:status-end"_s);
            if (claudeStatusThrows)
                throw ScenarioError::invalid(u"signed in with an API key"_s);
            const std::optional<ClaudeCodeAccount> status = claudeStatus;
            co_return status;
        };
        s.claudeSignIn = [this](QPointer<CancelToken> token) -> QCoro::Task<ClaudeCodeAccount> {
            calls.append(u"claude:sign-in"_s);
            co_await held(gate, token, stopTime);
            // Thrown before the status fields are touched, so a failed sign-in leaves the account
            // as the test scripted it.
            if (claudeSignInFailure)
                throw ScenarioError::invalid(*claudeSignInFailure);
            // Signed in, the tool's own status check finds the account from now on.
            claudeStatusThrows = false;
            claudeStatus = ClaudeCodeAccount{u"new@school.test"_s};
            const ClaudeCodeAccount account = *claudeStatus;
            co_return account;
        };
        s.subscriptionModels = [this](AIProvider provider, bool signIn,
                                      QPointer<CancelToken> token) -> QCoro::Task<QList<AIModel>> {
            // One callback serves both signing in and loading the list; the flag changes nothing
            // but the log entry, for example grok:sign-in against grok:models.
            calls.append(provider.rawValue() + (signIn ? u":sign-in"_s : u":models"_s));
            co_await held(gate, token, stopTime);
            if (agentFailure)
                throw ScenarioError::invalid(*agentFailure);
            const QList<AIModel> models = agentModels;
            co_return models;
        };
        s.chatGPTModels = [this](QString token,
                                 NetworkSession session) -> QCoro::Task<QList<AIModel>> {
            // The token goes into the log so that a test can tell whose account was used:
            // registration a gives chatgpt:models:at-a.
            calls.append(u"chatgpt:models:"_s + token);
            co_await held(gate, session.cancel, stopTime);
            if (chatGPTFailure)
                std::rethrow_exception(chatGPTFailure);
            const QList<AIModel> models = chatGPTModels;
            co_return models;
        };
        return s;
    }
};

// Each test gets fresh settings, server, tools and vault. Members are destroyed in reverse order,
// so the connections go first, then the manager they were built on, then the tools and the network
// access.
class AIAccountConnectionsTest : public ::testing::Test
{
protected:
    // A ChatGPT manager over the given registrations, the first one selected.
    void makeChatGPT(const QList<ChatGPTCredential> &registrations)
    {
        vaultText = vaultOf(registrations);
        // The old connections were built on the old manager, so they have to go before that
        // manager is replaced below.
        connections.reset();
        // The manager loads and saves through vaultText, so nothing leaves the process, and its
        // requests go through the redirecting access.
        chatgpt = std::make_unique<ChatGPTAuth>(
            &defaults, ChatGPTOAuthClient(NetworkSession{&access, nullptr, 1.0}),
            [this](const QString &) { return vaultText; },
            [this](const QString &text, const QString &) { vaultText = text; });
        connections = std::make_unique<AIAccountConnections>(*chatgpt, tools.services());
    }
    void SetUp() override { makeChatGPT({}); }
    // Opening the gate lets held calls go on, cancel stops the current operation, and settle gives
    // the coroutines time to unwind.
    void TearDown() override
    {
        // Let every operation end before the objects it uses go away.
        if (tools.gate)
            tools.gate->cancel();
        connections->cancel();
        settle();
    }

    // Runs the event loop for the whole time given. Use it where there is no condition to wait
    // for, such as showing that a cancelled load changes nothing afterwards.
    static void settle(std::chrono::milliseconds time = 50ms)
    {
        const QDeadlineTimer deadline(time);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Pumps events until the condition holds or 5 seconds have passed. The condition is evaluated
    // once more for the result, so one that came true in the last round still counts.
    template <typename Done> static bool waitUntil(Done done)
    {
        const QDeadlineTimer deadline(5s);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
    // A fresh token is a closed gate and cancelling it opens it. An opened gate stays in place and
    // lets later calls through; to close it again a new token is needed.
    void closeGate() { tools.gate = std::make_shared<CancelToken>(); }
    // Needs a closeGate() before it, since the pointer is empty at first.
    void openGate() { tools.gate->cancel(); }
    // Also true at once when no operation was started, so a test that needs one to have run must
    // look at the calls or the message as well.
    bool finished()
    {
        return waitUntil([&] { return !connections->busy(); });
    }

    // Declared first and so removed last: the settings file below lives in this directory.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"settings.ini"_s), QSettings::IniFormat};
    AISettingsStore settings{&defaults};
    FakeHttpServer server;
    // Takes the port from the server, which must therefore be declared before it.
    test::RedirectingAccess access{server.port()};
    QString vaultText;
    FakeTools tools;
    std::unique_ptr<ChatGPTAuth> chatgpt;
    std::unique_ptr<AIAccountConnections> connections;
};

} // namespace

// The cases share one connections object and differ in the model selected beforehand. An empty
// choice becomes the first of the list, while a name that is already set is kept even if the list
// lacks it.
TEST_F(AIAccountConnectionsTest, ClaudeConnectSwitchesOnAndOffersItsModels)
{
    struct Case
    {
        const char *what;
        QString model;
        QString expected;
    };
    const Case cases[] = {
        {"no model gets sonnet", {}, u"sonnet"_s},
        {"opus stays", u"opus"_s, u"opus"_s},
        {"a model outside the list stays", u"claude-3-7"_s, u"claude-3-7"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Switches Claude off again, since the case before has left it on.
        settings.enableClaude(false);
        settings.selectProvider(AIProvider::claude);
        settings.selectModel(c.model);
        connections->connect(settings, false);
        ASSERT_TRUE(finished());
        EXPECT_FALSE(connections->failure());
        EXPECT_EQ(connections->message(), u"Claude est prêt avec votre compte Claude Code."_s);
        EXPECT_TRUE(settings.claudeEnabled());
        EXPECT_EQ(connections->claudeAccount(), ClaudeCodeAccount{u"t@school.test"_s});
        EXPECT_EQ(ids(settings.models()), (QStringList{u"sonnet"_s, u"opus"_s, u"haiku"_s}));
        EXPECT_EQ(settings.models().first().label(), u"Sonnet"_s);
        EXPECT_EQ(settings.configuration().model, c.expected);
    }
    // Already switched on with a known account: one check, no sign-in.
    tools.calls.clear();
    connections->connect(settings, false);
    ASSERT_TRUE(finished());
    EXPECT_EQ(tools.calls, (QStringList{u"claude:status"_s, u"claude:status-end"_s}));
}

// Connect first asks the tool for its status and signs in only if that throws or finds nobody. A
// successful sign-in is followed by the model load with its own check, giving five log entries; a
// failed one stops after three.
TEST_F(AIAccountConnectionsTest, ClaudeConnectSignsInWhenTheCheckFindsNoUsableAccount)
{
    struct Case
    {
        const char *what;
        bool throws;
        std::optional<ClaudeCodeAccount> status;
        std::optional<QString> signInFailure;
        std::optional<QString> failure;
    };
    const Case cases[] = {
        {"check throws (API-key sign-in)", true, ClaudeCodeAccount{}, {}, {}},
        {"check finds no account", false, std::nullopt, {}, {}},
        {"the sign-in fails", false, std::nullopt, u"Claude Code a refusé."_s,
         u"Claude Code a refusé."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Builds new connections, so the account found in the case before is not known any more.
        makeChatGPT({});
        settings.enableClaude(false);
        settings.selectProvider(AIProvider::claude);
        tools.calls.clear();
        tools.claudeStatusThrows = c.throws;
        tools.claudeStatus = c.status;
        tools.claudeSignInFailure = c.signInFailure;
        connections->connect(settings, false);
        ASSERT_TRUE(finished());
        // The three cases begin alike: the fake logs the end of the check before it throws, so
        // even the failing check leaves both entries.
        EXPECT_EQ(tools.calls.mid(0, 3),
                  (QStringList{u"claude:status"_s, u"claude:status-end"_s, u"claude:sign-in"_s}));
        if (c.failure) {
            EXPECT_TRUE(connections->failure());
            EXPECT_EQ(connections->message(), c.failure);
            EXPECT_FALSE(settings.claudeEnabled());
            continue;
        }
        // The models load checks the account once more.
        EXPECT_EQ(tools.calls.mid(3), (QStringList{u"claude:status"_s, u"claude:status-end"_s}));
        EXPECT_TRUE(settings.claudeEnabled());
        EXPECT_FALSE(connections->failure());
        EXPECT_EQ(connections->message(), u"Claude est prêt avec votre compte Claude Code."_s);
        EXPECT_EQ(connections->claudeAccount(), ClaudeCodeAccount{u"new@school.test"_s});
    }
}

// Prepare runs by itself only for a provider that is switched on, and it loads models without
// signing in: the switched-on agent logs grok:models, not grok:sign-in. An empty call list means
// that nothing may start.
TEST_F(AIAccountConnectionsTest, PrepareStartsOnlyForAUsableAccountProvider)
{
    struct Case
    {
        const char *what;
        AIProvider provider;
        std::function<void(AISettingsStore &)> setUp;
        QStringList calls;
    };
    const Case cases[] = {
        {"API-key provider", AIProvider::openai, [](AISettingsStore &) {}, {}},
        {"Claude switched off", AIProvider::claude, [](AISettingsStore &) {}, {}},
        {"Claude switched on",
         AIProvider::claude,
         [](AISettingsStore &s) { s.enableClaude(true); },
         {u"claude:status"_s, u"claude:status-end"_s}},
        {"agent not switched on", AIProvider::grok, [](AISettingsStore &) {}, {}},
        {"agent switched on",
         AIProvider::grok,
         [](AISettingsStore &s) { s.enableSubscription(AIProvider::grok, true); },
         {u"grok:models"_s}},
        {"ChatGPT without an account", AIProvider::chatgpt, [](AISettingsStore &) {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the switches the case before has stored; the new store on the next line then
        // starts from empty settings.
        defaults.clear();
        AISettingsStore s(&defaults);
        makeChatGPT({});
        s.selectProvider(c.provider);
        c.setUp(s);
        // A running operation with a message of its own, which prepare cancels and clears.
        closeGate();
        // Takes a detour through another provider so that the running operation is not for the
        // connection under test, which prepare could leave running.
        s.selectProvider(AIProvider::antigravity);
        connections->connect(s, false);
        s.selectProvider(c.provider);
        ASSERT_TRUE(connections->busy());
        // Drops the sign-in just logged, so that the comparison below sees only what prepare
        // starts.
        tools.calls.clear();
        connections->prepare(s);
        openGate();
        ASSERT_TRUE(finished());
        // With nothing started, finished() returns at once; the extra time lets an unwanted call
        // show up in the log.
        settle(20ms);
        EXPECT_EQ(tools.calls, c.calls);
        if (c.calls.isEmpty()) {
            EXPECT_EQ(connections->message(), std::nullopt);
            EXPECT_FALSE(connections->failure());
        }
    }
}

TEST_F(AIAccountConnectionsTest, PrepareLeavesALoadForTheSameConnectionRunning)
{
    settings.enableSubscription(AIProvider::grok, true);
    settings.selectProvider(AIProvider::grok);
    closeGate();
    connections->prepare(settings);
    ASSERT_TRUE(connections->busy());
    QStringList changes;
    // Records the state at each change signal. The second prepare must stay silent, so an empty
    // list is the expected result, not just an unchanged busy().
    QObject::connect(connections.get(), &AIAccountConnections::changed, connections.get(),
                     [&] { changes.append(connections->busy() ? u"busy"_s : u"idle"_s); });
    connections->prepare(settings);
    EXPECT_TRUE(connections->busy());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(tools.calls, QStringList{u"grok:models"_s});

    // Another configuration cancels it; the cancelled load applies nothing.
    settings.selectProvider(AIProvider::mistral);
    // Nothing is to be loaded for this provider, so busy() drops at once, although the gate has
    // not been opened yet.
    connections->prepare(settings);
    EXPECT_FALSE(connections->busy());
    openGate();
    // Gives the cancelled load the chance to apply its list, which the checks below rule out.
    settle();
    EXPECT_FALSE(connections->connectedSubscriptions().contains(AIProvider::grok));
    EXPECT_EQ(connections->message(), std::nullopt);
    EXPECT_FALSE(connections->failure());
}

// Follows one agent through its states: the first connect signs in, the next one only reloads the
// models, a failed reload forgets the connection, and the connect after that signs in again.
// Disconnect then removes the switch, the list and the chosen model.
TEST_F(AIAccountConnectionsTest, AgentsSignInOnceThenRefreshAndDisconnect)
{
    settings.selectProvider(AIProvider::antigravity);
    connections->connect(settings, false);
    ASSERT_TRUE(finished());
    EXPECT_EQ(connections->message(), u"Compte connecté via Antigravity CLI. Les modèles et quotas "
                                      u"dépendent de votre abonnement."_s);
    EXPECT_EQ(connections->connectedSubscriptions(), QSet<AIProvider>{AIProvider::antigravity});
    EXPECT_EQ(settings.subscriptionServices(), QSet<AIProvider>{AIProvider::antigravity});
    EXPECT_EQ(settings.configuration().model, u"gemini-pro"_s);

    // Picks the second model on purpose: a reload that chose afresh would go back to gemini-pro,
    // the first.
    settings.selectModel(u"gemini-flash"_s);
    connections->connect(settings, false);
    ASSERT_TRUE(finished());
    EXPECT_EQ(tools.calls, (QStringList{u"antigravity:sign-in"_s, u"antigravity:models"_s}));
    EXPECT_EQ(settings.configuration().model, u"gemini-flash"_s) << "a listed model stays";

    tools.agentFailure = u"Antigravity CLI ne répond pas."_s;
    connections->connect(settings, false);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(connections->failure());
    EXPECT_EQ(connections->message(), u"Antigravity CLI ne répond pas."_s);
    EXPECT_TRUE(connections->connectedSubscriptions().isEmpty()) << "a failed load disconnects";
    EXPECT_EQ(tools.calls.last(), u"antigravity:models"_s);

    tools.agentFailure.reset();
    connections->connect(settings, false);
    ASSERT_TRUE(finished());
    // The failed load has dropped the agent from the connected ones, so this connect has to sign
    // in again.
    EXPECT_EQ(tools.calls.last(), u"antigravity:sign-in"_s);
    connections->disconnect(settings);
    ASSERT_TRUE(finished());
    EXPECT_FALSE(connections->failure());
    EXPECT_EQ(connections->message(), u"Compte retiré de l’application. Votre connexion dans "
                                      u"Antigravity CLI est conservée."_s);
    EXPECT_TRUE(connections->connectedSubscriptions().isEmpty());
    EXPECT_TRUE(settings.subscriptionServices().isEmpty());
    EXPECT_TRUE(settings.models().isEmpty());
    EXPECT_TRUE(settings.configuration().model.isEmpty());
}

// The provider stays the same and only its endpoint changes while the sign-in is held. The result
// then belongs to a configuration that is no longer current, so it is dropped without a message or
// a failure.
TEST_F(AIAccountConnectionsTest, AgentListForAnEndpointLeftMeanwhileIsDropped)
{
    settings.selectProvider(AIProvider::grok);
    closeGate();
    connections->connect(settings, false);
    // The store takes any text; the changed address is what matters.
    settings.setEndpoint(u"https://grok.example.test"_s);
    openGate();
    ASSERT_TRUE(finished());
    EXPECT_FALSE(connections->failure());
    EXPECT_EQ(connections->message(), std::nullopt);
    EXPECT_TRUE(connections->connectedSubscriptions().isEmpty());
    EXPECT_TRUE(settings.subscriptionServices().isEmpty());
    EXPECT_TRUE(settings.models().isEmpty());
}

TEST_F(AIAccountConnectionsTest, ClaudeDisconnectKeepsClaudeCodesOwnSignIn)
{
    settings.selectProvider(AIProvider::claude);
    connections->connect(settings, false);
    ASSERT_TRUE(finished());
    // Cleared so that the empty log below proves that disconnecting asks nothing of the tool.
    tools.calls.clear();
    connections->disconnect(settings);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(tools.calls.isEmpty());
    EXPECT_FALSE(settings.claudeEnabled());
    EXPECT_EQ(connections->claudeAccount(), std::nullopt);
    EXPECT_TRUE(settings.models().isEmpty());
    EXPECT_EQ(connections->message(), u"Compte retiré de l’application. Votre connexion dans "
                                      u"Claude Code est conservée."_s);

    // The next model check that finds no account forgets it and says so.
    connections->connect(settings, false);
    ASSERT_TRUE(finished());
    // Connect has switched Claude on again, which prepare needs to start a check at all; that
    // check now finds nobody.
    tools.claudeStatus.reset();
    connections->prepare(settings);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(connections->failure());
    EXPECT_EQ(connections->message(), u"Reconnectez votre compte dans Claude Code."_s);
    EXPECT_EQ(connections->claudeAccount(), std::nullopt);
}

// Two connects overlap, and the second may not call its tool until the first has really stopped.
// The log shows the order, because a cancelled check leaves no end entry.
TEST_F(AIAccountConnectionsTest, NextOperationBeginsAfterTheCancelledOneHasEnded)
{
    settings.selectProvider(AIProvider::claude);
    closeGate();
    tools.stopTime = 60ms;
    // With no account to be found, a first operation that wrongly went on would sign in, and the
    // log would show it.
    tools.claudeStatus.reset();
    connections->connect(settings, false);
    ASSERT_EQ(tools.calls, QStringList{u"claude:status"_s});
    // The second connect cancels the first, whose tool needs time to stop.
    tools.gate.reset();
    // The second connect must find an account, so that its log holds two checks and no sign-in.
    tools.claudeStatus = ClaudeCodeAccount{u"t@school.test"_s};
    connections->connect(settings, false);
    EXPECT_TRUE(connections->busy());
    EXPECT_EQ(tools.calls, QStringList{u"claude:status"_s}) << "the second waits";
    ASSERT_TRUE(finished());
    // The first entry is the cancelled check without its end, the next two are the second
    // connect's check, and the last two come from its model load.
    EXPECT_EQ(tools.calls,
              (QStringList{u"claude:status"_s, u"claude:status"_s, u"claude:status-end"_s,
                           u"claude:status"_s, u"claude:status-end"_s}))
        << "the first stops without going on to a sign-in of its own";
    EXPECT_FALSE(connections->failure());
    EXPECT_EQ(connections->message(), u"Claude est prêt avec votre compte Claude Code."_s);
}

TEST_F(AIAccountConnectionsTest, ChatGPTModelsLoadWithTheAccountToken)
{
    makeChatGPT({registration(u"a"_s, true)});
    settings.selectProvider(AIProvider::chatgpt);
    connections->prepare(settings);
    ASSERT_TRUE(finished());
    EXPECT_EQ(tools.calls, QStringList{u"chatgpt:models:at-a"_s});
    EXPECT_EQ(connections->message(), u"ChatGPT est prêt. Votre abonnement est utilisé."_s);
    EXPECT_EQ(settings.configuration().model, u"gpt-5"_s);

    // An empty list is an answer and not a failure: the user gets a message, and the model chosen
    // before is cleared.
    tools.chatGPTModels.clear();
    connections->connect(settings, false);
    ASSERT_TRUE(finished());
    EXPECT_EQ(connections->message(), u"Aucun modèle disponible pour ce compte ChatGPT."_s);
    EXPECT_FALSE(connections->failure());
    EXPECT_TRUE(settings.configuration().model.isEmpty());
}

// A 401 or a fatal code means the tokens are of no more use, so the account is marked as
// disconnected; a 503 may pass and leaves it connected. In each case the service's own message is
// shown.
TEST_F(AIAccountConnectionsTest, DeadTokensAreDroppedBeforeTheErrorIsShown)
{
    struct Case
    {
        const char *what;
        int status;
        std::optional<QString> code;
        bool dropped;
    };
    const Case cases[] = {
        {"401", 401, std::nullopt, true},
        {"a fatal code", 400, OAuthServiceError::fatalCodes().first(), true},
        {"a passing failure", 503, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Brings back a connected account, since the case before may have dropped its tokens.
        makeChatGPT({registration(u"a"_s, true)});
        settings.selectProvider(AIProvider::chatgpt);
        const OAuthServiceError error(c.status, c.code);
        tools.chatGPTFailure = std::make_exception_ptr(error);
        connections->prepare(settings);
        ASSERT_TRUE(finished());
        EXPECT_TRUE(connections->failure());
        EXPECT_EQ(connections->message(), error.message());
        // The account itself remains in the list; only its connected flag goes, so activeAccount()
        // still has a value here.
        EXPECT_EQ(chatgpt->activeAccount()->connected, !c.dropped);
    }
}

// The account is registered but may not use the plan, so connect starts a sign-in instead of
// loading models. Its first request is for the server's OpenID configuration.
TEST_F(AIAccountConnectionsTest, ChatGPTWithoutPlanPermissionIsAskedToConsent)
{
    makeChatGPT({registration(u"a"_s, false)});
    settings.selectProvider(AIProvider::chatgpt);
    // The sign-in cannot reach its server here; what matters is that it was asked for.
    server.enqueue(FakeHttpServer::response(503, "{}"));
    connections->connect(settings, false);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(connections->failure());
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().first().target, "/.well-known/openid-configuration");
    EXPECT_TRUE(tools.calls.isEmpty());
}

// Model lists are kept per provider. Disconnecting clears the list of ChatGPT only if it is still
// selected when the operation ends; after a switch to another provider both lists stay.
TEST_F(AIAccountConnectionsTest, ChatGPTDisconnectKeepsAnotherProvidersModels)
{
    makeChatGPT({registration(u"a"_s, true)});
    settings.selectProvider(AIProvider::openai);
    settings.acceptModels({model(u"gpt-4o"_s), model(u"o3"_s)}, settings.configuration());
    settings.selectProvider(AIProvider::chatgpt);
    settings.acceptModels({model(u"gpt-5"_s), model(u"gpt-5-mini"_s)}, settings.configuration());
    // The answer to the revocation request: refused, so the sign-out holds locally but is reported
    // as not confirmed at the other end.
    server.enqueue(FakeHttpServer::response(503, "{}"));
    connections->disconnect(settings);
    // The revocation is still under way when the teacher picks another service.
    settings.selectProvider(AIProvider::openai);
    ASSERT_TRUE(finished());
    EXPECT_FALSE(connections->failure());
    EXPECT_EQ(connections->message(),
              u"Déconnexion locale effectuée. La révocation distante n’a pas été confirmée ; "
              u"vous pouvez retirer l’accès dans les réglages ChatGPT."_s);
    EXPECT_FALSE(chatgpt->activeAccount()->connected);
    EXPECT_EQ(ids(settings.models()), (QStringList{u"gpt-4o"_s, u"o3"_s}));
    settings.selectProvider(AIProvider::chatgpt);
    EXPECT_EQ(ids(settings.models()), (QStringList{u"gpt-5"_s, u"gpt-5-mini"_s}));

    // Still on ChatGPT when it ends: its list goes.
    makeChatGPT({registration(u"a"_s, true)});
    server.enqueue(FakeHttpServer::response(503, "{}"));
    connections->disconnect(settings);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(settings.models().isEmpty());
}

TEST_F(AIAccountConnectionsTest, SelectingAnotherChatGPTAccountReloadsItsModels)
{
    makeChatGPT({registration(u"a"_s, true), registration(u"b"_s, true)});
    settings.selectProvider(AIProvider::chatgpt);
    // Gives the first account a list of its own, so that the check below can tell a reloaded list
    // from one left over.
    settings.acceptModels({model(u"old"_s), model(u"older"_s)}, settings.configuration());
    connections->selectChatGPTAccount(u"b"_s, settings);
    ASSERT_TRUE(finished());
    EXPECT_EQ(chatgpt->activeAccount()->id, u"b"_s);
    EXPECT_EQ(tools.calls, QStringList{u"chatgpt:models:at-b"_s});
    EXPECT_EQ(ids(settings.models()), (QStringList{u"gpt-5"_s, u"gpt-5-mini"_s}));

    makeChatGPT({registration(u"a"_s, true), registration(u"c"_s, false)});
    tools.calls.clear();
    // This account may not use the plan: no load starts, but the list of the account before must
    // go all the same, and no message appears.
    connections->selectChatGPTAccount(u"c"_s, settings);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(tools.calls.isEmpty());
    EXPECT_TRUE(settings.models().isEmpty());
    EXPECT_EQ(connections->message(), std::nullopt);
}

// What the assistant reads of the accounts follows the switches, the connections and the ChatGPT
// sign-ins, and says when it may have changed.
TEST_F(AIAccountConnectionsTest, TheStatusTheAssistantReadsFollowsEveryAccount)
{
    makeChatGPT({registration(u"a"_s, true, u"a@school.test"_s), registration(u"b"_s, false)});
    // Built after makeChatGPT, because it refers to the connections that call has just created.
    AccountStatus status(settings, *connections);
    QSignalSpy changed(&status, &AIAccountStatus::changed);
    AIAccountFacts expected;
    expected.chatGPTCanUsePlan = true;
    EXPECT_EQ(status.facts(), expected);
    EXPECT_EQ(status.selectedAccount(AIProvider::chatgpt),
              (AIAccountInfo{u"a"_s, u"a@school.test"_s, true, true}));
    EXPECT_EQ(status.selectedAccount(AIProvider::claude), std::nullopt);
    ASSERT_TRUE(status.subscriptionLine(AIProvider::chatgpt));
    EXPECT_EQ(status.subscriptionLine(AIProvider::chatgpt)->text, u"Abonnement ChatGPT utilisé"_s);
    for (AIProvider other : {AIProvider::claude, AIProvider::grok, AIProvider::openai})
        EXPECT_EQ(status.subscriptionLine(other), std::nullopt);

    // Selected on the manager itself and not through the connections; the status must still report
    // the change.
    chatgpt->selectAccount(u"b"_s);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(status.facts().chatGPTCanUsePlan, false);
    EXPECT_EQ(status.selectedAccount(AIProvider::chatgpt)->id, u"b"_s);

    // Leaves grok as the selected provider, so the prepare below reloads that agent's models.
    for (AIProvider provider : {AIProvider::claude, AIProvider::grok}) {
        settings.selectProvider(provider);
        connections->connect(settings, false);
        ASSERT_TRUE(finished());
    }
    closeGate();
    // Forgets the signals of the connects, so that the count below belongs to prepare.
    changed.clear();
    status.prepare();
    EXPECT_TRUE(status.busy()) << "prepare reloads the configured agent's models";
    EXPECT_GE(changed.count(), 1);
    openGate();
    ASSERT_TRUE(finished());
    // Account b is still the selected one, and it may not use the plan.
    expected.chatGPTCanUsePlan = false;
    expected.claudeEnabled = true;
    expected.claudeAccountPresent = true;
    expected.subscriptionServices = {AIProvider::grok};
    expected.connectedSubscriptions = {AIProvider::grok};
    EXPECT_EQ(status.facts(), expected);
}

TEST_F(AIAccountConnectionsTest, MessagesReadInEnglish)
{
    // Must live until the end of the test: both the connect and the disconnect message are read in
    // English.
    L10n::Scope english(u"en"_s);
    settings.selectProvider(AIProvider::grok);
    connections->connect(settings, false);
    ASSERT_TRUE(finished());
    EXPECT_EQ(connections->message(),
              u"Account connected through Grok Build. Models and quotas depend on your "
              u"subscription."_s);
    connections->disconnect(settings);
    ASSERT_TRUE(finished());
    EXPECT_EQ(connections->message(),
              u"Account removed from the application. Your sign-in in Grok Build is kept."_s);
}
