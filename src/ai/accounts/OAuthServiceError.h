#pragma once

#include "model/UserError.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// An error answer of the ChatGPT sign-in server or API: HTTP status and OAuth error code.
class OAuthServiceError : public UserError
{
public:
    OAuthServiceError(int status, std::optional<QString> code);

    int status() const { return m_status; }
    const std::optional<QString> &code() const { return m_code; }
    // The codes after which the account's tokens can no longer be used.
    static const QStringList &fatalCodes();
    static const QStringList &usageLimitCodes();
    bool isFatal() const { return m_code && fatalCodes().contains(*m_code); }

private:
    static QString errorDescription(int status, const std::optional<QString> &code);

    int m_status = 0;
    std::optional<QString> m_code;
};

} // namespace lumetra
