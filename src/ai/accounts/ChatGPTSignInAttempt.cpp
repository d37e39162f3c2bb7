/*
 * Builds the browser address that starts a ChatGPT sign-in and later checks the redirect that ends
 * it. Both steps read the same attempt: the state, redirect address and client identifier sent in
 * the request are what the answer is compared with, so the object must stay unchanged between
 * them. Failures raised here leave as a ScenarioError with a translated text.
 */
#include "ai/accounts/ChatGPTSignInAttempt.h"

#include "ai/accounts/ChatGPTProtocol.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/OAuthSignIn.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Sent as client_id while no client is known; callback() refuses it as an answer, so it is never
// returned as an issued identifier.
const QString placeholderClient = u"dynamic_agent_client"_s;

[[noreturn]] void fail(const QString &french) { throw ScenarioError::invalid(L10n::tr(french)); }

} // namespace

QString ChatGPTSignInAttempt::challenge() const { return OAuthSignIn::challenge(verifier); }

QUrl ChatGPTSignInAttempt::authorizationURL(const QUrl &endpoint,
                                            const std::optional<QString> &idTokenHint,
                                            bool reconsent) const
{
    if (!endpoint.isValid() || endpoint.isRelative())
        fail(u"Adresse de connexion invalide."_s);
    QMap<QString, QString> parameters{
        {u"client_id"_s, clientID.value_or(placeholderClient)},
        {u"ext_agent_host_id"_s, hostID},
        {u"redirect_uri"_s, QString::fromUtf8(redirectURI.toEncoded())},
        {u"response_type"_s, u"code"_s},
        {u"scope"_s,
         u"openid profile email offline_access resource.invoke chatgpt.tokens.use.direct"_s},
        {u"resource"_s, QString::fromUtf8(ChatGPTProtocol::apiResource().toEncoded())},
        {u"state"_s, state},
        {u"nonce"_s, nonce},
        {u"code_challenge"_s, challenge()},
        {u"code_challenge_method"_s, u"S256"_s},
    };
    // The account hint needs a known client; a first registration drops it even when the caller
    // passes one.
    if (clientID && idTokenHint)
        parameters.insert(u"id_token_hint"_s, *idTokenHint);
    if (!clientID)
        parameters.insert(u"agent_name_hint"_s, u"Lumetra"_s);
    if (reconsent)
        parameters.insert(u"prompt"_s, u"consent"_s);

    QUrl url = endpoint;
    // Replaces any query the endpoint already had. The pairs are encoded by form(), and StrictMode
    // makes Qt refuse a malformed query instead of repairing it, which the next test catches.
    url.setQuery(QString::fromUtf8(ChatGPTProtocol::form(parameters)), QUrl::StrictMode);
    if (!url.isValid())
        fail(u"Adresse de connexion invalide."_s);
    return url;
}

std::pair<QString, QString> ChatGPTSignInAttempt::callback(const QUrl &url,
                                                           const QDateTime &now) const
{
    using Fault = OAuthSignIn::CallbackFault;
    const OAuthSignIn::Callback checked =
        OAuthSignIn::checkCallback(url, redirectURI, state, expiresAt, now);
    if (checked.fault == Fault::expired || checked.fault == Fault::address)
        fail(u"Le retour de connexion est invalide ou a expiré. Recommencez."_s);
    if (checked.fault != Fault::none)
        fail(u"Le retour ne correspond pas à cette connexion. Recommencez."_s);
    // Read only after the fault tests, so a redirect that does not belong to this attempt is not
    // reported as a refusal.
    if (checked.has(u"error"_s))
        fail(u"La connexion ChatGPT a été refusée ou annulée."_s);

    const QString unregistered = u"ChatGPT n’a pas confirmé l’inscription de cette application."_s;
    const QString code = checked.value(u"code"_s);
    if (code.isEmpty())
        fail(unregistered);
    // A client_id in the redirect comes first, otherwise the known client stands in; a first
    // registration without one therefore fails.
    const std::optional<QString> client =
        checked.has(u"client_id"_s) ? std::optional(checked.value(u"client_id"_s)) : clientID;
    if (!client || client->isEmpty() || *client == placeholderClient ||
        client->size() > maxClientIDLength)
        fail(unregistered);
    // An attempt begun for one client cannot end with the identifier of another.
    if (clientID && *client != *clientID)
        fail(unregistered);
    return {code, *client};
}

} // namespace lumetra
