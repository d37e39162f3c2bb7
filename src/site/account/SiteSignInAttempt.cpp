/*
 * Carries one browser sign-in from its start to the grant for the code exchange. The constructor
 * draws the verifier and state and sets the deadline, authorizationURL() sends the state and the
 * verifier's hash to the service, and callback() checks the redirect against the same values
 * before handing out the code with the verifier. Both steps must therefore use the same object.
 */
#include "site/account/SiteSignInAttempt.h"

#include "platform/OAuthSignIn.h"
#include "site/account/SiteAuthError.h"

#include <QRegularExpression>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using Kind = SiteAuthError::Kind;

void expect(bool condition)
{
    if (!condition)
        throw SiteAuthError(Kind::invalidCallback);
}

} // namespace

SiteSignInAttempt::SiteSignInAttempt(SiteOAuthConfiguration configuration, QUrl redirectURI,
                                     const QDateTime &now)
    : configuration(std::move(configuration))
    , redirectURI(std::move(redirectURI))
{
    // The parameter has been moved from and hides the member of the same name, so this-> is needed
    // to test the real address.
    expect(OAuthSignIn::isLoopbackRedirect(this->redirectURI));
    verifier = random();
    state = random();
    expiresAt = now.addSecs(lifetimeSeconds);
}

QString SiteSignInAttempt::random()
{
    const std::optional<QString> value = OAuthSignIn::randomValue();
    if (!value)
        throw SiteAuthError(Kind::unavailable);
    return *value;
}

QString SiteSignInAttempt::challenge(const QString &verifier)
{
    return OAuthSignIn::challenge(verifier);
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
    // These must be the scopes of SiteOAuthConfiguration::scopes(), since
    // SiteOAuthTokenResponse::tokens() refuses any other set.
    query.addQueryItem(u"scope"_s, u"designs:read designs:write"_s);
    QUrl url = configuration.endpoint(u"oauth-authorize.php"_s);
    url.setQuery(query);
    return url;
}

SiteOAuthGrant SiteSignInAttempt::callback(const QUrl &url, const QDateTime &now) const
{
    const OAuthSignIn::Callback checked =
        OAuthSignIn::checkCallback(url, redirectURI, state, expiresAt, now);
    expect(checked.fault == OAuthSignIn::CallbackFault::none);
    // The issuer is checked before the error is looked at, so a refusal counts only when it names
    // the expected service.
    expect(checked.has(u"iss"_s) && checked.value(u"iss"_s) == configuration.issuerText());
    if (checked.has(u"error"_s)) {
        if (!checked.has(u"code"_s) && checked.value(u"error"_s) == u"access_denied"_s)
            throw SiteAuthError(Kind::denied);
        // This always throws, so a redirect with an error never reaches the code below, even when
        // it carries a code too.
        expect(false);
    }
    static const QRegularExpression codeShape(
        QRegularExpression::anchoredPattern(u"[A-Za-z0-9_-]{43}"_s));
    const QString code = checked.value(u"code"_s);
    expect(codeShape.match(code).hasMatch());
    return SiteOAuthGrant{code, verifier, redirectURI};
}

} // namespace lumetra
