/*
 * Builds the account services bottom up, defaults and network first, because the later parts keep
 * pointers or references to the earlier ones.
 */
#include "ai/accounts/AIServices.h"

#include "ai/accounts/AISettingsStore.h"
#include "ai/accounts/AccountCredentials.h"
#include "ai/accounts/AccountStatus.h"

#include <QNetworkAccessManager>
#include <QSettings>

namespace lumetra {

AIServices::AIServices()
    : AIServices(Setup{})
{
}

AIServices::AIServices(Setup setup)
{
    QSettings *defaults = setup.defaults;
    if (!defaults) {
        m_ownDefaults = std::make_unique<QSettings>();
        defaults = m_ownDefaults.get();
    }
    // A client handed in brings its own session, so m_network then stays null.
    if (!setup.chatGPTClient) {
        m_network.reset(makeNetworkAccess(nullptr));
        setup.chatGPTClient = ChatGPTOAuthClient(NetworkSession{m_network.get(), nullptr, 1.0});
    }
    m_settings = std::make_unique<AISettingsStore>(defaults);
    m_chatgpt =
        std::make_unique<ChatGPTAuth>(defaults, std::move(*setup.chatGPTClient),
                                      std::move(setup.readVault), std::move(setup.writeVault));
    m_connections = std::make_unique<AIAccountConnections>(
        *m_chatgpt, setup.tools ? std::move(*setup.tools) : AIAccountServices::standard());
    m_credentials = std::make_unique<AccountCredentials>(*m_chatgpt);
    m_status = std::make_unique<AccountStatus>(*m_settings, *m_connections);
}

// Defined here, where the types the header only forward-declares are complete, as their unique_ptr
// members need for deletion.
AIServices::~AIServices() = default;

} // namespace lumetra
