/*
 * Drives the setup model that connects a provider: it asks the service for its models or checks a
 * typed one, saves the API key and puts the result into an AISettingsStore. Most tests use
 * withFakes(), whose coroutines log the call, wait on `gate` and then throw `failure` or deliver
 * the result; real() uses the built-in calls with a local server or the in-memory keyring. The
 * usual path is to select a provider, prepare() or setKey(), call connect(), and pump events with
 * finished() until the attempt ends.
 */
#include "ai/accounts/AISetupModel.h"

#include "ai/clients/CredentialStore.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/FakeHttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/ai/accounts/AccountCalls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>
#include <memory>

using namespace lumetra;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeHttpServer;
using test::held;
using test::ids;
using test::model;

namespace {

class AISetupModelTest : public ::testing::Test
{
protected:
    // The secret store is set through a static function and outlives a single test, so it must be
    // replaced before the first keyring call and taken out again before `secrets` is destroyed.
    void SetUp() override { CredentialStore::setSecretStore(&secrets); }
    void TearDown() override
    {
        // The order matters: a held attempt is released first, then the setup is destroyed, and
        // the keyring is detached last so that it is still in place while the setup goes away.
        if (gate)
            gate->cancel();
        setup.reset();
        CredentialStore::setSecretStore(nullptr);
    }

    // A setup over the credential store with scripted listing and check.
    AISetupModel &withFakes()
    {
        // Replaces an earlier setup, so older references dangle. The coroutines take their
        // parameters by value because they run on after the call has returned; a reference to an
        // argument might be gone after the first co_await.
        setup = std::make_unique<AISetupModel>(
            AISetupModel::ReadKey{},
            [this](const QString &text, const QString &account) {
                // Recorded before the real save, so `saved` shows the attempt even when the
                // keyring then throws.
                saved.append(account + u'=' + text);
                CredentialStore::save(text, account);
            },
            [this](AIConfiguration c, QString key,
                   NetworkSession session) -> QCoro::Task<QList<AIModel>> {
                // Logged before waiting, so a test can tell that a request was started while it is
                // still held.
                asked.append(u"discover "_s + AISettingsStore::connectionKey(c) + u" key=" + key);
                co_await held(gate, session.cancel);
                // Read after the wait, which lets a test decide the outcome while the attempt is
                // already running.
                if (failure)
                    throw ScenarioError::invalid(*failure);
                const QList<AIModel> result = listed;
                co_return result;
            },
            [this](AIConfiguration c, QString key, NetworkSession session) -> QCoro::Task<void> {
                asked.append(u"check "_s + c.model + u" key=" + key);
                co_await held(gate, session.cancel);
                if (failure)
                    throw ScenarioError::invalid(*failure);
            });
        return *setup;
    }
    AISetupModel &real()
    {
        setup = std::make_unique<AISetupModel>();
        return *setup;
    }
    // Runs the event loop, which the suspended coroutines need in order to resume. It returns at
    // once when nothing was started, and gives false after five seconds so that a stuck attempt
    // fails the test instead of hanging it.
    bool finished()
    {
        const QDeadlineTimer deadline(5s);
        while (setup->busy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !setup->busy();
    }
    // Writes straight into the map, past CredentialStore, so it works even while `failWith` makes
    // keyring calls fail and leaves no trace in `saved`.
    void storeKey(const QString &account, const QString &key)
    {
        secrets.items.insert({QString::fromUtf16(CredentialStore::kService), account},
                             key.toUtf8());
    }
    // An absent entry gives nullopt, which keeps "no key stored" apart from a stored empty key.
    std::optional<QString> storedKey(const QString &account)
    {
        const auto it =
            secrets.items.constFind({QString::fromUtf16(CredentialStore::kService), account});
        if (it == secrets.items.constEnd())
            return std::nullopt;
        return QString::fromUtf8(*it);
    }

    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"settings.ini"_s), QSettings::IniFormat};
    AISettingsStore settings{&defaults};
    test::MemorySecretStore secrets;
    std::unique_ptr<AISetupModel> setup;
    QStringList asked;
    QStringList saved;
    QList<AIModel> listed{model(u"m1"_s), model(u"m2"_s)};
    std::optional<QString> failure;
    // Null unless a test wants to catch an attempt halfway. Once cancelled it no longer holds
    // anything, so a test that needs to hold a second attempt makes a new one.
    std::shared_ptr<CancelToken> gate;
};

} // namespace

TEST_F(AISetupModelTest, KeyRequiredProvidersRefuseABlankKey)
{
    AISetupModel &s = withFakes();
    for (AIProvider provider :
         {AIProvider::openai, AIProvider::mistral, AIProvider::anthropic, AIProvider::gemini}) {
        SCOPED_TRACE(provider.rawValue().toStdString());
        settings.selectProvider(provider);
        s.prepare(settings, false);
        // Spaces alone count as no key. The refusal comes before any request, which the empty
        // `asked` confirms after the loop.
        s.setKey(u"   "_s);
        EXPECT_FALSE(s.connect(settings, false));
        EXPECT_EQ(s.message(), u"Collez votre clé API pour connecter ce service."_s);
        EXPECT_TRUE(s.failure());
        EXPECT_FALSE(s.busy());
    }
    EXPECT_TRUE(asked.isEmpty());
    // Account providers are not handled here at all.
    settings.selectProvider(AIProvider::chatgpt);
    // False without a message: the provider is left to other code, and the text from the last
    // refused key is gone too.
    EXPECT_FALSE(s.connect(settings, false));
    EXPECT_EQ(s.message(), std::nullopt);
}

TEST_F(AISetupModelTest, TheKeyIsSavedOnlyOnceTheServiceAnswered)
{
    AISetupModel &s = withFakes();
    settings.selectProvider(AIProvider::mistral);
    const QString account = u"mistral:https://api.mistral.ai/v1"_s;
    s.prepare(settings, false);
    s.setKey(u"  sk-new \n"_s);

    failure = u"Clé refusée par le service."_s;
    // True means that an attempt was started, not that it succeeded; the result is known once
    // finished() returns.
    ASSERT_TRUE(s.connect(settings, false));
    ASSERT_TRUE(finished());
    EXPECT_TRUE(s.failure());
    EXPECT_EQ(s.message(), u"Clé refusée par le service."_s);
    EXPECT_EQ(storedKey(account), std::nullopt);

    failure.reset();
    // The typed key survives the failure, so the second attempt needs no new setKey().
    ASSERT_TRUE(s.connect(settings, false));
    ASSERT_TRUE(finished());
    EXPECT_FALSE(s.failure());
    EXPECT_EQ(asked.last(), u"discover mistral:https://api.mistral.ai/v1 key=sk-new"_s);
    EXPECT_EQ(storedKey(account), u"sk-new"_s) << "trimmed";
    EXPECT_EQ(ids(settings.models()), (QStringList{u"m1"_s, u"m2"_s}));

    // The next screen finds it again.
    AISetupModel &next = real();
    // A different setup with the real key access reads the entry back from `secrets`, which
    // belongs to the fixture and outlives the first setup.
    next.prepare(settings, false);
    EXPECT_EQ(next.key(), u"sk-new"_s);
}

TEST_F(AISetupModelTest, OutcomeMessagesOfADiscovery)
{
    struct Case
    {
        const char *what;
        AIProvider provider;
        QString model;
        QStringList list;
        QString message;
    };
    // The message depends on the list and on the model chosen once the list was accepted. A single
    // "a" is selected automatically, and mistral keeps "z" although it is not listed, so both read
    // as selected. An empty list gets its own text for the two local servers, and it is not
    // treated as a failure.
    const Case cases[] = {
        {"several listed, none chosen",
         AIProvider::mistral,
         {},
         {u"a"_s, u"b"_s},
         u"Service connecté. Choisissez votre modèle."_s},
        {"the only one is selected",
         AIProvider::mistral,
         {},
         {u"a"_s},
         u"Service connecté. Votre modèle est sélectionné."_s},
        {"a model kept",
         AIProvider::mistral,
         u"z"_s,
         {u"a"_s, u"b"_s},
         u"Service connecté. Votre modèle est sélectionné."_s},
        {"Ollama without models",
         AIProvider::ollama,
         {},
         {},
         u"Aucun modèle disponible. Téléchargez et chargez un modèle dans Ollama, puis "
         u"actualisez."_s},
        {"LM Studio without models",
         AIProvider::lmstudio,
         {},
         {},
         u"Aucun modèle disponible. Téléchargez et chargez un modèle dans LM Studio, puis "
         u"actualisez."_s},
        {"a service without chat models",
         AIProvider::mistral,
         {},
         {},
         u"Aucun modèle de conversation disponible. Vérifiez les accès de votre compte ou "
         u"saisissez un modèle dans les options avancées."_s},
    };
    AISetupModel &s = withFakes();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        defaults.clear();
        // A new store for each case, because the fixture's `settings` would keep its values in
        // memory after the defaults are cleared.
        AISettingsStore store(&defaults);
        store.selectProvider(c.provider);
        store.selectModel(c.model);
        s.prepare(store, false);
        // Typed after prepare(), which loads the saved key and would replace it.
        s.setKey(u"k"_s);
        listed.clear();
        for (const QString &id : c.list)
            listed.append(model(id));
        ASSERT_TRUE(s.connect(store, false));
        ASSERT_TRUE(finished());
        EXPECT_EQ(s.message(), c.message);
        EXPECT_FALSE(s.failure());
    }
}

TEST_F(AISetupModelTest, OllamaNeverReadsNorWritesAKey)
{
    // Leaves an entry that would show up as "key=left-over" in the log if the key were read.
    storeKey(u"ollama:http://127.0.0.1:11434"_s, u"left-over"_s);
    secrets.failWith = 9; // any keyring call would fail
    AISetupModel &s = withFakes();
    // With detection on, prepare() starts the listing by itself for a local server; there is no
    // call to connect() here.
    s.prepare(settings, true);
    ASSERT_TRUE(finished());
    EXPECT_EQ(asked, QStringList{u"discover ollama:http://127.0.0.1:11434 key="_s});
    EXPECT_TRUE(s.key().isEmpty());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(s.failure());
    EXPECT_EQ(s.message(), u"Service connecté. Choisissez votre modèle."_s);
}

TEST_F(AISetupModelTest, LocalDetectionOnlyForAServerOnThisComputer)
{
    struct Case
    {
        const char *what;
        AIProvider provider;
        QString endpoint;
        bool detectLocal;
        bool discovers;
    };
    // Detection needs four things at once: it was asked for, the provider is Ollama or LM Studio,
    // the address is accepted, and the host is this computer. Each negative case breaks one of
    // them, so the compatible provider is not probed even at 127.0.0.1. The IPv6 form counts as
    // local too.
    const Case cases[] = {
        {"LM Studio default", AIProvider::lmstudio, u"http://127.0.0.1:1234/v1"_s, true, true},
        {"LM Studio on localhost", AIProvider::lmstudio, u"http://localhost:1234/v1"_s, true, true},
        {"IPv6 loopback", AIProvider::ollama, u"http://[::1]:11434"_s, true, true},
        {"another machine", AIProvider::lmstudio, u"https://lm.school.test/v1"_s, true, false},
        {"not asked", AIProvider::lmstudio, u"http://127.0.0.1:1234/v1"_s, false, false},
        {"a remote service", AIProvider::compatible, u"http://127.0.0.1:8080/v1"_s, true, false},
        {"a refused address", AIProvider::ollama, u"ftp://127.0.0.1"_s, true, false},
    };
    AISetupModel &s = withFakes();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        settings.selectProvider(c.provider);
        settings.setEndpoint(c.endpoint);
        s.prepare(settings, c.detectLocal);
        ASSERT_TRUE(finished());
        EXPECT_EQ(!asked.isEmpty(), c.discovers);
        if (!c.discovers) {
            EXPECT_EQ(s.message(), std::nullopt);
        }
    }
}

TEST_F(AISetupModelTest, ResultsForAConnectionLeftMeanwhileAreDropped)
{
    AISetupModel &s = withFakes();
    gate = std::make_shared<CancelToken>();
    settings.selectProvider(AIProvider::mistral);
    s.setKey(u"sk-mistral"_s);
    ASSERT_TRUE(s.connect(settings, false));
    EXPECT_TRUE(s.busy());
    // The teacher switches service without a new preparation.
    settings.selectProvider(AIProvider::openai);
    // Releases the listing, which then returns m1 and m2 for mistral while openai is current. The
    // result is dropped as a whole: no key is saved, no message shown and no list stored for
    // either provider.
    gate->cancel();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(s.message(), std::nullopt);
    EXPECT_FALSE(s.failure());
    EXPECT_TRUE(settings.models().isEmpty());
    settings.selectProvider(AIProvider::mistral);
    EXPECT_TRUE(settings.models().isEmpty());

    // A manual check while the model is edited.
    gate = std::make_shared<CancelToken>();
    settings.selectModel(u"mistral-small"_s);
    ASSERT_TRUE(s.connect(settings, true));
    // The connection is the same as when the check began and just the model differs. A manual
    // check vouches for one model, so its result no longer applies.
    settings.selectModel(u"mistral-large"_s);
    gate->cancel();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(s.message(), std::nullopt);
}

TEST_F(AISetupModelTest, ManualCheckTestsTheTypedModel)
{
    AISetupModel &s = withFakes();
    settings.selectProvider(AIProvider::gemini);
    settings.selectModel(u"gemini-2.5-flash"_s);
    s.setKey(u"AIza"_s);
    ASSERT_TRUE(s.connect(settings, true));
    ASSERT_TRUE(finished());
    // The single entry shows that a manual attempt runs the check alone and does not list models
    // as well.
    EXPECT_EQ(asked, QStringList{u"check gemini-2.5-flash key=AIza"_s});
    EXPECT_EQ(s.message(), u"Connexion vérifiée. Votre modèle est prêt."_s);
    EXPECT_EQ(saved, QStringList{u"gemini:https://generativelanguage.googleapis.com/v1beta/openai="
                                 u"AIza"_s});
    EXPECT_TRUE(settings.models().isEmpty()) << "a check lists nothing";
}

TEST_F(AISetupModelTest, TypingAfterAFailureClearsTheMessageAndStopsTheAttempt)
{
    AISetupModel &s = withFakes();
    settings.selectProvider(AIProvider::openai);
    s.setKey(u"sk-1"_s);
    failure = u"Clé refusée."_s;
    s.connect(settings, false);
    ASSERT_TRUE(finished());
    ASSERT_TRUE(s.failure());

    gate = std::make_shared<CancelToken>();
    failure.reset();
    s.connect(settings, false);
    EXPECT_FALSE(s.failure()) << "a new attempt starts clean";
    // Set while the attempt is held, so that it would end in an error. If setKey() did not stop
    // it, that error would appear once the gate opens.
    failure = u"Clé refusée."_s;
    s.setKey(u"sk-12"_s);
    EXPECT_FALSE(s.busy());
    EXPECT_EQ(s.message(), std::nullopt);
    gate->cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.message(), std::nullopt) << "the stopped attempt shows nothing";

    // The gate was cancelled above and no longer holds, so this attempt runs through and fails
    // with the message still set in `failure`.
    s.connect(settings, false);
    ASSERT_TRUE(finished());
    s.setKey(u"sk-123"_s);
    EXPECT_EQ(s.message(), std::nullopt);
    EXPECT_TRUE(s.failure()) << "the failure flag waits for the next attempt";
}

TEST_F(AISetupModelTest, RemoveKeyDeletesTheSavedKeyOfThisAddress)
{
    AISetupModel &s = real();
    settings.selectProvider(AIProvider::anthropic);
    storeKey(u"anthropic:https://api.anthropic.com/v1"_s, u"sk-ant"_s);
    // A key under another address of the same provider, to show that removal goes by the full
    // connection key and not by provider.
    storeKey(u"anthropic:https://proxy.school.test/v1"_s, u"sk-proxy"_s);
    s.prepare(settings, false);
    EXPECT_EQ(s.key(), u"sk-ant"_s);
    s.removeKey(settings);
    EXPECT_TRUE(s.key().isEmpty());
    EXPECT_EQ(s.message(), u"Clé supprimée du trousseau du système."_s);
    EXPECT_FALSE(s.failure());
    EXPECT_EQ(storedKey(u"anthropic:https://api.anthropic.com/v1"_s), std::nullopt);
    EXPECT_EQ(storedKey(u"anthropic:https://proxy.school.test/v1"_s), u"sk-proxy"_s);

    // Nothing saved is no error.
    s.removeKey(settings);
    EXPECT_FALSE(s.failure());

    s.setKey(u"typed"_s);
    // Makes the keyring calls fail with this code, which then appears in both messages. The typed
    // key stays in the field because the deletion did not happen.
    secrets.failWith = 5;
    s.removeKey(settings);
    EXPECT_TRUE(s.failure());
    EXPECT_EQ(s.message(), u"Suppression de la clé impossible (5)."_s);
    EXPECT_EQ(s.key(), u"typed"_s);

    // A keyring that cannot be read says so when the provider is prepared.
    s.prepare(settings, false);
    EXPECT_TRUE(s.failure());
    EXPECT_EQ(s.message(), u"Lecture du trousseau du système impossible (5)."_s);
}

// The real listing against a local server speaking the OpenAI models call.
TEST_F(AISetupModelTest, CompatibleServerWithoutKeyListsModelsAndForgetsAnOldKey)
{
    FakeHttpServer server;
    server.enqueue(FakeHttpServer::response(
        200, R"({"data":[{"id":"qwen2.5"},{"id":"llama-3.1","display_name":"Llama"}]})",
        {{"Content-Type", "application/json"}}));
    AISetupModel &s = real();
    settings.selectProvider(AIProvider::compatible);
    settings.setEndpoint(server.url(u"/v1"_s).toString());
    const QString account = AISettingsStore::connectionKey(settings.configuration());
    storeKey(account, u"old-key"_s);
    s.prepare(settings, false);
    EXPECT_EQ(s.key(), u"old-key"_s);
    // This provider may be used without a key. The successful attempt with an empty one sends no
    // Authorization header and deletes the old entry from the keyring.
    s.setKey(QString());
    ASSERT_TRUE(s.connect(settings, false));
    ASSERT_TRUE(finished());
    EXPECT_FALSE(s.failure()) << s.message().value_or(QString()).toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, "/v1/models");
    EXPECT_FALSE(server.requests().first().hasHeader("Authorization"));
    // The server sent qwen2.5 first, so the list is not kept in the order of the reply.
    EXPECT_EQ(ids(settings.models()), (QStringList{u"llama-3.1"_s, u"qwen2.5"_s}));
    EXPECT_EQ(settings.models().first().label(), u"Llama"_s);
    EXPECT_EQ(storedKey(account), std::nullopt);
}

TEST_F(AISetupModelTest, LocalServerKeyIsSentAndKept)
{
    FakeHttpServer server;
    server.enqueue(FakeHttpServer::response(200, R"({"data":[{"id":"phi-4"}]})",
                                            {{"Content-Type", "application/json"}}));
    AISetupModel &s = real();
    settings.selectProvider(AIProvider::lmstudio);
    // The final slash must not double in the request, and it is trimmed from the account under
    // which the key is saved.
    settings.setEndpoint(server.url(u"/v1/"_s).toString());
    s.setKey(u"lm-secret"_s);
    ASSERT_TRUE(s.connect(settings, false));
    ASSERT_TRUE(finished());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("Authorization"), "Bearer lm-secret");
    // The reply lists a single model, so it is selected without any choice by the user.
    EXPECT_EQ(settings.configuration().model, u"phi-4"_s);
    EXPECT_EQ(s.message(), u"Service connecté. Votre modèle est sélectionné."_s);
    EXPECT_EQ(storedKey(AISettingsStore::connectionKey(settings.configuration())), u"lm-secret"_s);
}

TEST_F(AISetupModelTest, MessagesReadInEnglish)
{
    // The scope needs a name: an unnamed temporary would end with this statement and the messages
    // would be read in the previous language.
    L10n::Scope english(u"en"_s);
    AISetupModel &s = withFakes();
    settings.selectProvider(AIProvider::openai);
    s.connect(settings, false);
    EXPECT_EQ(s.message(), u"Paste your API key to connect this service."_s);
    settings.selectProvider(AIProvider::ollama);
    listed.clear();
    // The refusal just before does not block this attempt, since Ollama needs no key.
    s.connect(settings, false);
    ASSERT_TRUE(finished());
    EXPECT_EQ(s.message(),
              u"No model available. Download and load a model in Ollama, then refresh."_s);
}

TEST_F(AISetupModelTest, ClosingTheScreenDuringAnAttemptIsSafe)
{
    for (const bool manually : {false, true}) {
        SCOPED_TRACE(manually);
        AISetupModel &s = withFakes();
        gate = std::make_shared<CancelToken>();
        settings.selectProvider(AIProvider::mistral);
        s.setKey(u"sk"_s);
        ASSERT_TRUE(s.connect(settings, manually));
        // Destroys the setup while its coroutine is suspended at the gate; `s` is invalid from
        // here on.
        setup.reset();
        gate->cancel();
        // finished() cannot be used because it asks the setup, which no longer exists. A fixed
        // stretch of event processing gives the released coroutine time to do anything it still
        // might, before the checks that no key and no list arrived.
        const QDeadlineTimer deadline(50ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(saved.isEmpty());
        EXPECT_TRUE(settings.models().isEmpty());
    }
}
