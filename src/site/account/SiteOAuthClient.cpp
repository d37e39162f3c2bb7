#include "site/account/SiteOAuthClient.h"

#include "model/UserError.h"
#include "platform/BoundedResponse.h"
#include "platform/CancelToken.h"
#include "site/account/SiteAuthError.h"

#include <QByteArrayList>

#include <chrono>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using Kind = SiteAuthError::Kind;

const QString clientID = QString::fromLatin1(SiteOAuthConfiguration::clientID);

std::optional<QString> errorCode(const QByteArray &body)
{
    try {
        const JSONValue value = JSONValue::parse(body);
        if (const JSONObject *object = value.object()) {
            if (const JSONValue *error = object->find(u"error"_s); error && error->string())
                return *error->string();
        }
    } catch (const UserError &) {
    }
    return std::nullopt;
}

bool endsSession(const std::optional<QString> &code)
{
    static const QStringList codes{u"invalid_grant"_s, u"invalid_client"_s, u"invalid_token"_s,
                                   u"invalid_scope"_s};
    return code && codes.contains(*code);
}

} // namespace

SiteOAuthClient::SiteOAuthClient(SiteOAuthConfiguration configuration, NetworkSession session)
    : m_configuration(std::move(configuration))
    , m_session(std::move(session))
{
}

QByteArray SiteOAuthClient::form(const QMap<QString, QString> &fields)
{
    QByteArrayList pairs;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        pairs.append(QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value()));
    return pairs.join('&');
}

QCoro::Task<QByteArray> SiteOAuthClient::post(NetworkSession session, QUrl endpoint,
                                              QMap<QString, QString> fields)
{
    // Codes and tokens travel only over TLS to the issuer, whatever the configuration says.
    if (!SiteOAuthConfiguration::isSecureAddress(endpoint))
        throw SiteAuthError(Kind::invalidResponse);
    HttpRequest request;
    request.request.setUrl(endpoint);
    request.method = "POST";
    request.body = form(fields);
    request.request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.request.setRawHeader("Accept", "application/json");
    request.idleTimeout = std::chrono::seconds(idleSeconds);
    request.totalTimeout = std::chrono::seconds(totalSeconds);

    const BoundedResponse::Body reply =
        co_await BoundedResponse::data(request, session, replyLimit);
    if (session.cancel && session.cancel->isCancelled())
        throw CancellationError();
    const QByteArray media = reply.head.contentType.split(';').first().trimmed().toLower();
    if (reply.head.status < 100 || media != "application/json" || reply.data.size() > replyLimit)
        throw SiteAuthError(Kind::invalidResponse);
    const int status = reply.head.status;
    if (status >= 200 && status <= 299)
        co_return reply.data;
    if (endsSession(errorCode(reply.data)))
        throw SiteAuthError(Kind::reconnect);
    throw SiteAuthError(status < 500 ? Kind::invalidResponse : Kind::unavailable);
}

QCoro::Task<SiteOAuthTokenResponse> SiteOAuthClient::exchange(SiteOAuthGrant grant) const
{
    QMap<QString, QString> fields;
    fields.insert(u"client_id"_s, clientID);
    fields.insert(u"code"_s, grant.code);
    fields.insert(u"code_verifier"_s, grant.verifier);
    fields.insert(u"grant_type"_s, u"authorization_code"_s);
    fields.insert(u"redirect_uri"_s, grant.redirectURI.toString(QUrl::FullyEncoded));
    const QByteArray body =
        co_await post(m_session, m_configuration.endpoint(u"oauth-token.php"_s), fields);
    co_return SiteOAuthTokenResponse::decode(body);
}

QCoro::Task<SiteOAuthTokenResponse> SiteOAuthClient::refresh(QString refreshToken) const
{
    QMap<QString, QString> fields;
    fields.insert(u"client_id"_s, clientID);
    fields.insert(u"grant_type"_s, u"refresh_token"_s);
    fields.insert(u"refresh_token"_s, refreshToken);
    const QByteArray body =
        co_await post(m_session, m_configuration.endpoint(u"oauth-token.php"_s), fields);
    co_return SiteOAuthTokenResponse::decode(body);
}

QCoro::Task<void> SiteOAuthClient::revoke(QString token) const
{
    QMap<QString, QString> fields;
    fields.insert(u"client_id"_s, clientID);
    fields.insert(u"token"_s, token);
    const QByteArray body =
        co_await post(m_session, m_configuration.endpoint(u"oauth-revoke.php"_s), fields);
    bool confirmed = false;
    try {
        const JSONValue value = JSONValue::parse(body);
        const JSONObject *object = value.object();
        const JSONValue *success = object ? object->find(u"success"_s) : nullptr;
        confirmed = success && success->boolean().value_or(false);
    } catch (const UserError &) {
    }
    if (!confirmed)
        throw SiteAuthError(Kind::invalidResponse);
}

QCoro::Task<SiteUser> SiteOAuthClient::user(QString access) const
{
    const SiteSyncAPI client = api([access]() -> QCoro::Task<QString> { co_return access; });
    co_return co_await client.user();
}

SiteSyncAPI SiteOAuthClient::api(SiteSyncAPI::Credential credential,
                                 SiteSyncAPI::Unauthorized unauthorized) const
{
    return SiteSyncAPI(m_configuration.endpoint(u"api/v1"_s), m_session, std::move(credential),
                       std::move(unauthorized));
}

} // namespace lumetra
