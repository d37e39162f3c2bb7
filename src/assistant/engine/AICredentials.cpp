/*
 * Finds the secret for a configuration by its resolved provider: a bearer token from the account,
 * an empty string where no key is used here, or the key in the credential store.
 */
#include "assistant/engine/AICredentials.h"

#include "ai/accounts/AISettingsStore.h"
#include "ai/accounts/ChatGPTAuth.h"
#include "ai/clients/CredentialStore.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra::AICredentials {

namespace {

bool isBlank(const QString &text)
{
    // Also true for an empty text, since there is no character to fail the test.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

QCoro::Task<QString> read(AIConfiguration configuration)
{
    // The shared account is the default; the other overload lets a caller supply its own.
    QCoro::Task<QString> reading = read(std::move(configuration), ChatGPTAuth::shared());
    co_return co_await std::move(reading);
}

QCoro::Task<QString> read(AIConfiguration configuration, ChatGPTAuth &chatGPT)
{
    const AIProvider provider = configuration.resolvedProvider();
    if (provider == AIProvider::chatgpt)
        co_return co_await chatGPT.bearerToken();
    // These providers return before the store is touched, so a failing keyring cannot block them.
    if (provider == AIProvider::ollama || provider == AIProvider::claude || provider.usesACP())
        co_return QString();
    QString key = CredentialStore::read(AISettingsStore::connectionKey(configuration));
    // A key of blanks would only earn an authorisation failure from the provider.
    if (isBlank(key))
        key.clear();
    // Where the key is optional, an empty one is returned and the request can go ahead without it.
    if (provider.requiresKey() && key.isEmpty())
        throw ScenarioError::invalid(
            L10n::fmt(u"Connectez %@ avec votre clé API dans les réglages de l’assistant."_s,
                      provider.label()));
    co_return key;
}

} // namespace lumetra::AICredentials
