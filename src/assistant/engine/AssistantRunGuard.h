#pragma once

#include "ai/clients/AIAccountStatus.h"
#include "ai/clients/AIConfiguration.h"

#include <optional>

namespace lumetra {

// What changes of the assistant's configuration and of the teacher's accounts mean for the
// panel: a request under way that can no longer finish, an account to prepare, readiness
// turning on. The provider rules live here, so that the panel knows no provider. It keeps the
// values it last saw; main thread.
class AssistantRunGuard
{
public:
    struct Reaction
    {
        // The request under way must stop.
        bool stop = false;
        // The configured provider changed to one whose account must be prepared.
        bool prepareAccount = false;
        // A request can be sent now, and could not before.
        bool becameReady = false;
    };

    AssistantRunGuard(const AIAccountStatus &accounts, const AIConfiguration &configuration,
                      bool claudeEnabled);

    bool ready(const AIConfiguration &configuration) const;
    // The configured provider works through an account of the teacher's that must be prepared
    // before its models are known.
    static bool usesAccount(const AIConfiguration &configuration);
    // A creation may restore a configuration that uses the teacher's own subscription plan.
    bool subscriptionPlanUsable() const;
    // Takes the readiness as it stands, without a reaction (after the panel acted on it).
    void settle(const AIConfiguration &configuration);

    Reaction configurationChanged(const AIConfiguration &configuration);
    Reaction claudeEnabledChanged(bool enabled, const AIConfiguration &configuration);
    Reaction accountsChanged(const AIConfiguration &configuration);
    // Anything else readiness depends on.
    Reaction readinessMayChange(const AIConfiguration &configuration);

private:
    Reaction withReadiness(const AIConfiguration &configuration, Reaction reaction);

    const AIAccountStatus &m_accounts;
    AIConfiguration m_configuration;
    bool m_claudeEnabled = false;
    bool m_signingIn = false;
    std::optional<AIAccountInfo> m_account;
    bool m_ready = false;
};

} // namespace lumetra
