#pragma once

#include "ai/clients/AIConfiguration.h"
#include "ai/clients/AIProvider.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lumetra {

// The account a request started on. Its failure is held against that account, not against one
// the teacher chose while the request ran. Empty for a request that goes through no account.
struct AIRequestAccount
{
    std::optional<AIProvider> provider;
    // The account chosen when the request started; none when none was.
    std::optional<QString> id;

    bool operator==(const AIRequestAccount &) const = default;
};

// The secret each model request needs, and the account behind it, whatever the provider. The
// account code implements it; the assistant sees the accounts through it alone.
class AICredentials
{
public:
    virtual ~AICredentials() = default;

    // The secret a request with `configuration` sends: an API key, an account's access token, or
    // nothing. Nothing is kept: every call reads the keyring or asks the account again. Main
    // thread. Throws ScenarioError with a finished message (missing key, keyring failure, the
    // account's own errors).
    virtual QCoro::Task<QString> read(AIConfiguration configuration) = 0;
    // Taken as the request starts.
    virtual AIRequestAccount account(const AIConfiguration &configuration) const = 0;
    // The request failed: an account that the failure shows refused drops its tokens, so that
    // it asks for a new sign-in. Never throws.
    virtual void failed(const AIRequestAccount &account, const std::exception_ptr &failure) = 0;
};

} // namespace lumetra
