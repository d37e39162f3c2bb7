/*
 * Runs the persistent AI settings against an INI file in a temporary directory. A test either
 * seeds `defaults` with raw keys before calling open(), or drives a store through its setters and
 * then inspects the raw keys, the signals or a second store from reopened(). `defaults` is the
 * state those stores share, so the table-driven fixture tests clear it and open a fresh store for
 * each case. The later tests build on the earlier rules: connection keys decide which model list
 * is found, and a provider's model, address and account decide whether it can be restored for
 * creation.
 */
#include "ai/accounts/AISettingsStore.h"

#include "model/ScenarioError.h"
#include "support/ai/accounts/AccountCalls.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::ids;
using test::model;

namespace {

// An omitted model and effort stand for what the store reads when those keys are absent: no model
// and low effort. A case therefore names just the fields it is about, while the comparison still
// covers the whole configuration.
AIConfiguration config(const QString &provider, const QString &endpoint, const QString &model = {},
                       AIEffort effort = AIEffort::low)
{
    return AIConfiguration{provider, endpoint, model, effort};
}

// Keeps the order of the input, so comparing the result checks the ranking of the configurations
// as well as which ones are present.
QStringList providers(const QList<AIConfiguration> &configurations)
{
    QStringList result;
    for (const AIConfiguration &c : configurations)
        result.append(c.provider);
    return result;
}

class AISettingsStoreTest : public ::testing::Test
{
protected:
    // Destroys the store of an earlier call once the new one is built, so a reference taken from
    // that earlier call dangles. Keys meant to be found at start must be in `defaults` before this
    // runs.
    AISettingsStore &open()
    {
        store = std::make_unique<AISettingsStore>(&defaults);
        return *store;
    }
    // A second store over the same defaults, as after a restart.
    std::unique_ptr<AISettingsStore> reopened()
    {
        // Pushes pending values to the INI file before the second store is built. The first store
        // stays open, which lets a test compare the two side by side.
        defaults.sync();
        return std::make_unique<AISettingsStore>(&defaults);
    }

    // The declaration order matters: members are destroyed in reverse, so the store goes before
    // the QSettings it points to, and the QSettings goes before the directory that holds its file.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"settings.ini"_s), QSettings::IniFormat};
    std::unique_ptr<AISettingsStore> store;
};

} // namespace

TEST_F(AISettingsStoreTest, FirstStartUsesLocalOllamaWithNothingChosen)
{
    const AISettingsStore &s = open();
    EXPECT_EQ(s.configuration(),
              (config(u"ollama"_s, u"http://127.0.0.1:11434"_s, {}, AIEffort::low)));
    EXPECT_TRUE(s.models().isEmpty());
    EXPECT_TRUE(s.teacherProfile().isEmpty());
    EXPECT_FALSE(s.claudeEnabled());
    EXPECT_TRUE(s.subscriptionServices().isEmpty());
    // Nothing has a model yet, so nothing is ready.
    EXPECT_TRUE(s.savedConfigurations().isEmpty());
    EXPECT_TRUE(defaults.allKeys().isEmpty()) << "reading writes nothing";
}

TEST_F(AISettingsStoreTest, StoredValuesAndWhatMalformedOnesReadAs)
{
    struct Case
    {
        const char *what;
        // Raw keys as they would stand in the file, of the form ai.<provider>.<field> except for
        // the current provider itself, which is ai.provider.
        QList<std::pair<QString, QVariant>> stored;
        AIConfiguration expected;
    };
    const QString ollamaDefault = u"http://127.0.0.1:11434"_s;
    // Text that does not match exactly falls back instead of failing: "Mistral" is not "mistral",
    // so the provider reads as ollama, and "medium " with its trailing space reads as low. An
    // endpoint falls back to the built-in address just when its key is missing. A stored one is
    // returned as it is, whether it is empty or carries blanks and a trailing slash.
    const Case cases[] = {
        {"unknown provider", {{u"ai.provider"_s, u"llama"_s}}, config(u"ollama"_s, ollamaDefault)},
        {"provider match is case-sensitive",
         {{u"ai.provider"_s, u"Mistral"_s}},
         config(u"ollama"_s, ollamaDefault)},
        {"known provider, nothing else stored",
         {{u"ai.provider"_s, u"mistral"_s}},
         config(u"mistral"_s, u"https://api.mistral.ai/v1"_s)},
        {"endpoint kept as typed, model read",
         {{u"ai.provider"_s, u"lmstudio"_s},
          {u"ai.lmstudio.endpoint"_s, u" http://127.0.0.1:9999/v1/ "_s},
          {u"ai.lmstudio.model"_s, u"qwen"_s}},
         config(u"lmstudio"_s, u" http://127.0.0.1:9999/v1/ "_s, u"qwen"_s)},
        {"a stored empty endpoint stays empty",
         {{u"ai.ollama.endpoint"_s, QString()}},
         config(u"ollama"_s, QString())},
        {"effort high",
         {{u"ai.provider"_s, u"openai"_s}, {u"ai.openai.effort"_s, u"high"_s}},
         config(u"openai"_s, u"https://api.openai.com/v1"_s, {}, AIEffort::high)},
        {"effort medium",
         {{u"ai.ollama.effort"_s, u"medium"_s}},
         config(u"ollama"_s, ollamaDefault, {}, AIEffort::medium)},
        {"effort in upper case reads low",
         {{u"ai.provider"_s, u"openai"_s}, {u"ai.openai.effort"_s, u"HIGH"_s}},
         config(u"openai"_s, u"https://api.openai.com/v1"_s, {}, AIEffort::low)},
        {"effort with a space reads low",
         {{u"ai.ollama.effort"_s, u"medium "_s}},
         config(u"ollama"_s, ollamaDefault, {}, AIEffort::low)},
        {"another provider's keys are not read",
         {{u"ai.mistral.model"_s, u"large"_s}, {u"ai.mistral.effort"_s, u"high"_s}},
         config(u"ollama"_s, ollamaDefault)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a case would inherit keys from the one before. The LM Studio case stores
        // ai.provider, and the next case stores nothing but an Ollama endpoint; a leftover
        // provider would make it read lmstudio instead of the expected ollama.
        defaults.clear();
        for (const auto &[key, value] : c.stored)
            defaults.setValue(key, value);
        EXPECT_EQ(open().configuration(), c.expected);
    }
}

TEST_F(AISettingsStoreTest, SwitchesReadFromDefaults)
{
    struct Case
    {
        const char *what;
        QList<std::pair<QString, QVariant>> stored;
        bool claude;
        QSet<AIProvider> agents;
        QString profile;
    };
    // A switch may be stored as a bool or as text, and "false" must count as off although it is a
    // non-empty string. The last case stores an enabled flag for openai, which is neither Claude
    // nor one of the two agents, so both results stay off.
    const Case cases[] = {
        {"all on",
         {{u"ai.claude.enabled"_s, true},
          {u"ai.antigravity.enabled"_s, true},
          {u"ai.grok.enabled"_s, true},
          {u"ai.teacherProfile"_s, u"Collège, 6e"_s}},
         true,
         {AIProvider::antigravity, AIProvider::grok},
         u"Collège, 6e"_s},
        {"written as text by hand",
         {{u"ai.claude.enabled"_s, u"true"_s}, {u"ai.grok.enabled"_s, u"false"_s}},
         true,
         {},
         {}},
        {"only the two agents count", {{u"ai.openai.enabled"_s, true}}, false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        defaults.clear();
        for (const auto &[key, value] : c.stored)
            defaults.setValue(key, value);
        const AISettingsStore &s = open();
        EXPECT_EQ(s.claudeEnabled(), c.claude);
        EXPECT_EQ(s.subscriptionServices(), c.agents);
        EXPECT_EQ(s.teacherProfile(), c.profile);
    }
}

TEST(AISettingsStoreConnectionKey, TrimsOnlySlashesAndSpacesAtTheEnds)
{
    const struct
    {
        QString provider, endpoint, key;
    } cases[] = {
        {u"ollama"_s, u"http://127.0.0.1:11434/"_s, u"ollama:http://127.0.0.1:11434"_s},
        {u"openai"_s, u" //https://api.openai.com/v1// "_s, u"openai:https://api.openai.com/v1"_s},
        {u"compatible"_s, u"\thttps://x.test/\t"_s, u"compatible:\thttps://x.test/\t"_s},
        {u"mistral"_s, u"https://a.test/ v1"_s, u"mistral:https://a.test/ v1"_s},
        {u"lmstudio"_s, u"/ /"_s, u"lmstudio:"_s},
        {u"chatgpt"_s, QString(), u"chatgpt:"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.endpoint.toStdString());
        EXPECT_EQ(AISettingsStore::connectionKey(config(c.provider, c.endpoint)), c.key);
    }
}

// Fills two providers in turn and returns to the first, to show that nothing leaks between them,
// neither in memory nor after a restart.
TEST_F(AISettingsStoreTest, EachProviderGetsItsOwnSettingsBack)
{
    AISettingsStore &s = open();
    s.selectProvider(AIProvider::openai);
    s.selectModel(u"gpt-4o"_s);
    s.selectEffort(AIEffort::high);
    // Passing the current configuration marks the list as fetched for the connection now in use. A
    // list for another connection would be dropped.
    s.acceptModels({model(u"gpt-4o"_s), model(u"o3-mini"_s)}, s.configuration());
    s.selectProvider(AIProvider::mistral);
    // The endpoint has to be set before the model, because a changed endpoint clears the chosen
    // model.
    s.setEndpoint(u"https://eu.mistral.test/v1"_s);
    s.selectModel(u"mistral-large"_s);
    EXPECT_TRUE(s.models().isEmpty());

    s.selectProvider(AIProvider::openai);
    EXPECT_EQ(s.configuration(),
              (config(u"openai"_s, u"https://api.openai.com/v1"_s, u"gpt-4o"_s, AIEffort::high)));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // the preprocessor respects round brackets but not braces.
    EXPECT_EQ(ids(s.models()), (QStringList{u"gpt-4o"_s, u"o3-mini"_s}));

    const auto after = reopened();
    EXPECT_EQ(after->configuration(), s.configuration());
    EXPECT_EQ(after->models(), s.models());
    after->selectProvider(AIProvider::mistral);
    // The expected effort is the helper's default, low, so the high effort chosen for openai must
    // not have spread to mistral.
    EXPECT_EQ(after->configuration(),
              (config(u"mistral"_s, u"https://eu.mistral.test/v1"_s, u"mistral-large"_s)));
}

TEST_F(AISettingsStoreTest, SwitchingProviderWritesOnlyTheProvider)
{
    AISettingsStore &s = open();
    s.selectProvider(AIProvider::gemini);
    s.selectProvider(AIProvider::claude);
    // Comparing the complete key list shows that visiting gemini and claude stored none of their
    // built-in values. A provider that was merely looked at keeps its keys absent and so still
    // reads its default address later.
    EXPECT_EQ(defaults.allKeys(), QStringList{u"ai.provider"_s});
    EXPECT_EQ(defaults.value(u"ai.provider"_s).toString(), u"claude"_s);
}

TEST_F(AISettingsStoreTest, ModelListBelongsToTheEndpointItWasFetchedFor)
{
    defaults.setValue(u"ai.provider"_s, u"mistral"_s);
    defaults.setValue(u"ai.mistral.endpoint"_s, u"https://new.test/v1"_s);
    defaults.setValue(u"ai.mistral.models"_s, QByteArray(R"([{"id":"small"},{"id":"large"}])"));
    // The list carries the key of the server it came from. Here it names old.test while the
    // endpoint is new.test, so the keys differ and the list is withheld, though it stays stored.
    defaults.setValue(u"ai.mistral.models.account"_s, u"mistral:https://old.test/v1"_s);
    AISettingsStore &s = open();
    EXPECT_TRUE(s.models().isEmpty());

    s.setEndpoint(u"https://old.test/v1/"_s);
    EXPECT_TRUE(s.models().isEmpty()) << "changing the address alone loads nothing";
    s.selectProvider(AIProvider::ollama);
    s.selectProvider(AIProvider::mistral);
    EXPECT_EQ(ids(s.models()), (QStringList{u"small"_s, u"large"_s}));
}

TEST_F(AISettingsStoreTest, StoredListsThatDoNotDecodeReadAsEmpty)
{
    // One bad entry spoils the whole list: in the fourth case the valid "a" is lost along with the
    // 3. The others are text that is not JSON, an object instead of an array, an entry without an
    // id, a size that is not a number, and no data.
    const QByteArray cases[] = {
        "not json",
        R"({"id":"x"})",
        R"([{"name":"no id"}])",
        R"([{"id":"a"},3])",
        R"([{"id":"a","size":"big"}])",
        "",
    };
    for (const QByteArray &data : cases) {
        SCOPED_TRACE(data.toStdString());
        defaults.clear();
        defaults.setValue(u"ai.ollama.models"_s, data);
        // The account matches the default Ollama address, so a key mismatch cannot be what empties
        // the list. Without this line the test would pass whatever the decoder did.
        defaults.setValue(u"ai.ollama.models.account"_s, u"ollama:http://127.0.0.1:11434"_s);
        EXPECT_TRUE(open().models().isEmpty());
    }
}

TEST_F(AISettingsStoreTest, AcceptedListIsStoredWithItsConnectionKey)
{
    AISettingsStore &s = open();
    s.setEndpoint(u"http://127.0.0.1:11434/"_s);
    // The two entries leave out opposite optional fields, so both the present and the absent form
    // of each must survive storage. The number 4,700,000,000 is beyond 32 bits and would come back
    // altered if it were narrowed on the way.
    const QList<AIModel> list{AIModel{u"llama3:8b"_s, 4'700'000'000, std::nullopt},
                              AIModel{u"mistral"_s, std::nullopt, u"Mistral 7B"_s}};
    s.acceptModels(list, s.configuration());
    EXPECT_EQ(defaults.value(u"ai.ollama.models.account"_s).toString(),
              u"ollama:http://127.0.0.1:11434"_s);
    EXPECT_EQ(reopened()->models(), list);

    // The list survives a change that keeps the key, so the same server's list is found again.
    s.setEndpoint(u"http://127.0.0.1:11434"_s);
    // The endpoint is compared as text, not by its key. Dropping the final slash leaves the key
    // unchanged but still counts as a change, so the list in memory is emptied until the provider
    // is selected again.
    EXPECT_TRUE(s.models().isEmpty());
    s.selectProvider(AIProvider::lmstudio);
    s.selectProvider(AIProvider::ollama);
    EXPECT_EQ(s.models(), list);
}

TEST_F(AISettingsStoreTest, ListFetchedForAnotherConnectionIsIgnored)
{
    AISettingsStore &s = open();
    s.selectProvider(AIProvider::openai);
    // A copy taken before the switch plays the part of a request that is still running when the
    // user moves to another provider.
    const AIConfiguration fetchedFor = s.configuration();
    s.selectProvider(AIProvider::mistral);
    s.selectModel(u"large"_s);
    // Created after the selections, so the spy counts nothing but what acceptModels() emits.
    QSignalSpy changed(&s, &AISettingsStore::modelsChanged);
    s.acceptModels({model(u"gpt-4o"_s)}, fetchedFor);
    EXPECT_TRUE(s.models().isEmpty());
    EXPECT_EQ(changed.count(), 0);
    // A stale list is not filed away under the provider it was fetched for either; it is dropped
    // altogether.
    EXPECT_FALSE(defaults.contains(u"ai.openai.models"_s));
    EXPECT_FALSE(defaults.contains(u"ai.mistral.models"_s));

    // Another model or effort on the same connection does not matter.
    AIConfiguration sameConnection = s.configuration();
    sameConnection.model = u"small"_s;
    sameConnection.effort = AIEffort::high;
    // The added slash changes the text but not the connection key, and the key is what decides
    // whether a list still belongs to the current connection.
    sameConnection.endpoint += u'/';
    s.acceptModels({model(u"large"_s), model(u"small"_s)}, sameConnection);
    EXPECT_EQ(ids(s.models()), (QStringList{u"large"_s, u"small"_s}));
}

TEST_F(AISettingsStoreTest, AcceptedListChoosesTheModel)
{
    struct Case
    {
        const char *what;
        AIProvider provider;
        QString current;
        QStringList list;
        QString expected;
    };
    // Two steps explain the results. First, a current model missing from the list is cleared for
    // ollama but kept for openai. Then, if no model is chosen and exactly one is listed, that one
    // is taken. For ollama with "a" chosen, the list {b} clears "a" and picks "b", while {b, c}
    // clears "a" and leaves the choice open. Ids are compared with their case, so "A" is not found
    // in {a, b}.
    const Case cases[] = {
        {"ollama, model gone, one left", AIProvider::ollama, u"a"_s, {u"b"_s}, u"b"_s},
        {"ollama, model gone, two left", AIProvider::ollama, u"a"_s, {u"b"_s, u"c"_s}, {}},
        {"ollama, model listed", AIProvider::ollama, u"a"_s, {u"b"_s, u"a"_s}, u"a"_s},
        {"ollama, empty list", AIProvider::ollama, u"a"_s, {}, {}},
        {"ollama, none chosen, one listed", AIProvider::ollama, {}, {u"b"_s}, u"b"_s},
        {"ollama, id match is exact", AIProvider::ollama, u"A"_s, {u"a"_s, u"b"_s}, {}},
        {"openai keeps an unlisted model", AIProvider::openai, u"a"_s, {u"b"_s}, u"a"_s},
        {"openai keeps it with an empty list", AIProvider::openai, u"a"_s, {}, u"a"_s},
        {"openai, none chosen, one listed", AIProvider::openai, {}, {u"b"_s}, u"b"_s},
        {"openai, none chosen, two listed", AIProvider::openai, {}, {u"b"_s, u"c"_s}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        defaults.clear();
        AISettingsStore &s = open();
        s.selectProvider(c.provider);
        s.selectModel(c.current);
        QList<AIModel> list;
        for (const QString &id : c.list)
            list.append(model(id));
        s.acceptModels(list, s.configuration());
        EXPECT_EQ(s.configuration().model, c.expected);
        // The second store shows that the automatic choice, or the clearing, was written and not
        // just held in memory.
        EXPECT_EQ(reopened()->configuration().model, c.expected);
    }
}

TEST_F(AISettingsStoreTest, SelectModelTrimsWhiteSpaceAndNewlines)
{
    AISettingsStore &s = open();
    s.selectModel(u"  llama3:8b \n"_s);
    EXPECT_EQ(s.configuration().model, u"llama3:8b"_s);
    EXPECT_EQ(defaults.value(u"ai.ollama.model"_s).toString(), u"llama3:8b"_s);
    // Selecting a model also stores the endpoint, although setEndpoint() was not called and the
    // address is still the built-in one.
    EXPECT_EQ(defaults.value(u"ai.ollama.endpoint"_s).toString(), u"http://127.0.0.1:11434"_s);
    // Nothing remains after trimming, so blank input has the same effect as choosing no model.
    s.selectModel(u" \t"_s);
    EXPECT_TRUE(s.configuration().model.isEmpty());
}

TEST_F(AISettingsStoreTest, NewEndpointClearsModelAndListButKeepsTheOldList)
{
    AISettingsStore &s = open();
    // Two models are listed on purpose: a single one would be selected by itself, and the
    // selection on the next line would prove nothing.
    s.acceptModels({model(u"a"_s), model(u"b"_s)}, s.configuration());
    s.selectModel(u"a"_s);
    QSignalSpy configurationSpy(&s, &AISettingsStore::configurationChanged);

    s.setEndpoint(s.configuration().endpoint);
    EXPECT_EQ(configurationSpy.count(), 0) << "the same text changes nothing";
    EXPECT_EQ(s.configuration().model, u"a"_s);

    s.setEndpoint(u" http://localhost:11434"_s);
    EXPECT_EQ(s.configuration().endpoint, u" http://localhost:11434"_s) << "kept untrimmed";
    EXPECT_TRUE(s.configuration().model.isEmpty());
    EXPECT_TRUE(s.models().isEmpty());
    // The new endpoint and the cleared model are announced by one signal together.
    EXPECT_EQ(configurationSpy.count(), 1);
    // The list remains stored under the key of the old address, so going back to that address can
    // find it again.
    EXPECT_TRUE(defaults.contains(u"ai.ollama.models"_s));
}

TEST_F(AISettingsStoreTest, ResetModelsRemovesTheListAndTheModel)
{
    AISettingsStore &s = open();
    s.selectProvider(AIProvider::chatgpt);
    s.acceptModels({model(u"gpt-5"_s), model(u"gpt-5-mini"_s)}, s.configuration());
    s.selectModel(u"gpt-5"_s);
    s.resetModels();
    EXPECT_TRUE(s.models().isEmpty());
    EXPECT_TRUE(s.configuration().model.isEmpty());
    // Unlike a change of endpoint, a reset deletes the stored list together with the key of its
    // connection, so selecting the provider again cannot bring it back.
    EXPECT_FALSE(defaults.contains(u"ai.chatgpt.models"_s));
    EXPECT_FALSE(defaults.contains(u"ai.chatgpt.models.account"_s));
    // A missing key also converts to an empty string, so this accepts a model key that was removed
    // as well as one that was stored blank.
    EXPECT_EQ(defaults.value(u"ai.chatgpt.model"_s).toString(), QString());
}

TEST_F(AISettingsStoreTest, AccountSwitchesResetTheCurrentProviderOnlyWhenSwitchedOff)
{
    struct Case
    {
        const char *what;
        AIProvider current;
        // A callable, because the cases call two different methods with different arguments.
        std::function<void(AISettingsStore &)> action;
        bool resets;
    };
    // The reset follows from the call and not from a change of value: the defaults were cleared,
    // so Claude and grok are already off when they are switched off, and the list and model still
    // go. Switching on, switching off a provider that is not current, or naming one that is no
    // agent leaves both in place.
    const Case cases[] = {
        {"claude off while current", AIProvider::claude,
         [](AISettingsStore &s) { s.enableClaude(false); }, true},
        {"claude on while current", AIProvider::claude,
         [](AISettingsStore &s) { s.enableClaude(true); }, false},
        {"claude off while another", AIProvider::grok,
         [](AISettingsStore &s) { s.enableClaude(false); }, false},
        {"grok off while current", AIProvider::grok,
         [](AISettingsStore &s) { s.enableSubscription(AIProvider::grok, false); }, true},
        {"antigravity off while grok", AIProvider::grok,
         [](AISettingsStore &s) { s.enableSubscription(AIProvider::antigravity, false); }, false},
        {"openai is no agent", AIProvider::openai,
         [](AISettingsStore &s) { s.enableSubscription(AIProvider::openai, false); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        defaults.clear();
        AISettingsStore &s = open();
        s.selectProvider(c.current);
        // Gives the provider a list and a chosen model, so that there is something for the switch
        // to take away.
        s.acceptModels({model(u"m1"_s), model(u"m2"_s)}, s.configuration());
        s.selectModel(u"m1"_s);
        c.action(s);
        EXPECT_EQ(s.models().isEmpty(), c.resets);
        EXPECT_EQ(s.configuration().model.isEmpty(), c.resets);
    }
}

TEST_F(AISettingsStoreTest, AgentSwitchesArePublishedAndStored)
{
    AISettingsStore &s = open();
    QSignalSpy agents(&s, &AISettingsStore::subscriptionServicesChanged);
    QSignalSpy claude(&s, &AISettingsStore::claudeEnabledChanged);
    s.enableSubscription(AIProvider::grok, true);
    s.enableSubscription(AIProvider::antigravity, true);
    s.enableSubscription(AIProvider::antigravity, false);
    s.enableSubscription(AIProvider::openai, true);
    s.enableClaude(true);
    EXPECT_EQ(s.subscriptionServices(), QSet<AIProvider>{AIProvider::grok});
    // Grok on, antigravity on and antigravity off make three signals. The openai call is ignored:
    // it emits nothing and writes no key.
    EXPECT_EQ(agents.count(), 3);
    EXPECT_EQ(claude.count(), 1);
    EXPECT_FALSE(defaults.contains(u"ai.openai.enabled"_s));

    const auto after = reopened();
    EXPECT_EQ(after->subscriptionServices(), QSet<AIProvider>{AIProvider::grok});
    EXPECT_TRUE(after->claudeEnabled());
}

TEST_F(AISettingsStoreTest, TeacherProfileKeepsFourThousandVisibleCharacters)
{
    AISettingsStore &s = open();
    QSignalSpy spy(&s, &AISettingsStore::teacherProfileChanged);
    const QString longText = QString(5000, u'a');
    s.setTeacherProfile(longText);
    EXPECT_EQ(s.teacherProfile(), QString(4000, u'a'));
    EXPECT_EQ(defaults.value(u"ai.teacherProfile"_s).toString(), QString(4000, u'a'));

    // Removing the key behind the store's back makes a write visible. The 5000 characters are cut
    // to 4000 before they are compared with the text already held, so the second call finds no
    // difference and neither writes nor emits.
    defaults.remove(u"ai.teacherProfile"_s);
    s.setTeacherProfile(longText);
    EXPECT_FALSE(defaults.contains(u"ai.teacherProfile"_s)) << "the same text writes nothing";
    EXPECT_EQ(spy.count(), 1);

    // Combining marks and emoji sequences count as one character each and are never cut.
    const QString accent = u"e\u0301"_s;
    // Three emoji joined by two zero-width joiners: eight UTF-16 units that are shown as one
    // character.
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    // 3998 letters, the accented e and the family make exactly 4000 visible characters, so "cd" is
    // dropped. In UTF-16 units the kept text is 3998 + 2 + 8 = 4008 long, which a limit on
    // QString::size() would have cut inside the family.
    s.setTeacherProfile(QString(3998, u'b') + accent + family + u"cd"_s);
    EXPECT_EQ(s.teacherProfile(), QString(3998, u'b') + accent + family);
    // Exactly at the limit with 4000 characters in 4001 units; counting units would strip the
    // accent from its letter.
    s.setTeacherProfile(QString(3999, u'b') + accent);
    EXPECT_EQ(s.teacherProfile(), QString(3999, u'b') + accent);
}

TEST_F(AISettingsStoreTest, SavedConfigurationsAreTheReadyOnesCurrentFirst)
{
    // The keys are written in another order than the one expected below, so the result cannot
    // simply follow the storage order. Ollama is current but has no model, and gemini has a model
    // but an address that is not accepted, so neither is listed.
    defaults.setValue(u"ai.mistral.model"_s, u"large"_s);
    defaults.setValue(u"ai.claude.model"_s, u"sonnet"_s);
    defaults.setValue(u"ai.lmstudio.model"_s, u"qwen"_s);
    defaults.setValue(u"ai.gemini.model"_s, u"gemini-2.5-flash"_s);
    defaults.setValue(u"ai.gemini.endpoint"_s, u"http://remote.test/v1"_s); // refused address
    AISettingsStore &s = open();
    EXPECT_EQ(providers(s.savedConfigurations()),
              (QStringList{u"lmstudio"_s, u"claude"_s, u"mistral"_s}));

    // The current provider moves to the front and the others keep their order among themselves.
    s.selectProvider(AIProvider::mistral);
    EXPECT_EQ(providers(s.savedConfigurations()),
              (QStringList{u"mistral"_s, u"lmstudio"_s, u"claude"_s}));
    s.selectModel(QString());
    EXPECT_EQ(providers(s.savedConfigurations()), (QStringList{u"lmstudio"_s, u"claude"_s}));
    s.selectProvider(AIProvider::gemini);
    // An accepted address makes gemini eligible, but changing it clears the stored model, which is
    // why the model is selected again afterwards.
    s.setEndpoint(u"https://generativelanguage.test/v1"_s);
    s.selectModel(u"gemini-2.5-flash"_s);
    EXPECT_EQ(providers(s.savedConfigurations()),
              (QStringList{u"gemini"_s, u"lmstudio"_s, u"claude"_s}));
}

TEST_F(AISettingsStoreTest, RestoreForCreationTakesTheFirstUsableConfiguration)
{
    defaults.setValue(u"ai.anthropic.model"_s, u"claude-sonnet"_s);
    defaults.setValue(u"ai.compatible.endpoint"_s, u"https://llm.school.test/v1"_s);
    defaults.setValue(u"ai.compatible.model"_s, u"local"_s);
    AISettingsStore &s = open();
    QStringList asked;
    // Stands in for a keyring without entries and records which accounts were looked up, so the
    // test can see who was asked as well as the outcome.
    const auto noKey = [&](const QString &account) {
        asked.append(account);
        return QString();
    };
    // The current ollama has no model, so the others are tried. Anthropic has one but needs a key
    // and none is found; the compatible server is then taken without a lookup, as the single entry
    // in `asked` shows.
    EXPECT_TRUE(s.restoreForCreation(false, noKey));
    EXPECT_EQ(s.configuration().provider, u"compatible"_s);
    EXPECT_EQ(asked, QStringList{u"anthropic:https://api.anthropic.com/v1"_s});

    defaults.clear();
    defaults.setValue(u"ai.anthropic.model"_s, u"claude-sonnet"_s);
    // This open() destroys the store behind `s`, so only the new reference may be used from here
    // on.
    AISettingsStore &without = open();
    QSignalSpy spy(&without, &AISettingsStore::configurationChanged);
    // An available ChatGPT account does not help, because no model is stored for that provider.
    // The failed search leaves the current provider, the stored keys and the signal count as they
    // were.
    EXPECT_FALSE(without.restoreForCreation(true, noKey));
    EXPECT_EQ(without.configuration().provider, u"ollama"_s);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(defaults.contains(u"ai.provider"_s));
}

TEST_F(AISettingsStoreTest, RestoreForCreationTestsEachProviderAsItsAccountAllows)
{
    struct Case
    {
        const char *what;
        bool chatGPTAvailable;
        bool claude;
        QSet<AIProvider> agents;
        std::function<QString(const QString &)> readKey;
        QString expected;
    };
    const auto noKey = [](const QString &) { return QString(); };
    // The return type has to be spelled out: a body that just throws would be deduced as void and
    // could not be stored in a function returning QString.
    const auto keyFailure = [](const QString &) -> QString {
        throw ScenarioError::invalid(u"keyring locked"_s);
    };
    // Account names start with the provider and a colon, so this finds a key for mistral while the
    // current openai still has none.
    const auto mistralKey = [](const QString &account) {
        return account.startsWith(u"mistral:"_s) ? u"sk-1"_s : QString();
    };
    // The compatible server is usable in each case, so expecting another provider also proves that
    // one is tried earlier. A keyring that throws must not end the search; it goes on to the
    // compatible server as if no key had been found.
    const Case cases[] = {
        {"nothing usable but the local fallback", false, false, {}, noKey, u"compatible"_s},
        {"chatgpt when an account can be used", true, false, {}, noKey, u"chatgpt"_s},
        {"claude when switched on", false, true, {}, noKey, u"claude"_s},
        {"an agent when switched on", false, false, {AIProvider::grok}, noKey, u"grok"_s},
        {"a key found", false, false, {}, mistralKey, u"mistral"_s},
        {"a keyring failure counts as no key", false, false, {}, keyFailure, u"compatible"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        defaults.clear();
        // Current provider openai, ready, with no key: every other provider is tried in order.
        defaults.setValue(u"ai.provider"_s, u"openai"_s);
        for (const char *p : {"openai", "chatgpt", "claude", "grok", "mistral"})
            defaults.setValue(QString(u"ai."_s + QLatin1StringView(p) + u".model"_s), u"m"_s);
        defaults.setValue(u"ai.compatible.endpoint"_s, u"https://llm.test/v1"_s);
        defaults.setValue(u"ai.compatible.model"_s, u"m"_s);
        defaults.setValue(u"ai.claude.enabled"_s, c.claude);
        for (AIProvider agent : c.agents)
            defaults.setValue(QString(u"ai."_s + agent.rawValue() + u".enabled"_s), true);
        AISettingsStore &s = open();
        EXPECT_TRUE(s.restoreForCreation(c.chatGPTAvailable, c.readKey));
        EXPECT_EQ(s.configuration().provider, c.expected);
    }
}

TEST_F(AISettingsStoreTest, RestoreKeepsTheCurrentConfigurationWhenItIsUsable)
{
    defaults.setValue(u"ai.provider"_s, u"gemini"_s);
    defaults.setValue(u"ai.gemini.model"_s, u"gemini-2.5-flash"_s);
    // Ollama is ready as well and needs no key, so it would be a valid choice. The test shows that
    // the current provider is considered first and is left alone when its key is found.
    defaults.setValue(u"ai.ollama.model"_s, u"llama3"_s);
    AISettingsStore &s = open();
    QSignalSpy spy(&s, &AISettingsStore::configurationChanged);
    EXPECT_TRUE(s.restoreForCreation(false, [](const QString &) { return u"key"_s; }));
    EXPECT_EQ(s.configuration().provider, u"gemini"_s);
    EXPECT_EQ(spy.count(), 0);
}

// Whatever the teacher did, a restart finds the same settings.
TEST_F(AISettingsStoreTest, RestartFindsWhatWasLeftSeeded)
{
    // The first two addresses differ as text but share a connection key; the others cover an empty
    // endpoint and one with blanks around it.
    const QStringList endpoints = {u"http://127.0.0.1:11434"_s, u"http://127.0.0.1:11434/"_s,
                                   u"https://a.test/v1"_s, QString(), u" https://b.test "_s};
    const QStringList modelIds = {QString(), u"a"_s, u"b"_s, u" c "_s};
    // The seeds are fixed, so a run can be repeated, and the trace names the seed that failed.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        defaults.clear();
        QRandomGenerator random(seed);
        AISettingsStore &s = open();
        // Needs a non-empty list, since the index is drawn from 0 up to but not including its
        // size.
        const auto pick = [&](const auto &list) { return list.at(random.bounded(list.size())); };
        for (int step = 0; step < 30; ++step) {
            switch (random.bounded(9)) {
            case 0:
                s.selectProvider(pick(AIProvider::allCases()));
                break;
            case 1:
                s.setEndpoint(pick(endpoints));
                break;
            case 2:
                s.selectModel(pick(modelIds));
                break;
            case 3:
                s.selectEffort(pick(AIEffort::allCases()));
                break;
            case 4: {
                QList<AIModel> list;
                // Draws zero, one or two models. The appended counter keeps the ids distinct and
                // non-empty: two draws of the empty id give "2" and then "1", and " c " gives "c2"
                // or "c1".
                for (int i = int(random.bounded(3)); i > 0; --i)
                    list.append(
                        AIModel{pick(modelIds).trimmed() + QString::number(i),
                                random.bounded(2) ? std::optional<qint64>(i * 1000) : std::nullopt,
                                random.bounded(2) ? std::optional(u"N"_s) : std::nullopt});
                s.acceptModels(list, s.configuration());
                break;
            }
            case 5:
                s.resetModels();
                break;
            case 6:
                s.enableClaude(random.bounded(2));
                break;
            case 7:
                // Draws from all providers, so calls for those that are not agents are mixed in as
                // well.
                s.enableSubscription(pick(AIProvider::allCases()), random.bounded(2));
                break;
            case 8:
                // The line break checks that text with a control character survives being stored.
                s.setTeacherProfile(pick(modelIds) + u"\nprofil"_s);
                break;
            }
        }
        const auto after = reopened();
        EXPECT_EQ(after->configuration(), s.configuration());
        EXPECT_EQ(after->models(), s.models());
        EXPECT_EQ(after->claudeEnabled(), s.claudeEnabled());
        EXPECT_EQ(after->subscriptionServices(), s.subscriptionServices());
        EXPECT_EQ(after->teacherProfile(), s.teacherProfile());
        EXPECT_EQ(after->savedConfigurations(), s.savedConfigurations());
    }
}
