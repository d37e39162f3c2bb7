#pragma once

#include "platform/CancelToken.h"
#include "platform/NetworkSession.h"
#include "platform/OAuthReply.h"

#include <QMap>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace lumetra {

// The sign-in server's OpenID configuration, fetched anew for every sign-in, refresh and
// sign-out.
struct ChatGPTDiscovery
{
    QString issuer;
    QUrl authorization_endpoint;
    QUrl token_endpoint;
    QUrl jwks_uri;
    QUrl revocation_endpoint;

    bool operator==(const ChatGPTDiscovery &) const = default;

    static ChatGPTDiscovery decode(const QByteArray &json);
    // Throws unless every endpoint is https on the issuer's host, port 443 at most, with no
    // credentials, query or fragment, and the issuer is the expected one.
    void validate() const;
};

// A token endpoint reply.
struct ChatGPTTokens
{
    QString access_token;
    std::optional<QString> refresh_token;
    std::optional<QString> id_token;
    QString token_type;
    double expires_in = 0;
    QString scope;

    bool operator==(const ChatGPTTokens &) const = default;

    static ChatGPTTokens decode(const QByteArray &json);
};

// HTTP client of the ChatGPT sign-in server. Each call uses the session it was given; nothing is
// kept between calls.
class ChatGPTOAuthClient
{
public:
    static constexpr qint64 bodyLimit = 20'000'000;
    static constexpr int timeoutSeconds = 30;

    explicit ChatGPTOAuthClient(NetworkSession session)
        : sessionConfiguration(std::move(session))
    {
    }

    QCoro::Task<ChatGPTDiscovery> discovery() const;
    // Throws "La configuration de connexion ChatGPT n’est pas reconnue." before sending to an
    // endpoint that is not https (revoke likewise).
    QCoro::Task<ChatGPTTokens> tokens(QUrl endpoint, QMap<QString, QString> values) const;
    QCoro::Task<ChatGPTTokens> refresh(QString clientID, QString refreshToken,
                                       ChatGPTDiscovery discovery) const;
    QCoro::Task<void> revoke(QString clientID, QString refreshToken,
                             ChatGPTDiscovery discovery) const;
    // A bounded request whose non-2xx answers become OAuthServiceError; redirects are not
    // followed.
    QCoro::Task<OAuthReply> data(HttpRequest request) const;

    NetworkSession sessionConfiguration;
};

} // namespace lumetra
