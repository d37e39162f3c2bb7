#pragma once

#include "ai/clients/AIProvider.h"
#include "ai/clients/NativeProcessRun.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// Launch settings of the subscription agents that speak the Agent Client Protocol.
namespace SubscriptionCLIClient {

// "agy" or "grok", looked for in the fixed folders, then in the application's PATH.
QStringList executableDirectories();
// Throws ScenarioError when the agent is not installed.
QString executable(AIProvider provider);
// Only allow-listed variables of the application's environment, plus the agents' switches.
ProcessEnvironment environment(const ProcessEnvironment &base);
QString serviceName(AIProvider provider);

// Tests point the fixed system folders (/usr/local/bin, /usr/bin) elsewhere.
void setSystemDirectoriesForTesting(std::optional<QStringList> directories);

} // namespace SubscriptionCLIClient

} // namespace lumetra
