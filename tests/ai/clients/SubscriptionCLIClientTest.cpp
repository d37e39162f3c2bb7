/*
 * Checks how SubscriptionCLIClient reads models and effort options from an agent's session
 * description, then runs whole turns against a scripted agent. The parsing tests feed JSON
 * straight in and need no process. The others install a `grok` shell script that either plays the
 * sign-in or hands over to an agent running under node, and logs which of the two happened. Tests
 * that need the agent are skipped when node is not found.
 */
#include "ai/clients/SubscriptionCLIClient.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

const QString noModelMessage = u"Aucun modèle fourni par le compte. Mettez l’outil officiel à "
                               u"jour et vérifiez votre abonnement."_s;

// Only a UserError becomes text; other exception types pass through and fail the test.
template <typename Call> QString message(Call call)
{
    try {
        call();
    } catch (const UserError &error) {
        return error.message();
    }
    return u"nothing thrown"_s;
}

// Keeps the order, so comparisons also check how the models are sorted.
QStringList ids(const QList<AIModel> &models)
{
    QStringList list;
    for (const AIModel &model : models)
        list << model.id;
    return list;
}

JSONObject parsed(const char *json) { return JSONValue::parse(QByteArray(json)).toObject(); }

// `grok` in the home folder's .local/bin: the SDK agent under node, with a scripted sign-in.
class SubscriptionAgentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SubscriptionCLIClient::setSystemDirectoriesForTesting(QStringList{m_system.path()});
        m_bin = QDir::home().filePath(u".local/bin"_s);
        QDir().mkpath(m_bin);
        // Empty when node is not on the PATH; install() then returns false and the test skips
        // itself.
        m_node = QStandardPaths::findExecutable(u"node"_s);
    }
    void TearDown() override
    {
        SubscriptionCLIClient::setSystemDirectoriesForTesting(std::nullopt);
        QDir(m_bin).removeRecursively();
    }

    // Returns false if node is missing or the script can't be written. The mode goes to the agent
    // and selects its behaviour; loginStatus is the exit code of `grok login`. Installing again
    // replaces the script but not the call log, so one test can change the login result and keep
    // counting.
    bool install(const QString &mode, int loginStatus = 0)
    {
        if (m_node.isEmpty())
            return false;
        // All five values are filled in by a single arg() call, so a percent sign inside a path is
        // not taken for another placeholder. The script ends in exec, which makes the agent take
        // the place of the shell instead of running as its child.
        const QString script =
            u"#!/bin/sh\nif [ \"$1\" = login ]; then echo login >> '%1/calls'; exit %2; fi\n"
            u"echo agent >> '%1/calls'\nexec '%3' '%4' %5\n"_s.arg(
                m_bin, QString::number(loginStatus), m_node,
                QStringLiteral(LUMETRA_SOURCE_DIR "/tests/support/acp-agent/agent.mjs"), mode);
        QFile file(QDir(m_bin).filePath(u"grok"_s));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(script.toUtf8());
        file.close();
        return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray calls() const
    {
        QFile file(QDir(m_bin).filePath(u"calls"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_system;
    QString m_bin;
    QString m_node;
};

} // namespace

TEST(ACPModelSelection, ModelsFromTheSessionDescription)
{
    struct Case
    {
        const char *session;
        QStringList ids;
        std::optional<QString> configID;
    };
    // In the first row the option is chosen by its category although its id is `pick`; the nested
    // group is flattened, and the repeated `a`, the empty value and the number 3 are dropped,
    // leaving a, b, c. In the second, the `model` option has no list, so the models come from
    // availableModels and there is no config id.
    const Case cases[] = {
        {R"({"configOptions":[{"id":"mode","options":[{"value":"x"}]},{"id":"pick","category":"model","options":[
            {"value":"a","name":"A"},{"name":"G","options":[{"value":"b"},{"value":"a"}]},{"value":""},{"value":3},{"value":"c"}]}]})",
         {u"a"_s, u"b"_s, u"c"_s},
         u"pick"_s},
        {R"({"configOptions":[{"id":"model","type":"select"}],"models":{"availableModels":[{"modelId":"m1","name":"One"},{"modelId":""},{"modelId":"m2"},{"modelId":"m1"}]}})",
         {u"m1"_s, u"m2"_s},
         std::nullopt},
        {R"({"models":{"availableModels":[{"modelId":"solo"}]}})", {u"solo"_s}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.session);
        const ACPModelSelection selection(parsed(c.session));
        EXPECT_EQ(ids(selection.models), c.ids);
        EXPECT_EQ(selection.configID, c.configID);
    }
    EXPECT_EQ(
        ACPModelSelection(parsed(R"({"models":{"availableModels":[{"modelId":"m","name":"M"}]}})"))
            .models.first()
            .name,
        u"M"_s);
    // In the first text the option does have a list, but no usable value in it. That is an error,
    // and the valid model `m` in availableModels is not used instead.
    for (
        const char *empty :
        {R"({"configOptions":[{"id":"model","options":[{"value":""}]}],"models":{"availableModels":[{"modelId":"m"}]}})",
         R"({})", R"({"models":{"availableModels":{}}})"}) {
        SCOPED_TRACE(empty);
        EXPECT_EQ(message([&] { ACPModelSelection{parsed(empty)}; }), noModelMessage);
    }
}

TEST(SubscriptionCLIClientEffort, ReasoningConfigAndTurnText)
{
    struct Case
    {
        const char *options;
        QString value;
        std::optional<QString> id;
    };
    // An id comes back only if the option found offers the requested value: high is not in low and
    // medium, so there is none, while medium gives `thought_level`. A category can match in place
    // of the id, but an option without an id is of no use. With `effort` offering only low ahead
    // of a `reasoning_effort` that offers high, the result is still none.
    const Case cases[] = {
        {R"([{"id":"thought_level","options":[{"value":"low"},{"value":"medium"}]}])", u"high"_s,
         std::nullopt},
        {R"([{"id":"thought_level","options":[{"value":"low"},{"value":"medium"}]}])", u"medium"_s,
         u"thought_level"_s},
        {R"([{"id":"t","category":"reasoning_effort","options":[{"value":"high"}]}])", u"high"_s,
         u"t"_s},
        {R"([{"category":"effort","options":[{"value":"high"}]}])", u"high"_s, std::nullopt},
        {R"([{"id":"effort","options":[{"value":"low"}]},{"id":"reasoning_effort","options":[{"value":"high"}]}])",
         u"high"_s, std::nullopt},
        {R"([{"id":"model","options":[{"value":"high"}]}])", u"high"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(SubscriptionCLIClient::reasoningConfig(
                      JSONValue::parse(QByteArray(c.options)).toArray(), c.value),
                  c.id);
    }
    EXPECT_EQ(
        SubscriptionCLIClient::turnText(u"S"_s, u"P"_s),
        u"Consignes de l’application :\nS\nRéponds directement dans la conversation. "
        u"N’utilise aucun outil, fichier, terminal, recherche ou sous-agent.\n\nDemande :\nP"_s);
    // Holds until the end of the test, so the French text has to be checked before it.
    L10n::Scope english(u"en"_s);
    EXPECT_TRUE(SubscriptionCLIClient::turnText(u"S"_s, u"P"_s)
                    .startsWith(u"Application instructions:\nS\nReply directly"_s));
}

TEST_F(SubscriptionAgentTest, GenerateSelectsModelAndEffortOnAFreshSession)
{
    if (!install(u"normal"_s))
        GTEST_SKIP() << "node is not installed";
    // The reply shows what the agent received: the bracket holds model and effort, and the tail
    // holds the answers to its own requests. Permission is cancelled, and the file and custom
    // requests get -32601, the JSON-RPC code for an unknown method.
    const QString answer = test::runTask(SubscriptionCLIClient::generate(
        AIProvider::grok, u"deep"_s, AIEffort::medium, u"Sois bref."_s, u"Une séance"_s));
    EXPECT_TRUE(answer.startsWith(u"[deep/medium] Consignes de l’application :\nSois bref.\n"_s))
        << answer.toStdString();
    EXPECT_TRUE(
        answer.endsWith(u"Demande :\nUne séance permission=cancelled file=-32601 custom=-32601"_s));
    // High is not offered by the agent's effort option: no effort request, the turn goes on.
    const QString high = test::runTask(SubscriptionCLIClient::generate(
        AIProvider::grok, u"fast"_s, AIEffort::high, u"s"_s, u"p"_s));
    // The bracket holds no effort part, so none was set for this session.
    EXPECT_TRUE(high.startsWith(u"[fast] "_s)) << high.toStdString();
    EXPECT_EQ(message([] {
                  test::runTask(SubscriptionCLIClient::generate(AIProvider::grok, u"gone"_s,
                                                                AIEffort::low, u"s"_s, u"p"_s));
              }),
              u"Ce modèle n’est plus disponible. Actualisez les modèles dans les réglages."_s);
    // One agent start per generate() call, even for the unknown model, and no login among them.
    EXPECT_EQ(calls(), "agent\nagent\nagent\n");
}

TEST_F(SubscriptionAgentTest, TurnThatDoesNotEndIsIncomplete)
{
    if (!install(u"stops-early"_s))
        GTEST_SKIP() << "node is not installed";
    // The turn stops before its proper end, so the caller gets an error and not a partial answer.
    EXPECT_EQ(message([] {
                  test::runTask(SubscriptionCLIClient::generate(AIProvider::grok, u"fast"_s,
                                                                AIEffort::low, u"s"_s, u"p"_s));
              }),
              u"La réponse de Grok Build est incomplète. Vérifiez votre quota, puis réessayez."_s);
}

TEST_F(SubscriptionAgentTest, ModelsWithTheGrokSignInFirst)
{
    if (!install(u"normal"_s, 1))
        GTEST_SKIP() << "node is not installed";
    EXPECT_EQ(message([] { test::runTask(SubscriptionCLIClient::models(AIProvider::grok, true)); }),
              u"La connexion Grok n’a pas été terminée."_s);
    // The failed login ends the call; the agent is never started.
    EXPECT_EQ(calls(), "login\n");
    ASSERT_TRUE(install(u"normal"_s, 0));
    // With false there is no login step, so the log gains only an agent line.
    const QList<AIModel> models =
        test::runTask(SubscriptionCLIClient::models(AIProvider::grok, false));
    EXPECT_EQ(ids(models), (QStringList{u"fast"_s, u"deep"_s}));
    EXPECT_EQ(models[1].name, u"Deep"_s);
    EXPECT_EQ(calls(), "login\nagent\n");
    // Signing in interactively asks the agent for a non-headless authentication, which this
    // agent refuses with invalid params.
    EXPECT_EQ(
        message([] { test::runTask(SubscriptionCLIClient::models(AIProvider::grok, true)); }),
        u"Grok Build a refusé la demande (code -32602). Vérifiez votre connexion, votre quota "
        u"et la version de l’outil."_s);
    // Here the login succeeded and the agent was started after it, so the refusal came from the
    // agent.
    EXPECT_EQ(calls(), "login\nagent\nlogin\nagent\n");
}
