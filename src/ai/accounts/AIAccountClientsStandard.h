#pragma once

#include "ai/clients/AIClient.h"

namespace lumetra {

// The account providers' clients behind AIClient: the ChatGPT Responses API with the account's
// bearer token as the key, Claude Code and the subscription agents as child processes.
AIAccountClients standardAccountClients();

} // namespace lumetra
