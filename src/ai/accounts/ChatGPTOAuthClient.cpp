#include "ai/accounts/ChatGPTOAuthClient.h"

#include "ai/accounts/ChatGPTProtocol.h"
#include "ai/accounts/JSONFields.h"
#include "ai/accounts/OAuthServiceError.h"
#include "model/JSONValue.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

ScenarioError malformed()
{
    return ScenarioError::invalid(L10n::tr(u"Réponse ChatGPT invalide."_s));
}

// A body that is not JSON at all is as malformed as one of the wrong shape.
JSONObject objectOf(const QByteArray &json)
{
    JSONValue value;
    try {
        value = JSONValue::parse(json);
    } catch (const JSONSyntaxError &) {
        throw malformed();
    }
    if (!value.isObject())
        throw malformed();
    return *value.object();
}

QUrl requiredURL(const JSONObject &object, const QString &key)
{
    const QUrl url = QUrl::fromEncoded(JSONFields::requiredString(object, key, malformed).toUtf8(),
                                       QUrl::StrictMode);
    if (!url.isValid())
        throw malformed();
    return url;
}

std::optional<QString> errorCode(const QByteArray &body)
{
    try {
        const JSONValue value = JSONValue::parse(body);
        const JSONObject *object = value.object();
        if (!object)
            return std::nullopt;
        const JSONValue *error = object->find(u"error"_s);
        if (!error)
            return std::nullopt;
        if (error->string())
            return *error->string();
        if (const JSONObject *nested = error->object()) {
            const JSONValue *code = nested->find(u"code"_s);
            if (code && code->string())
                return *code->string();
        }
    } catch (const UserError &) {
    }
    return std::nullopt;
}

HttpRequest formPost(const QUrl &endpoint, const QMap<QString, QString> &values)
{
    HttpRequest request;
    request.request.setUrl(endpoint);
    request.method = "POST";
    request.request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = ChatGPTProtocol::form(values);
    return request;
}

} // namespace

ChatGPTDiscovery ChatGPTDiscovery::decode(const QByteArray &json)
{
    const JSONObject object = objectOf(json);
    return ChatGPTDiscovery{
        JSONFields::requiredString(object, u"issuer"_s, malformed),
        requiredURL(object, u"authorization_endpoint"_s), requiredURL(object, u"token_endpoint"_s),
        requiredURL(object, u"jwks_uri"_s), requiredURL(object, u"revocation_endpoint"_s)};
}

void ChatGPTDiscovery::validate() const
{
    const QString expectedHost = QUrl(ChatGPTProtocol::issuer()).host();
    for (const QUrl *endpoint :
         {&authorization_endpoint, &token_endpoint, &jwks_uri, &revocation_endpoint}) {
        const bool ok = endpoint->scheme() == u"https"_s && endpoint->host() == expectedHost &&
                        (endpoint->port() == -1 || endpoint->port() == 443) &&
                        !endpoint->userInfo().size() && !endpoint->hasQuery() &&
                        !endpoint->hasFragment();
        if (!ok)
            throw ScenarioError::invalid(
                L10n::tr(u"La configuration de connexion ChatGPT n’est pas reconnue."_s));
    }
    if (issuer != ChatGPTProtocol::issuer())
        throw ScenarioError::invalid(
            L10n::tr(u"La configuration de connexion ChatGPT n’est pas reconnue."_s));
}

ChatGPTTokens ChatGPTTokens::decode(const QByteArray &json)
{
    const JSONObject object = objectOf(json);
    ChatGPTTokens tokens;
    tokens.access_token = JSONFields::requiredString(object, u"access_token"_s, malformed);
    tokens.refresh_token = JSONFields::optionalString(object, u"refresh_token"_s, malformed);
    tokens.id_token = JSONFields::optionalString(object, u"id_token"_s, malformed);
    tokens.token_type = JSONFields::requiredString(object, u"token_type"_s, malformed);
    const JSONValue *expires = object.find(u"expires_in"_s);
    if (!expires || !expires->number())
        throw malformed();
    tokens.expires_in = *expires->number();
    tokens.scope = JSONFields::requiredString(object, u"scope"_s, malformed);
    return tokens;
}

QCoro::Task<BoundedResponse::Body> ChatGPTOAuthClient::data(HttpRequest request) const
{
    request.totalTimeout = std::chrono::seconds(timeoutSeconds);
    request.idleTimeout = std::chrono::seconds(timeoutSeconds);
    BoundedResponse::Body body =
        co_await BoundedResponse::data(request, sessionConfiguration, bodyLimit);
    if (sessionConfiguration.cancel && sessionConfiguration.cancel->isCancelled())
        throw CancellationError();
    if (body.head.status < 100)
        throw ScenarioError::invalid(L10n::tr(u"Réponse ChatGPT invalide."_s));
    if (body.head.status < 200 || body.head.status > 299)
        throw OAuthServiceError(body.head.status, errorCode(body.data));
    if (body.data.size() >= bodyLimit)
        throw ScenarioError::invalid(L10n::tr(u"La réponse ChatGPT est trop volumineuse."_s));
    co_return body;
}

QCoro::Task<ChatGPTDiscovery> ChatGPTOAuthClient::discovery() const
{
    HttpRequest request;
    request.request.setUrl(
        QUrl(ChatGPTProtocol::issuer() + u"/.well-known/openid-configuration"_s));
    const BoundedResponse::Body body = co_await data(request);
    ChatGPTDiscovery discovery = ChatGPTDiscovery::decode(body.data);
    discovery.validate();
    co_return discovery;
}

QCoro::Task<ChatGPTTokens> ChatGPTOAuthClient::tokens(QUrl endpoint,
                                                      QMap<QString, QString> values) const
{
    const BoundedResponse::Body body = co_await data(formPost(endpoint, values));
    ChatGPTTokens tokens = ChatGPTTokens::decode(body.data);
    if (tokens.token_type.toLower() != u"bearer"_s || tokens.access_token.isEmpty() ||
        !std::isfinite(tokens.expires_in) || tokens.expires_in <= 0)
        throw ScenarioError::invalid(L10n::tr(u"ChatGPT a renvoyé une connexion incomplète."_s));
    co_return tokens;
}

QCoro::Task<ChatGPTTokens> ChatGPTOAuthClient::refresh(QString clientID, QString refreshToken,
                                                       ChatGPTDiscovery discovery) const
{
    QMap<QString, QString> values;
    values.insert(u"grant_type"_s, u"refresh_token"_s);
    values.insert(u"client_id"_s, clientID);
    values.insert(u"refresh_token"_s, refreshToken);
    values.insert(u"resource"_s, QString::fromUtf8(ChatGPTProtocol::apiResource().toEncoded()));
    co_return co_await tokens(discovery.token_endpoint, values);
}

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
