#pragma once

#include "model/UserError.h"

namespace lumetra {

// The error of the web-service sign-in, its session store and its token client.
class SiteAuthError : public UserError
{
public:
    enum class Kind {
        invalidCallback,
        denied,
        invalidResponse,
        reconnect,
        unavailable,
        keychain,
        busy,
        identityChanged,
    };

    explicit SiteAuthError(Kind kind);
    Kind kind() const { return m_kind; }
    bool operator==(const SiteAuthError &other) const { return m_kind == other.m_kind; }

private:
    static QString describe(Kind kind);

    Kind m_kind;
};

} // namespace lumetra
