#include "site/account/SiteBrowserAuthorization.h"

#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "platform/OAuthLoopback.h"
#include "platform/SignInBrowser.h"
#include "site/account/SiteAuthError.h"

#include <exception>
#include <optional>

namespace lumetra::SiteBrowserAuthorization {

QCoro::Task<SiteOAuthGrant> authorize(SiteOAuthConfiguration configuration, SignInBrowser *browser,
                                      QPointer<CancelToken> cancel)
{
    OAuthLoopback loopback;
    std::optional<SiteOAuthGrant> grant;
    std::exception_ptr failure;
    try {
        // The listener answers only the callback that carries this attempt's state.
        const QString state = SiteSignInAttempt::random();
        const QUrl redirectURI = co_await loopback.start(state, cancel);
        SiteSignInAttempt attempt(configuration, redirectURI, QDateTime::currentDateTimeUtc());
        attempt.state = state;
        if (!browser->open(attempt.authorizationURL()))
            throw SiteAuthError(SiteAuthError::Kind::unavailable);
        const QUrl callback = co_await loopback.waitForCallback(cancel);
        grant = attempt.callback(callback, QDateTime::currentDateTimeUtc());
    } catch (...) {
        failure = std::current_exception();
    }
    loopback.stop(std::make_exception_ptr(CancellationError()));
    if (failure)
        std::rethrow_exception(failure);
    browser->bringBack();
    co_return *grant;
}

} // namespace lumetra::SiteBrowserAuthorization
