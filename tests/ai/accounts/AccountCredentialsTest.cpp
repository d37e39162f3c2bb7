/*
 * Tests how the secret for a provider request is found and what a failed request does to the
 * account behind it. Keys are planted in an in-memory store that takes the keyring's place,
 * ChatGPT tokens come from a test account, and the configuration decides which source is asked.
 * One helper runs the lookup coroutine to its end, another turns a refusal into its message so
 * that it can be compared as text. The last test captures the account first and reports the error
 * afterwards, because the selection may change in between.
 */
#include "ai/accounts/AccountCredentials.h"

#include "ai/accounts/ChatGPTAuth.h"
#include "ai/accounts/OAuthServiceError.h"
#include "ai/clients/CredentialStore.h"
#include "model/ScenarioError.h"
#include "support/ChatGPTTestAccount.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Must be declared before the first lookup of a test. The store is set through a static call and
// so is shared by the whole process: of two overlapping instances, the first destroyed would unset
// the store for both. The destructor body runs before the member is destroyed, so no pointer to a
// dead store stays behind.
struct Keyring
{
    Keyring() { CredentialStore::setSecretStore(&store); }
    ~Keyring() { CredentialStore::setSecretStore(nullptr); }
    void put(const QString &account, const QByteArray &key)
    {
        // The account part is the provider, a colon and the trimmed endpoint, and must match the
        // lookup exactly. Without an endpoint it ends at the colon, as in "ollama:".
        store.items.insert({QString::fromUtf16(CredentialStore::kService), account}, key);
    }
    test::MemorySecretStore store;
};

AIConfiguration configuration(const QString &provider, const QString &endpoint = {})
{
    return AIConfiguration{provider, endpoint, u"m"_s, AIEffort::low};
}

QString read(const AIConfiguration &configuration, ChatGPTAuth &auth)
{
    AccountCredentials credentials(auth);
    return test::runTask(credentials.read(configuration));
}

// Only a UserError becomes text; another exception leaves the helper and fails the test. The final
// text keeps a lookup that succeeded apart from an error with an empty message.
QString failure(const AIConfiguration &configuration, ChatGPTAuth &auth)
{
    try {
        read(configuration, auth);
    } catch (const UserError &error) {
        return error.message();
    }
    return u"(no error)"_s;
}

} // namespace

TEST(AccountCredentials, ReadsTheKeyOrNothingByProvider)
{
    Keyring keyring;
    test::ChatGPTTestAccount chatGPT(false);
    keyring.put(u"openai:https://api.openai.com/v1"_s, "sk-openai");
    keyring.put(u"inconnu:https://h.test"_s, "sk-other");
    keyring.put(u"mistral:https://x.test/a/b"_s, "sk-mistral");
    keyring.put(u"Mon Serveur:http://H.test:8080/V1"_s, "sk-mine");
    // Planted so that a provider that should not use the keyring returns a visible wrong value if
    // it does. With nothing stored, an ignored entry and an absent one would look the same.
    for (const QString &agent : {u"ollama"_s, u"claude"_s, u"antigravity"_s, u"grok"_s})
        keyring.put(agent + u":"_s, "never read");

    // An empty key means success without a key, not an error. The endpoint takes part in the
    // match: "inconnu" finds its key for h.test but nothing for autre.test, and "Mon Serveur"
    // loses its key when H.test is written in lower case.
    const struct
    {
        AIConfiguration configuration;
        QString key;
    } cases[] = {
        {configuration(u"openai"_s, u"https://api.openai.com/v1/ "_s), u"sk-openai"_s},
        {configuration(u"inconnu"_s, u"https://h.test/"_s), u"sk-other"_s},
        // Slashes and blanks go at both ends only; case and inner slashes stay.
        {configuration(u"mistral"_s, u" /https://x.test/a/b// "_s), u"sk-mistral"_s},
        {configuration(u"Mon Serveur"_s, u"http://H.test:8080/V1"_s), u"sk-mine"_s},
        {configuration(u"Mon Serveur"_s, u"http://h.test:8080/V1"_s), {}},
        {configuration(u"inconnu"_s, u"https://autre.test"_s), {}},
        {configuration(u"lmstudio"_s, u"http://localhost:1234/v1"_s), {}},
        {configuration(u"compatible"_s, u"http://localhost:8000"_s), {}},
        {configuration(u"ollama"_s), {}},
        {configuration(u"claude"_s), {}},
        {configuration(u"antigravity"_s), {}},
        {configuration(u"grok"_s), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.configuration.provider.toStdString());
        EXPECT_EQ(read(c.configuration, chatGPT.auth), c.key);
    }
}

TEST(AccountCredentials, KeyProvidersRefuseAMissingOrBlankKey)
{
    Keyring keyring;
    test::ChatGPTTestAccount chatGPT(false);
    // Gemini has no entry and Anthropic has only blanks; both must end in the same refusal, each
    // with its own provider name.
    keyring.put(u"anthropic:https://api.anthropic.com/v1"_s, " \t ");
    keyring.put(u"lmstudio:http://localhost:1234/v1"_s, "  ");
    EXPECT_EQ(failure(configuration(u"gemini"_s, u"https://g.test"_s), chatGPT.auth),
              u"Connectez Gemini (clé API) avec votre clé API dans les réglages de l’assistant."_s);
    EXPECT_EQ(
        failure(configuration(u"anthropic"_s, u"https://api.anthropic.com/v1"_s), chatGPT.auth),
        u"Connectez Claude (clé API) avec votre clé API dans les réglages de l’assistant."_s);
    // A blank key is not sent to a server that may run without one either.
    EXPECT_EQ(read(configuration(u"lmstudio"_s, u"http://localhost:1234/v1"_s), chatGPT.auth),
              QString());
}

TEST(AccountCredentials, KeyringFailurePassesThrough)
{
    Keyring keyring;
    test::ChatGPTTestAccount chatGPT(false);
    // A key is optional for lmstudio, yet a keyring that fails must not pass for one that holds no
    // key: the code reaches the user in the message.
    keyring.store.failWith = -25293;
    EXPECT_EQ(failure(configuration(u"lmstudio"_s, u"http://localhost:1234/v1"_s), chatGPT.auth),
              u"Lecture du trousseau du système impossible (-25293)."_s);
    // Providers without a key never reach the keyring.
    EXPECT_EQ(read(configuration(u"ollama"_s), chatGPT.auth), QString());
}

TEST(AccountCredentials, ChatGPTGivesTheAccountTokenOrTheAccountsOwnError)
{
    Keyring keyring;
    // A decoy: the token must come from the account, so this entry may neither replace the missing
    // sign-in nor win over "access-token".
    keyring.put(u"chatgpt:"_s, "sk-not-a-token");
    test::ChatGPTTestAccount none(false);
    EXPECT_EQ(
        failure(configuration(u"chatgpt"_s), none.auth),
        u"Connectez ChatGPT et autorisez l’utilisation de votre abonnement dans les réglages."_s);

    test::ChatGPTTestAccount signedIn(true);
    EXPECT_EQ(read(configuration(u"chatgpt"_s), signedIn.auth), u"access-token"_s);
}

// A failure is held against the account the request started on: one chosen since keeps its
// sign-in, and a failure of a request that went through no account touches none.
TEST(AccountCredentials, AFailureSignsOutOnlyTheAccountTheRequestStartedOn)
{
    // The last flag is the expected state of account A, while B must stay connected in each row.
    // After a switch neither is signed out: the error belongs to A, which is no longer the
    // selected one.
    const struct
    {
        const char *name;
        QString provider;
        bool switchAccount;
        bool firstConnected;
    } cases[] = {
        {"same account", u"chatgpt"_s, false, false},
        {"account switched meanwhile", u"chatgpt"_s, true, true},
        {"no account behind the provider", u"openai"_s, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::ChatGPTTestAccount chatGPT(true, {u"A"_s, u"B"_s});
        AccountCredentials credentials(chatGPT.auth);
        // Captured before the switch, since afterwards the current selection would be B. For
        // openai the id is empty, which is how the later report knows that no account is
        // concerned.
        const AIRequestAccount started = credentials.account(configuration(c.provider));
        EXPECT_EQ(started.id.has_value(), c.provider == u"chatgpt"_s);
        if (c.switchAccount)
            chatGPT.auth.selectAccount(u"B"_s);
        credentials.failed(started, std::make_exception_ptr(OAuthServiceError(401, std::nullopt)));
        ASSERT_EQ(chatGPT.auth.accounts().size(), 2);
        EXPECT_EQ(chatGPT.auth.accounts()[0].connected, c.firstConnected);
        EXPECT_TRUE(chatGPT.auth.accounts()[1].connected);
    }
}
