#pragma once

#include "ai/clients/AICredentials.h"

namespace lumetra {

class ChatGPTAuth;

// The credentials of the providers: the API key of a key-based provider from the keyring item
// the settings store it under (AISettingsStore::connectionKey), the selected ChatGPT account's
// access token, nothing for the local servers and the command-line agents. A failed ChatGPT
// request goes back to the account it started on.
class AccountCredentials : public AICredentials
{
public:
    explicit AccountCredentials(ChatGPTAuth &chatgpt);

    // A key of blanks counts as no key.
    QCoro::Task<QString> read(AIConfiguration configuration) override;
    AIRequestAccount account(const AIConfiguration &configuration) const override;
    void failed(const AIRequestAccount &account, const std::exception_ptr &failure) override;

private:
    ChatGPTAuth &m_chatgpt;
};

} // namespace lumetra
