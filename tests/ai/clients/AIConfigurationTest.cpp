/*
 * Checks the provider table, the rules for endpoint addresses and the model descriptions without
 * any network traffic. Configurations are built from raw strings, as a user could have entered
 * them, and are only judged when a URL is asked for: baseURL validates the address, requestURL and
 * modelsURL derive the service paths from it. Refusals arrive as UserError, which errorOf turns
 * into text that can be compared. Messages are French unless an L10n::Scope in the enclosing block
 * selects English.
 */
#include "ai/clients/AIConfiguration.h"

#include "ai/clients/AIModel.h"
#include "model/L10n.h"
#include "model/UserError.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

AIConfiguration config(const QString &provider, const QString &endpoint, const QString &model = {})
{
    return AIConfiguration{provider, endpoint, model, AIEffort::low};
}

// Returns a marker when nothing is thrown, so accepted and refused cases go through the same
// comparison. Other exception types are not caught and fail the test.
template <typename F> QString errorOf(F &&body)
{
    try {
        body();
    } catch (const UserError &error) {
        return error.message();
    }
    return u"<no error>"_s;
}

const char16_t *const kHttps =
    u"Utilisez une adresse HTTPS, ou HTTP pour un serveur sur cet ordinateur.";

} // namespace

// Pins the raw values and their order, so renaming, moving or adding a provider fails here.
TEST(AIProvider, TableInDeclarationOrderWithItsFlags)
{
    QStringList raw;
    for (AIProvider p : AIProvider::allCases())
        raw << p.rawValue();
    EXPECT_EQ(raw, (QStringList{u"ollama"_s, u"lmstudio"_s, u"chatgpt"_s, u"claude"_s,
                                u"antigravity"_s, u"grok"_s, u"openai"_s, u"mistral"_s,
                                u"anthropic"_s, u"gemini"_s, u"compatible"_s}));
    for (AIProvider p : AIProvider::allCases()) {
        SCOPED_TRACE(p.rawValue().toStdString());
        EXPECT_EQ(AIProvider::fromRawValue(p.rawValue()), p);
        // Two rules hold across the whole table: effort can be chosen exactly for the account
        // connections, and every provider except compatible has a setup page.
        EXPECT_EQ(p.supportsEffort(), p.isAccountConnection());
        EXPECT_EQ(p.setupURL().has_value(), p != AIProvider::compatible);
        if (p.setupURL()) {
            EXPECT_TRUE(p.setupURL()->isValid());
        }
    }
    EXPECT_EQ(AIProvider(AIProvider::ollama).defaultEndpoint(), u"http://127.0.0.1:11434"_s);
    EXPECT_EQ(AIProvider(AIProvider::lmstudio).defaultEndpoint(), u"http://127.0.0.1:1234/v1"_s);
    EXPECT_TRUE(AIProvider(AIProvider::gemini).requiresKey());
    EXPECT_FALSE(AIProvider(AIProvider::compatible).requiresKey());
    EXPECT_TRUE(AIProvider(AIProvider::grok).usesACP());
    EXPECT_EQ(AIProvider(AIProvider::anthropic).label(), u"Claude (clé API)"_s);
    L10n::Scope english(u"en"_s);
    EXPECT_EQ(AIProvider(AIProvider::anthropic).label(), u"Claude (API key)"_s);
    EXPECT_EQ(AIProvider(AIProvider::lmstudio).label(), u"LM Studio"_s);
}

// Raw values match exactly, case included, so "OLLAMA" is unknown. Such a configuration still
// works: it resolves to the compatible provider, with its label, default endpoint and
// /chat/completions path.
TEST(AIProvider, UnknownRawValuesBehaveAsCompatible)
{
    for (const QString &raw : {u""_s, u"OLLAMA"_s, u"something"_s}) {
        SCOPED_TRACE(raw.toStdString());
        EXPECT_FALSE(AIProvider::fromRawValue(raw));
        const AIConfiguration c = config(raw, u"https://example.org/v1"_s, u"m"_s);
        EXPECT_EQ(c.resolvedProvider().label(), u"Autre service compatible"_s);
        EXPECT_EQ(c.resolvedProvider().defaultEndpoint(), u"https://"_s);
        EXPECT_EQ(c.requestURL().toString(), u"https://example.org/v1/chat/completions"_s);
    }
    EXPECT_EQ(AIEffort::fromRawValue(u"medium"_s), AIEffort::medium);
    EXPECT_FALSE(AIEffort::fromRawValue(u"High"_s));
}

TEST(AIConfiguration, BaseAddressAcceptance)
{
    const struct
    {
        const char16_t *provider;
        const char16_t *endpoint;
        const char16_t *error; // nullptr: accepted
    } cases[] = {
        {u"ollama", u"  http://localhost:11434 \n", nullptr},
        {u"ollama", u"http://[::1]:11434", nullptr},
        {u"ollama", u"http://192.168.1.20:11434", kHttps},
        {u"compatible", u"https://user:pw@example.org/v1", kHttps},
        {u"compatible", u"https://example.org/v1?x=1", kHttps},
        {u"compatible", u"https://example.org/v1#top", kHttps},
        {u"compatible", u"ftp://example.org/v1", kHttps},
        {u"compatible", u"https://", kHttps},
        {u"compatible", u"not a url at all", kHttps},
        {u"chatgpt", u"https://api.openai.com/v1", nullptr},
        {u"chatgpt", u"https://api.openai.com/v1/",
         u"L’adresse d’une connexion par compte ne peut pas être personnalisée."},
        {u"claude", u" https://claude.ai",
         u"L’adresse d’une connexion par compte ne peut pas être personnalisée."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.endpoint).toStdString());
        const AIConfiguration configuration =
            config(QString::fromUtf16(c.provider), QString::fromUtf16(c.endpoint));
        const QString error = errorOf([&] { configuration.baseURL(); });
        EXPECT_EQ(error, c.error ? QString::fromUtf16(c.error) : u"<no error>"_s);
    }
    L10n::Scope english(u"en"_s);
    EXPECT_EQ(errorOf([] { config(u"ollama"_s, u"http://10.0.0.2"_s).baseURL(); }),
              u"Use an HTTPS address, or HTTP for a server on this computer."_s);
}

// The paths are added to the configured base. A trailing slash on /v1/ does not produce a double
// one, and chatgpt uses /responses where the compatible services use /chat/completions.
TEST(AIConfiguration, RequestAndModelAddresses)
{
    const AIConfiguration ollama = config(u"ollama"_s, u"http://127.0.0.1:11434"_s, u"llama3"_s);
    EXPECT_EQ(ollama.requestURL().path(), u"/api/chat"_s);
    EXPECT_EQ(ollama.modelsURL().path(), u"/api/tags"_s);
    EXPECT_TRUE(ollama.isOnThisMac());
    const AIConfiguration lm = config(u"lmstudio"_s, u"http://127.0.0.1:1234/v1/"_s, u"q"_s);
    EXPECT_EQ(lm.requestURL().path(), u"/v1/chat/completions"_s);
    EXPECT_EQ(lm.modelsURL().path(), u"/v1/models"_s);
    EXPECT_EQ(config(u"chatgpt"_s, u"https://api.openai.com/v1"_s, u"gpt"_s).requestURL().path(),
              u"/v1/responses"_s);

    // A model made only of blanks counts as none. That blocks requestURL and isReady but not
    // modelsURL, since the list is what a user needs in order to choose a model.
    const AIConfiguration noModel = config(u"ollama"_s, u"http://127.0.0.1:11434"_s, u"  "_s);
    EXPECT_FALSE(noModel.isReady());
    EXPECT_EQ(errorOf([&] { noModel.requestURL(); }),
              u"Choisissez un modèle dans les réglages de l’assistant."_s);
    EXPECT_NO_THROW(noModel.modelsURL());
    EXPECT_FALSE(config(u"compatible"_s, u"https://"_s, u"m"_s).isReady());

    // Ready does not imply that a request URL exists. Claude is ready with its account address and
    // a model, yet both URL methods throw because its requests go through a separate program, so
    // callers must tell such providers apart first.
    const AIConfiguration claude = config(u"claude"_s, u"https://claude.ai"_s, u"sonnet"_s);
    EXPECT_TRUE(claude.isReady());
    EXPECT_EQ(errorOf([&] { claude.requestURL(); }),
              u"Les demandes Claude passent par Claude Code."_s);
    EXPECT_EQ(errorOf([&] { claude.modelsURL(); }),
              u"La connexion Claude est gérée par Claude Code."_s);
    const AIConfiguration grok = config(u"grok"_s, u"https://grok.com"_s, u"g"_s);
    EXPECT_EQ(errorOf([&] { grok.requestURL(); }), u"Les demandes passent par Grok Build."_s);
    EXPECT_EQ(errorOf([&] { config(u"antigravity"_s, u""_s).modelsURL(); }),
              u"Les modèles sont fournis par Antigravity CLI."_s);
}

TEST(AIModel, LabelJsonAndFilters)
{
    // A name replaces both the identifier and the size, and even an empty name does so. Only when
    // it is absent does the label fall back to the identifier, followed by the size if there is
    // one.
    EXPECT_EQ((AIModel{u"a"_s, 0, u"Nom"_s}).label(), u"Nom"_s);
    EXPECT_EQ((AIModel{u"a"_s, std::nullopt, u""_s}).label(), u""_s);
    EXPECT_EQ((AIModel{u"llama3"_s, 4'700'000'000, std::nullopt}).label(), u"llama3 · 4,7 Go"_s);
    {
        L10n::Scope english(u"en"_s);
        EXPECT_EQ((AIModel{u"llama3"_s, 4'700'000'000, std::nullopt}).label(),
                  u"llama3 · 4.7 GB"_s);
        // Units are decimal and keep one digit after the point: 1,250,000 bytes is 1.25 MB and
        // rounds up to 1.3. Below 1000 the count is shown in whole bytes.
        EXPECT_EQ(formattedByteCount(999), u"999 bytes"_s);
        EXPECT_EQ(formattedByteCount(1'250'000), u"1.3 MB"_s);
    }

    const AIModel full{u"m"_s, 12, u"Model"_s};
    EXPECT_EQ(AIModel::fromJSON(full.toJSON()), full);
    // Absent fields are left out of the JSON instead of being written as null. The identifier is
    // the one field that reading requires, as the next check shows.
    EXPECT_EQ((AIModel{u"m"_s, std::nullopt, std::nullopt}).toJSON().toJson({false}),
              QByteArray(R"({"id":"m"})"));
    EXPECT_FALSE(AIModel::fromJSON(JSONValue::parse(R"({"name":"x"})")));

    // The OpenAI filter ignores case. Among the names refused below are fine-tuned, realtime,
    // transcription and embedding models, although several of them contain "gpt-4o".
    for (const char16_t *id : {u"gpt-4o", u"GPT-4.1-mini", u"o3-mini"})
        EXPECT_TRUE(AIModel::isOpenAIChatModel(QString::fromUtf16(id)));
    for (const char16_t *id : {u"ft:gpt-4o-mini:acme::abc123", u"gpt-4o-realtime-preview",
                               u"gpt-4o-mini-transcribe", u"o1-pro", u"text-embedding-3-small"})
        EXPECT_FALSE(AIModel::isOpenAIChatModel(QString::fromUtf16(id)));
    EXPECT_TRUE(AIModel::isGeminiChatModel(u"gemini-2.5-flash"_s));
    EXPECT_FALSE(AIModel::isGeminiChatModel(u"gemini-2.0-flash-live-001"_s));
    // The Gemini filter expects a bare identifier, so a "models/" prefix has to be removed before
    // calling it.
    EXPECT_FALSE(AIModel::isGeminiChatModel(u"models/gemini-2.5-flash"_s));
}
