#pragma once

#include "ai/accounts/ChatGPTAuth.h"
#include "ai/clients/AIConfiguration.h"

#include <QString>

#include <exception>
#include <optional>

namespace lumetra {

// The ChatGPT account a request started with: its failure is held against that account, not
// one the user switched to while it ran. `auth` is the caller's own ChatGPTAuth, or none for the
// shared one, which only a ChatGPT request wakes.
struct ChatGPTRequestAccount
{
    bool chatGPT = false;
    std::optional<QString> account;

    static ChatGPTRequestAccount of(const AIConfiguration &configuration, ChatGPTAuth *auth)
    {
        ChatGPTRequestAccount started;
        started.chatGPT = AIProvider::fromRawValue(configuration.provider) == AIProvider::chatgpt;
        if (started.chatGPT) {
            if (const std::optional<ChatGPTAccountInfo> &active = resolved(auth).activeAccount())
                started.account = active->id;
        }
        return started;
    }

    void handleFailure(const std::exception_ptr &failure, ChatGPTAuth *auth) const
    {
        if (chatGPT)
            resolved(auth).handleAPIError(failure, account);
    }

    static ChatGPTAuth &resolved(ChatGPTAuth *auth) { return auth ? *auth : ChatGPTAuth::shared(); }
};

} // namespace lumetra
