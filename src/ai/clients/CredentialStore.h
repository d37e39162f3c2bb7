#pragma once

#include <QString>

namespace lumetra {

class SecretStore;

// The assistant's secrets (API keys, the ChatGPT token vault), one item per account name under
// one service. A secret is never written to a file, a setting or a log.
namespace CredentialStore {

inline constexpr auto kService = u"eu.lumetra.mac.ai";

// The empty text when no item exists. Throws ScenarioError.
QString read(const QString &account);
// The empty text removes the item. Throws ScenarioError.
void save(const QString &text, const QString &account);

// The process-wide backend; the system keyring unless a test replaced it. Not owned.
SecretStore &secretStore();
void setSecretStore(SecretStore *store);

} // namespace CredentialStore

} // namespace lumetra
