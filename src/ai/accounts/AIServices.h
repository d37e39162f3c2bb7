#pragma once

#include "ai/accounts/AIAccountConnections.h"
#include "ai/accounts/ChatGPTAuth.h"

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QSettings;

namespace lumetra {

class AIAccountStatus;
class AICredentials;
class AISettingsStore;

// The AI services of the application, made once at start-up and handed down to the windows:
// the assistant settings, the ChatGPT account, the account connections, and the credentials and
// account status through which the assistant sees them. Main-thread object.
class AIServices
{
public:
    // What a test replaces; what is left empty is the standard part.
    struct Setup
    {
        // The user defaults when null.
        QSettings *defaults = nullptr;
        // Over a network access of the services' own when none.
        std::optional<ChatGPTOAuthClient> chatGPTClient;
        // The keyring when empty.
        ChatGPTAuth::Read readVault;
        ChatGPTAuth::Write writeVault;
        // Claude Code, the subscription agents and the ChatGPT API when none.
        std::optional<AIAccountServices> tools;
    };

    // The standard services: the user defaults, the keyring, the real account tools.
    AIServices();
    explicit AIServices(Setup setup);
    ~AIServices();
    AIServices(const AIServices &) = delete;
    AIServices &operator=(const AIServices &) = delete;

    AISettingsStore &settings() const { return *m_settings; }
    ChatGPTAuth &chatgpt() const { return *m_chatgpt; }
    AIAccountConnections &connections() const { return *m_connections; }
    AICredentials &credentials() const { return *m_credentials; }
    AIAccountStatus &status() const { return *m_status; }

private:
    // Declared in the order of making; each part outlives those made over it.
    std::unique_ptr<QSettings> m_ownDefaults;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<AISettingsStore> m_settings;
    std::unique_ptr<ChatGPTAuth> m_chatgpt;
    std::unique_ptr<AIAccountConnections> m_connections;
    std::unique_ptr<AICredentials> m_credentials;
    std::unique_ptr<AIAccountStatus> m_status;
};

} // namespace lumetra
