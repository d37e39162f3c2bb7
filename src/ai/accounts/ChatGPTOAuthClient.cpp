/*
 * Fetches the sign-in server's OpenID configuration, obtains and refreshes tokens, and revokes
 * them. discovery() validates the endpoints before returning them, and refresh() and revoke() take
 * that result to know where to post. Every request passes through data(), which sets the timeouts
 * and turns failed replies into exceptions, so the decoders see only successful bodies.
 */
#include "ai/accounts/ChatGPTOAuthClient.h"

#include "ai/accounts/ChatGPTProtocol.h"
#include "ai/accounts/OAuthServiceError.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/OAuthSignIn.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Returned rather than thrown, so that fieldsOf() can wrap it in an exception_ptr while data()
// throws it directly.
ScenarioError malformed()
{
    return ScenarioError::invalid(L10n::tr(u"Réponse ChatGPT invalide."_s));
}

OAuthFields fieldsOf(const QByteArray &json)
{
    return OAuthFields(json, std::make_exception_ptr(malformed()));
}

ScenarioError unrecognised()
{
    return ScenarioError::invalid(
        L10n::tr(u"La configuration de connexion ChatGPT n’est pas reconnue."_s));
}

// Codes and tokens travel only over TLS, whatever endpoint the caller names.
HttpRequest formPost(const QUrl &endpoint, const QMap<QString, QString> &values)
{
    // Tested here as well because tokens() and revoke() accept endpoints that may never have been
    // through validate().
    if (!OAuthSignIn::isSecureAddress(endpoint))
        throw unrecognised();
    return OAuthReply::formPost(endpoint, values);
}

} // namespace

// Only reads the fields; validate() must follow before an endpoint is used. The values are matched
// by position, so reordering the URL members of the struct would swap endpoints without a compile
// error.
ChatGPTDiscovery ChatGPTDiscovery::decode(const QByteArray &json)
{
    const OAuthFields fields = fieldsOf(json);
    return ChatGPTDiscovery{fields.string(u"issuer"_s), fields.url(u"authorization_endpoint"_s),
                            fields.url(u"token_endpoint"_s), fields.url(u"jwks_uri"_s),
                            fields.url(u"revocation_endpoint"_s)};
}

void ChatGPTDiscovery::validate() const
{
    const QString expectedHost = QUrl(ChatGPTProtocol::issuer()).host();
    for (const QUrl *endpoint :
         {&authorization_endpoint, &token_endpoint, &jwks_uri, &revocation_endpoint}) {
        // QUrl gives port -1 when none is written, so no port and an explicit 443 both pass, while
        // 8443 is refused. The host must match exactly; a subdomain fails.
        const bool ok = endpoint->scheme() == u"https"_s && endpoint->host() == expectedHost &&
                        (endpoint->port() == -1 || endpoint->port() == 443) &&
                        !endpoint->userInfo().size() && !endpoint->hasQuery() &&
                        !endpoint->hasFragment();
        if (!ok)
            throw unrecognised();
    }
    if (issuer != ChatGPTProtocol::issuer())
        throw unrecognised();
}

// The refresh and ID tokens may be absent. The values themselves are judged in tokens(), not here.
ChatGPTTokens ChatGPTTokens::decode(const QByteArray &json)
{
    const OAuthFields fields = fieldsOf(json);
    ChatGPTTokens tokens;
    tokens.access_token = fields.string(u"access_token"_s);
    tokens.refresh_token = fields.optionalString(u"refresh_token"_s);
    tokens.id_token = fields.optionalString(u"id_token"_s);
    tokens.token_type = fields.string(u"token_type"_s);
    tokens.expires_in = fields.number(u"expires_in"_s);
    tokens.scope = fields.string(u"scope"_s);
    return tokens;
}

// The request is taken by value: the timeouts set here do not touch the caller's copy, and it
// stays alive in the coroutine across the co_await.
QCoro::Task<OAuthReply> ChatGPTOAuthClient::data(HttpRequest request) const
{
    request.totalTimeout = std::chrono::seconds(timeoutSeconds);
    request.idleTimeout = std::chrono::seconds(timeoutSeconds);
    OAuthReply reply = co_await OAuthReply::read(request, sessionConfiguration, bodyLimit);
    // Comes first because the status tests below mean nothing for a reply that is not HTTP.
    if (!reply.isHttp())
        throw malformed();
    if (!reply.succeeded())
        throw OAuthServiceError(reply.status, reply.errorCode(true));
    // A body of exactly bodyLimit bytes is refused too, since it could be one cut off at the
    // limit.
    if (reply.body.size() >= bodyLimit)
        throw ScenarioError::invalid(L10n::tr(u"La réponse ChatGPT est trop volumineuse."_s));
    co_return reply;
}

QCoro::Task<ChatGPTDiscovery> ChatGPTOAuthClient::discovery() const
{
    HttpRequest request;
    request.request.setUrl(
        QUrl(ChatGPTProtocol::issuer() + u"/.well-known/openid-configuration"_s));
    const OAuthReply reply = co_await data(request);
    ChatGPTDiscovery discovery = ChatGPTDiscovery::decode(reply.body);
    discovery.validate();
    co_return discovery;
}

QCoro::Task<ChatGPTTokens> ChatGPTOAuthClient::tokens(QUrl endpoint,
                                                      QMap<QString, QString> values) const
{
    const OAuthReply reply = co_await data(formPost(endpoint, values));
    ChatGPTTokens tokens = ChatGPTTokens::decode(reply.body);
    // The type is compared without case, so "Bearer" passes. NaN needs the isfinite() test,
    // because NaN <= 0 is false.
    if (tokens.token_type.toLower() != u"bearer"_s || tokens.access_token.isEmpty() ||
        !std::isfinite(tokens.expires_in) || tokens.expires_in <= 0)
        throw ScenarioError::invalid(L10n::tr(u"ChatGPT a renvoyé une connexion incomplète."_s));
    co_return tokens;
}

// The reply may come without a refresh token, as OAuth allows; the field is then unset, and the
// caller has to keep the old one.
QCoro::Task<ChatGPTTokens> ChatGPTOAuthClient::refresh(QString clientID, QString refreshToken,
                                                       ChatGPTDiscovery discovery) const
{
    QMap<QString, QString> values;
    values.insert(u"grant_type"_s, u"refresh_token"_s);
    values.insert(u"client_id"_s, clientID);
    values.insert(u"refresh_token"_s, refreshToken);
    // The encoded form keeps percent escapes as they are in the URL.
    values.insert(u"resource"_s, QString::fromUtf8(ChatGPTProtocol::apiResource().toEncoded()));
    co_return co_await tokens(discovery.token_endpoint, values);
}

// The reply body is ignored; returning without an exception is the only sign of success.
QCoro::Task<void> ChatGPTOAuthClient::revoke(QString clientID, QString refreshToken,
                                             ChatGPTDiscovery discovery) const
{
    QMap<QString, QString> values;
    values.insert(u"client_id"_s, clientID);
    values.insert(u"token"_s, refreshToken);
    values.insert(u"token_type_hint"_s, u"refresh_token"_s);
    co_await data(formPost(discovery.revocation_endpoint, values));
}

} // namespace lumetra
