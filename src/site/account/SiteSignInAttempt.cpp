#include "site/account/SiteSignInAttempt.h"

#include "site/account/SiteAuthError.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QUrlQuery>

#include <openssl/rand.h>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using Kind = SiteAuthError::Kind;

void expect(bool condition)
{
    if (!condition)
        throw SiteAuthError(Kind::invalidCallback);
}

QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool isLoopbackRedirect(const QUrl &url)
{
    return url.isValid() && url.scheme() == u"http"_s && url.host() == u"127.0.0.1"_s &&
           url.port() >= 1 && url.port() <= 65535 && url.path() == u"/auth/callback"_s &&
           !url.hasQuery() && !url.hasFragment() && url.userName().isEmpty() &&
           url.password().isEmpty();
}

} // namespace

SiteSignInAttempt::SiteSignInAttempt(SiteOAuthConfiguration configuration, QUrl redirectURI,
                                     const QDateTime &now)
    : configuration(std::move(configuration))
    , redirectURI(std::move(redirectURI))
{
    expect(isLoopbackRedirect(this->redirectURI));
    verifier = random();
    state = random();
    expiresAt = now.addSecs(lifetimeSeconds);
}

QString SiteSignInAttempt::random()
{
    QByteArray bytes(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(bytes.size())) != 1)
        throw SiteAuthError(Kind::unavailable);
    return base64url(bytes);
}

QString SiteSignInAttempt::challenge(const QString &verifier)
{
    return base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QUrl SiteSignInAttempt::authorizationURL() const
{
    QUrlQuery query;
    query.addQueryItem(u"client_id"_s, QString::fromLatin1(SiteOAuthConfiguration::clientID));
    query.addQueryItem(u"response_type"_s, u"code"_s);
    query.addQueryItem(u"redirect_uri"_s, redirectURI.toString(QUrl::FullyEncoded));
    query.addQueryItem(u"code_challenge_method"_s, u"S256"_s);
    query.addQueryItem(u"code_challenge"_s, challenge(verifier));
    query.addQueryItem(u"state"_s, state);
    query.addQueryItem(u"scope"_s, u"designs:read designs:write"_s);
    QUrl url = configuration.endpoint(u"oauth-authorize.php"_s);
    url.setQuery(query);
    return url;
}

SiteOAuthGrant SiteSignInAttempt::callback(const QUrl &url, const QDateTime &now) const
{
    expect(now < expiresAt);
    expect(url.isValid() && url.scheme() == redirectURI.scheme() &&
           url.host() == redirectURI.host() && url.port() == redirectURI.port() &&
           url.path() == redirectURI.path());
    expect(url.userName().isEmpty() && url.password().isEmpty() && !url.hasFragment());
    expect(url.hasQuery());

    QHash<QString, QString> items;
    for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        expect(!items.contains(name) && !value.isNull());
        items.insert(name, value);
    }
    expect(items.contains(u"state"_s) && items.value(u"state"_s) == state);
    expect(items.contains(u"iss"_s) && items.value(u"iss"_s) == configuration.issuerText());
    if (items.contains(u"error"_s)) {
        if (!items.contains(u"code"_s) && items.value(u"error"_s) == u"access_denied"_s)
            throw SiteAuthError(Kind::denied);
        expect(false);
    }
    static const QRegularExpression codeShape(
        QRegularExpression::anchoredPattern(u"[A-Za-z0-9_-]{43}"_s));
    const QString code = items.value(u"code"_s);
    expect(codeShape.match(code).hasMatch());
    return SiteOAuthGrant{code, verifier, redirectURI};
}

} // namespace lumetra
