/*
 * Talks to the OAuth endpoints: exchange, refresh and revoke build their form fields and send them
 * through post, which checks the address, sends the request and sorts failures into SiteAuthError
 * kinds. Successful token replies are decoded and returned without being stored here. The account
 * lookup goes through the REST client instead, built by api() on the same network session.
 */
#include "site/account/SiteOAuthClient.h"

#include "platform/OAuthReply.h"
#include "platform/OAuthSignIn.h"
#include "site/account/SiteAuthError.h"

#include <chrono>
#include <exception>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using Kind = SiteAuthError::Kind;

const QString clientID = QString::fromLatin1(SiteOAuthConfiguration::clientID);

// Codes that mean signing in again is the only way on. The match is exact and case-sensitive; a
// reply without a code does not end the session.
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
    return OAuthSignIn::form(fields);
}

// Static with parameters by value: the coroutine owns what it uses across the wait and does not
// depend on the client object staying alive.
QCoro::Task<QByteArray> SiteOAuthClient::post(NetworkSession session, QUrl endpoint,
                                              QMap<QString, QString> fields)
{
    // Codes and tokens travel only over TLS to the issuer, whatever the configuration says.
    if (!SiteOAuthConfiguration::isSecureAddress(endpoint))
        throw SiteAuthError(Kind::invalidResponse);
    HttpRequest request = OAuthReply::formPost(endpoint, fields);
    request.request.setRawHeader("Accept", "application/json");
    request.idleTimeout = std::chrono::seconds(idleSeconds);
    request.totalTimeout = std::chrono::seconds(totalSeconds);

    // The limit goes to the reader and is checked again on the body: 65,536 bytes pass, 65,537 do
    // not.
    const OAuthReply reply = co_await OAuthReply::read(request, session, replyLimit);
    // An error page in another format is no answer of the service, whatever its status.
    if (!reply.isHttp() || !reply.isJSON() || reply.body.size() > replyLimit)
        throw SiteAuthError(Kind::invalidResponse);
    if (reply.succeeded())
        co_return reply.body;
    // Tested before the status, so invalid_grant asks for a reconnection whether it comes with 400
    // or 500.
    if (endsSession(reply.errorCode()))
        throw SiteAuthError(Kind::reconnect);
    // With a JSON body, 404 gives invalidResponse and 503 gives unavailable. A 503 with an HTML
    // page has already been refused above as invalidResponse.
    throw SiteAuthError(reply.status < 500 ? Kind::invalidResponse : Kind::unavailable);
}

QCoro::Task<SiteOAuthTokenResponse> SiteOAuthClient::exchange(SiteOAuthGrant grant) const
{
    QMap<QString, QString> fields;
    fields.insert(u"client_id"_s, clientID);
    fields.insert(u"code"_s, grant.code);
    fields.insert(u"code_verifier"_s, grant.verifier);
    fields.insert(u"grant_type"_s, u"authorization_code"_s);
    // OAuth requires the same redirect address here as in the authorization request, so it comes
    // from the grant and is sent fully encoded.
    fields.insert(u"redirect_uri"_s, grant.redirectURI.toString(QUrl::FullyEncoded));
    const QByteArray body =
        co_await post(m_session, m_configuration.endpoint(u"oauth-token.php"_s), fields);
    co_return SiteOAuthTokenResponse::decode(body);
}

// Sends no scope or redirect address. A refused refresh token surfaces as the reconnect kind,
// which callers can tell apart from a temporary unavailable.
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
    // One exception serves both cases: OAuthFields receives it for its own failures, and it is
    // rethrown here when success is false. A successful HTTP status alone does not count as a
    // revocation.
    const std::exception_ptr invalid =
        std::make_exception_ptr(SiteAuthError(Kind::invalidResponse));
    if (!OAuthFields(body, invalid).boolean(u"success"_s))
        std::rethrow_exception(invalid);
}

QCoro::Task<SiteUser> SiteOAuthClient::user(QString access) const
{
    // The credential captures its own copy of the token, and the REST client stays in this
    // coroutine's frame until the awaited call ends.
    const SiteSyncAPI client = api([access]() -> QCoro::Task<QString> { co_return access; });
    co_return co_await client.user();
}

// Both callbacks are moved into the new client, which asks the credential for its bearer token;
// the network session is shared with the OAuth calls.
SiteSyncAPI SiteOAuthClient::api(SiteSyncAPI::Credential credential,
                                 SiteSyncAPI::Unauthorized unauthorized) const
{
    return SiteSyncAPI(m_configuration.endpoint(u"api/v1"_s), m_session, std::move(credential),
                       std::move(unauthorized));
}

} // namespace lumetra
