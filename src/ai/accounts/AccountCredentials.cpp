/*
 * Supplies what a request needs to authenticate and routes its failure back. read() picks the
 * source by provider: the ChatGPT token, no credential, or a keyring item. account() records who a
 * request starts as, and failed() later hands that record's ID to ChatGPTAuth, so switching
 * accounts in between does not put the failure on the wrong one.
 */
#include "ai/accounts/AccountCredentials.h"

#include "ai/accounts/AISettingsStore.h"
#include "ai/accounts/ChatGPTAuth.h"
#include "ai/clients/CredentialStore.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Empty text counts as blank too.
bool isBlank(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

AccountCredentials::AccountCredentials(ChatGPTAuth &chatgpt)
    : m_chatgpt(chatgpt)
{
}

QCoro::Task<QString> AccountCredentials::read(AIConfiguration configuration)
{
    const AIProvider provider = configuration.resolvedProvider();
    if (provider == AIProvider::chatgpt)
        co_return co_await m_chatgpt.bearerToken();
    if (provider == AIProvider::ollama || provider == AIProvider::claude || provider.usesACP())
        co_return QString();
    QString key = CredentialStore::read(AISettingsStore::connectionKey(configuration));
    // A key of blanks would only earn an authorisation failure from the provider.
    if (isBlank(key))
        key.clear();
    // Where the key is optional, a missing one is no error and the empty text is returned.
    if (provider.requiresKey() && key.isEmpty())
        throw ScenarioError::invalid(
            L10n::fmt(u"Connectez %@ avec votre clé API dans les réglages de l’assistant."_s,
                      provider.label()));
    co_return key;
}

AIRequestAccount AccountCredentials::account(const AIConfiguration &configuration) const
{
    AIRequestAccount started;
    if (AIProvider::fromRawValue(configuration.provider) != AIProvider::chatgpt)
        return started;
    started.provider = AIProvider::chatgpt;
    // With no active account the provider is still set and the ID keeps its default, so failed()
    // still reports to ChatGPTAuth.
    if (const std::optional<ChatGPTAccountInfo> &active = m_chatgpt.activeAccount())
        started.id = active->id;
    return started;
}

void AccountCredentials::failed(const AIRequestAccount &account, const std::exception_ptr &failure)
{
    if (account.provider == AIProvider::chatgpt)
        m_chatgpt.handleAPIError(failure, account.id);
}

} // namespace lumetra
