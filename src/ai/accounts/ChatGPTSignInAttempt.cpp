#include "ai/accounts/ChatGPTSignInAttempt.h"

#include "ai/accounts/ChatGPTProtocol.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QCryptographicHash>
#include <QList>
#include <QMap>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

const QString placeholderClient = u"dynamic_agent_client"_s;

[[noreturn]] void fail(const QString &french) { throw ScenarioError::invalid(L10n::tr(french)); }

struct QueryItem
{
    QString name;
    std::optional<QString> value;
};

// Keeps "name" (no value) apart from "name=" (empty value).
QList<QueryItem> queryItems(const QString &query)
{
    QList<QueryItem> items;
    for (const QString &piece : query.split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        QueryItem item;
        item.name =
            QUrl::fromPercentEncoding(piece.left(equals < 0 ? piece.size() : equals).toUtf8());
        if (equals >= 0)
            item.value = QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8());
        items.append(item);
    }
    return items;
}

} // namespace

QString ChatGPTSignInAttempt::challenge() const
{
    return ChatGPTProtocol::base64url(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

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
    if (clientID && idTokenHint)
        parameters.insert(u"id_token_hint"_s, *idTokenHint);
    if (!clientID)
        parameters.insert(u"agent_name_hint"_s, u"Lumetra"_s);
    if (reconsent)
        parameters.insert(u"prompt"_s, u"consent"_s);

    QUrl url = endpoint;
    url.setQuery(QString::fromUtf8(ChatGPTProtocol::form(parameters)), QUrl::StrictMode);
    if (!url.isValid())
        fail(u"Adresse de connexion invalide."_s);
    return url;
}

std::pair<QString, QString> ChatGPTSignInAttempt::callback(const QUrl &url,
                                                           const QDateTime &now) const
{
    const QString invalid = u"Le retour de connexion est invalide ou a expiré. Recommencez."_s;
    if (!(now < expiresAt))
        fail(invalid);
    if (url.scheme() != redirectURI.scheme() || url.host() != u"127.0.0.1"_s ||
        url.port() != redirectURI.port() || url.path() != redirectURI.path() || url.hasFragment() ||
        !url.isValid() || !url.hasQuery())
        fail(invalid);

    const QList<QueryItem> items = queryItems(url.query(QUrl::FullyEncoded));
    const QString mismatch = u"Le retour ne correspond pas à cette connexion. Recommencez."_s;
    QMap<QString, std::optional<QString>> byName;
    for (const QueryItem &item : items) {
        if (byName.contains(item.name))
            fail(mismatch);
        byName.insert(item.name, item.value);
    }
    const std::optional<QString> returnedState = byName.value(u"state"_s);
    if (!returnedState || *returnedState != state)
        fail(mismatch);
    if (byName.contains(u"error"_s))
        fail(u"La connexion ChatGPT a été refusée ou annulée."_s);

    const QString unregistered = u"ChatGPT n’a pas confirmé l’inscription de cette application."_s;
    const std::optional<QString> code = byName.value(u"code"_s);
    if (!code || code->isEmpty())
        fail(unregistered);
    std::optional<QString> client = byName.value(u"client_id"_s);
    if (!client)
        client = clientID;
    if (!client || client->isEmpty() || *client == placeholderClient ||
        client->size() > maxClientIDLength)
        fail(unregistered);
    if (clientID && *client != *clientID)
        fail(unregistered);
    return {*code, *client};
}

} // namespace lumetra
