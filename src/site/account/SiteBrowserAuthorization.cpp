/*
 * Runs one browser sign-in: a random state goes to the round trip, which supplies the redirect
 * address from which the attempt and its page are made. The same attempt then checks the callback
 * and yields the grant.
 */
#include "site/account/SiteBrowserAuthorization.h"

#include "platform/CancelToken.h"
#include "platform/OAuthSignIn.h"
#include "platform/SignInBrowser.h"
#include "site/account/SiteAuthError.h"

#include <optional>

namespace lumetra::SiteBrowserAuthorization {

QCoro::Task<SiteOAuthGrant> authorize(SiteOAuthConfiguration configuration, SignInBrowser *browser,
                                      QPointer<CancelToken> cancel)
{
    // The listener answers only the callback that carries this attempt's state.
    const QString state = SiteSignInAttempt::random();
    // Empty until the redirect address is known; declared outside the lambda because the callback
    // check needs it after the wait.
    std::optional<SiteSignInAttempt> attempt;
    const OAuthSignIn::Redirect redirect = co_await OAuthSignIn::browserRoundTrip(
        state,
        [&](const QUrl &redirectURI) {
            attempt.emplace(configuration, redirectURI, QDateTime::currentDateTimeUtc());
            // Must precede authorizationURL(), so that the page and the listener share one state.
            attempt->state = state;
            if (!browser->open(attempt->authorizationURL()))
                throw SiteAuthError(SiteAuthError::Kind::unavailable);
        },
        cancel);
    const SiteOAuthGrant grant =
        attempt->callback(redirect.callback, QDateTime::currentDateTimeUtc());
    // Skipped when the callback check throws.
    browser->bringBack();
    co_return grant;
}

} // namespace lumetra::SiteBrowserAuthorization
