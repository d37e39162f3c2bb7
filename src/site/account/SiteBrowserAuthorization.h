#pragma once

#include "site/account/SiteSignInAttempt.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace lumetra {

class CancelToken;
class SignInBrowser;

// The browser half of the web-service sign-in: a one-shot loopback listener, the authorization
// page in the browser, and the checked callback. Main thread.
namespace SiteBrowserAuthorization {

// The browser must outlive the call. Fails with SiteAuthError (unavailable when the browser
// cannot be opened) or the listener's errors; the listener is stopped whatever the outcome.
QCoro::Task<SiteOAuthGrant> authorize(SiteOAuthConfiguration configuration, SignInBrowser *browser,
                                      QPointer<CancelToken> cancel = {});

} // namespace SiteBrowserAuthorization

} // namespace lumetra
