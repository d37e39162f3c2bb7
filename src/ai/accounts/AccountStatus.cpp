/*
 * Gathers the account state that is spread over the settings, the connections and the ChatGPT
 * account into plain values for the assistant. Nothing is cached: each query reads the sources
 * afresh, and their change signals are passed on as one. The sources are held by reference and
 * must outlive this object.
 */
#include "ai/accounts/AccountStatus.h"

#include "ai/accounts/AIAccountConnections.h"
#include "ai/accounts/AISettingsStore.h"
#include "ai/accounts/ChatGPTAuth.h"
#include "ai/accounts/ChatGPTProtocol.h"
#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

AccountStatus::AccountStatus(AISettingsStore &settings, AIAccountConnections &connections,
                             QObject *parent)
    : AIAccountStatus(parent)
    , m_settings(settings)
    , m_connections(connections)
{
    connect(&connections, &AIAccountConnections::changed, this, &AIAccountStatus::changed);
    // The settings are not relayed here; the Claude and subscription switches that facts() reads
    // have signals of their own in AISettingsStore.
    connect(&connections.chatgpt(), &ChatGPTAuth::changed, this, &AIAccountStatus::changed);
}

AIAccountFacts AccountStatus::facts() const
{
    AIAccountFacts facts;
    const ChatGPTAuth &chatgpt = m_connections.chatgpt();
    facts.chatGPTSigningIn = chatgpt.signingIn();
    // Without an active account the plan flag keeps its default value.
    if (chatgpt.activeAccount())
        facts.chatGPTCanUsePlan = chatgpt.activeAccount()->canUsePlan;
    facts.claudeEnabled = m_settings.claudeEnabled();
    facts.claudeAccountPresent = m_connections.claudeAccount().has_value();
    facts.subscriptionServices = m_settings.subscriptionServices();
    facts.connectedSubscriptions = m_connections.connectedSubscriptions();
    return facts;
}

std::optional<AIAccountInfo> AccountStatus::selectedAccount(AIProvider provider) const
{
    if (provider != AIProvider::chatgpt)
        return std::nullopt;
    const std::optional<ChatGPTAccountInfo> &active = m_connections.chatgpt().activeAccount();
    if (!active)
        return std::nullopt;
    return AIAccountInfo{active->id, active->email, active->connected, active->canUsePlan};
}

bool AccountStatus::busy() const { return m_connections.busy(); }

void AccountStatus::prepare() { m_connections.prepare(m_settings); }

// Depends on the provider alone, so the line is given even when no ChatGPT account is active.
std::optional<AISubscriptionLine> AccountStatus::subscriptionLine(AIProvider provider) const
{
    if (provider != AIProvider::chatgpt)
        return std::nullopt;
    return AISubscriptionLine{L10n::tr(u"Abonnement ChatGPT utilisé"_s),
                              ChatGPTProtocol::usageURL()};
}

} // namespace lumetra
