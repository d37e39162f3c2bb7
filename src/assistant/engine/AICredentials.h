#pragma once

#include "ai/clients/AIConfiguration.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace lumetra {

class ChatGPTAuth;

// The secret a provider expects before each request: an API key, the ChatGPT access token, or
// nothing. Keeps no state: every call reads the keyring or asks the account again.
namespace AICredentials {

// The key is the keyring item the settings store it under (AISettingsStore::connectionKey).
// Main thread. Throws ScenarioError (missing key, keyring failure, the ChatGPT account's own
// errors); a key of blanks counts as no key.
QCoro::Task<QString> read(AIConfiguration configuration);
QCoro::Task<QString> read(AIConfiguration configuration, ChatGPTAuth &chatGPT);

} // namespace AICredentials
} // namespace lumetra
