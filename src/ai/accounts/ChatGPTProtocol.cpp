/*
 * Supplies the fixed addresses of the ChatGPT sign-in and passes encoding and random values on to
 * the shared OAuth helpers.
 */
#include "ai/accounts/ChatGPTProtocol.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/OAuthSignIn.h"

using namespace Qt::StringLiterals;

namespace lumetra::ChatGPTProtocol {

QString issuer() { return u"https://auth.openai.com"_s; }

QUrl apiResource() { return QUrl(u"https://api.openai.com/v1"_s); }

QUrl usageURL() { return QUrl(u"https://chatgpt.com/settings/usage"_s); }

QString base64url(const QByteArray &bytes) { return OAuthSignIn::base64url(bytes); }

QString randomValue()
{
    // The helper returns no value on failure; the exception means callers never have to test the
    // result themselves.
    const std::optional<QString> value = OAuthSignIn::randomValue();
    if (!value)
        throw ScenarioError::invalid(L10n::tr(u"Impossible de préparer la connexion sécurisée."_s));
    return *value;
}

QByteArray form(const QMap<QString, QString> &values) { return OAuthSignIn::form(values); }

} // namespace lumetra::ChatGPTProtocol
