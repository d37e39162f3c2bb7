/*
 * Decides when a running assistant request must stop and when the assistant becomes usable again.
 * It keeps the last seen configuration, Claude switch, ChatGPT account and readiness; each change
 * handler compares the new values with these, stores them, and passes its partial reaction through
 * withReadiness, which adds the effects of a readiness change.
 */
#include "assistant/engine/AssistantRunGuard.h"

#include "assistant/engine/AssistantReadiness.h"

namespace lumetra {

AssistantRunGuard::AssistantRunGuard(const AIAccountStatus &accounts,
                                     const AIConfiguration &configuration, bool claudeEnabled)
    : m_accounts(accounts)
    , m_configuration(configuration)
    , m_claudeEnabled(claudeEnabled)
    , m_signingIn(accounts.facts().chatGPTSigningIn)
    , m_account(accounts.selectedAccount(AIProvider::chatgpt))
    , m_ready(ready(configuration))
{
}

bool AssistantRunGuard::ready(const AIConfiguration &configuration) const
{
    return AssistantReadiness::ready(configuration, m_accounts.facts());
}

bool AssistantRunGuard::usesAccount(const AIConfiguration &configuration)
{
    return configuration.resolvedProvider().isAccountConnection();
}

bool AssistantRunGuard::subscriptionPlanUsable() const
{
    return m_accounts.facts().chatGPTCanUsePlan.value_or(false);
}

// Takes the current readiness as the new baseline without producing a reaction, so later calls
// report only what changes after this point.
void AssistantRunGuard::settle(const AIConfiguration &configuration)
{
    m_ready = ready(configuration);
}

AssistantRunGuard::Reaction
AssistantRunGuard::configurationChanged(const AIConfiguration &configuration)
{
    Reaction reaction;
    // Any change of service, model or effort: the request was made for the old one.
    reaction.stop = configuration != m_configuration;
    // Must be worked out before m_configuration is overwritten. A new model or effort on the same
    // provider stops the request but prepares no account.
    reaction.prepareAccount =
        configuration.resolvedProvider() != m_configuration.resolvedProvider() &&
        usesAccount(configuration);
    m_configuration = configuration;
    return withReadiness(configuration, reaction);
}

AssistantRunGuard::Reaction
AssistantRunGuard::claudeEnabledChanged(bool enabled, const AIConfiguration &configuration)
{
    Reaction reaction;
    // Only switching from enabled to disabled stops a request, and only while Claude is the
    // selected provider. Readiness itself is computed from the account facts, not from this
    // argument.
    reaction.stop =
        m_claudeEnabled && !enabled && configuration.resolvedProvider() == AIProvider::claude;
    m_claudeEnabled = enabled;
    return withReadiness(configuration, reaction);
}

AssistantRunGuard::Reaction AssistantRunGuard::accountsChanged(const AIConfiguration &configuration)
{
    Reaction reaction;
    // A ChatGPT request belongs to the account it was sent with: a new sign-in, another account
    // or its disconnection ends it.
    const bool onChatGPT = configuration.resolvedProvider() == AIProvider::chatgpt;
    const bool signingIn = m_accounts.facts().chatGPTSigningIn;
    // Only the start of a sign-in counts; further notifications during the same sign-in do not
    // stop anything here.
    if (onChatGPT && signingIn && !m_signingIn)
        reaction.stop = true;
    const std::optional<AIAccountInfo> account = m_accounts.selectedAccount(AIProvider::chatgpt);
    if (onChatGPT && account != m_account) {
        // Other details of an account may change without ending the request, as long as the id is
        // the same and it is still connected.
        const bool sameConnected =
            account && m_account && account->id == m_account->id && account->connected;
        if (!sameConnected)
            reaction.stop = true;
    }
    // Stored whichever provider is selected, so that a later switch to ChatGPT is not compared
    // with outdated values.
    m_signingIn = signingIn;
    m_account = account;
    return withReadiness(configuration, reaction);
}

AssistantRunGuard::Reaction
AssistantRunGuard::readinessMayChange(const AIConfiguration &configuration)
{
    return withReadiness(configuration, {});
}

AssistantRunGuard::Reaction AssistantRunGuard::withReadiness(const AIConfiguration &configuration,
                                                             Reaction reaction)
{
    const bool now = ready(configuration);
    // Without a change in readiness, the stop and prepareAccount values set by the caller pass
    // through untouched.
    if (now == m_ready)
        return reaction;
    m_ready = now;
    // True only on the step from not ready to ready, so repeated notifications do not announce it
    // again.
    reaction.becameReady = now;
    // An agent process cannot carry on a request once its service is no longer usable.
    if (!now && configuration.resolvedProvider().usesACP())
        reaction.stop = true;
    return reaction;
}

} // namespace lumetra
