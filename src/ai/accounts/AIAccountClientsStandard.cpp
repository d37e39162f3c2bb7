/*
 * Routes the account calls of AIClient to the client that serves the configured provider: ChatGPT
 * over its API, Claude through Claude Code, the others through the subscription command-line
 * client. The functions keep no state, and standardAccountClients() bundles them by position.
 */
#include "ai/accounts/AIAccountClientsStandard.h"

#include "ai/accounts/ChatGPTAPI.h"
#include "ai/clients/ClaudeCodeClient.h"
#include "ai/clients/SubscriptionCLIClient.h"

namespace lumetra {

namespace {

QCoro::Task<QString> generate(AIConfiguration configuration, QString system, QString user,
                              QString key, NetworkSession session)
{
    const AIProvider provider = configuration.resolvedProvider();
    const QString model = configuration.model.trimmed();
    if (provider == AIProvider::chatgpt)
        co_return co_await ChatGPTAPI::response(model, configuration.effort, std::move(system),
                                                std::move(user), std::move(key), session);
    // From here on the key goes unused, and only the cancel token is taken from the session.
    if (provider == AIProvider::claude)
        co_return co_await ClaudeCodeClient::generate(
            model, configuration.effort, std::move(system), std::move(user), session.cancel);
    co_return co_await SubscriptionCLIClient::generate(
        provider, model, configuration.effort, std::move(system), std::move(user), session.cancel);
}

QCoro::Task<QList<AIModel>> models(AIConfiguration configuration, QString key,
                                   NetworkSession session)
{
    const AIProvider provider = configuration.resolvedProvider();
    if (provider == AIProvider::chatgpt)
        co_return co_await ChatGPTAPI::models(std::move(key), session);
    // The false is the sign-in flag, so listing models here does not ask for a sign-in.
    co_return co_await SubscriptionCLIClient::models(provider, false, session.cancel);
}

// Ignores the configuration and asks Claude Code alone; the null token leaves the check without a
// way to cancel it.
QCoro::Task<bool> hasAccount(AIConfiguration)
{
    // A named token: g++ 12 destroys temporaries of a co_await expression twice.
    const QPointer<CancelToken> none;
    const std::optional<ClaudeCodeAccount> account = co_await ClaudeCodeClient::account(none);
    co_return account.has_value();
}

} // namespace

AIAccountClients standardAccountClients() { return AIAccountClients{generate, models, hasAccount}; }

} // namespace lumetra
