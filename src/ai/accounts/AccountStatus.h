#pragma once

#include "ai/clients/AIAccountStatus.h"

namespace lumetra {

class AIAccountConnections;
class AISettingsStore;

// The account state the assistant reads, taken from the settings (the switched-on accounts), the
// account connections and their ChatGPT account.
class AccountStatus : public AIAccountStatus
{
    Q_OBJECT
public:
    AccountStatus(AISettingsStore &settings, AIAccountConnections &connections,
                  QObject *parent = nullptr);

    AIAccountFacts facts() const override;
    std::optional<AIAccountInfo> selectedAccount(AIProvider provider) const override;
    bool busy() const override;
    void prepare() override;
    std::optional<AISubscriptionLine> subscriptionLine(AIProvider provider) const override;

private:
    AISettingsStore &m_settings;
    AIAccountConnections &m_connections;
};

} // namespace lumetra
