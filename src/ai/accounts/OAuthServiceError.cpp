/*
 * Turns an HTTP status and an optional OAuth code into the sentence shown to the user, chosen once
 * when the error is built. The code lists also serve callers who must decide whether an account's
 * tokens are finished.
 */
#include "ai/accounts/OAuthServiceError.h"

#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

// The base class is initialised first, so the text is made from the code before std::move empties
// the parameter.
OAuthServiceError::OAuthServiceError(int status, std::optional<QString> code)
    : UserError(errorDescription(status, code))
    , m_status(status)
    , m_code(std::move(code))
{
}

const QStringList &OAuthServiceError::fatalCodes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList codes{u"invalid_grant"_s,
                                   u"invalid_refresh_token"_s,
                                   u"token_expired"_s,
                                   u"refresh_token_expired"_s,
                                   u"refresh_token_invalidated"_s,
                                   u"refresh_token_reused"_s,
                                   u"subscription_sharing_invalid_user"_s};
    return codes;
}

const QStringList &OAuthServiceError::usageLimitCodes()
{
    static const QStringList codes{u"subscription_sharing_usage_limit_exceeded"_s,
                                   u"subscription_sharing_usage_unavailable"_s};
    return codes;
}

// The first match wins. A 429 with "token_expired" asks for a new sign-in, not for patience, and a
// 403 with a usage limit code gives the limit text instead of the general 403 one.
QString OAuthServiceError::errorDescription(int status, const std::optional<QString> &code)
{
    const QString expired = u"Votre connexion ChatGPT a expiré. Connectez-vous à nouveau."_s;
    const QString limit =
        u"La limite d’utilisation ChatGPT est atteinte. Consultez « Gérer l’utilisation »."_s;
    if (code && fatalCodes().contains(*code))
        return L10n::tr(expired);
    if (status == 429)
        return L10n::tr(limit);
    if (status == 401)
        return L10n::tr(expired);
    if (code && usageLimitCodes().contains(*code))
        return L10n::tr(limit);
    // Has its own text so that the user does not read "HTTP 200" as the reason for a failure.
    if (status == 200)
        return L10n::tr(u"ChatGPT a interrompu la proposition. Réessayez ou vérifiez l’accès à "
                        u"votre abonnement."_s);
    if (status == 403)
        return L10n::tr(u"ChatGPT n’autorise pas cette demande. Vérifiez l’accès à votre "
                        u"abonnement dans « Gérer l’utilisation »."_s);
    return L10n::fmt(u"ChatGPT n’a pas pu traiter la demande (HTTP %lld). Réessayez ou "
                     u"reconnectez votre compte."_s,
                     status);
}

} // namespace lumetra
