// The checks and the browser round trip that both sign-ins share.
#include "platform/OAuthSignIn.h"

#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/RunTask.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using Fault = OAuthSignIn::CallbackFault;

namespace {

// A fixed instant, so the expiry checks below do not depend on the clock of the machine.
const QDateTime created = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
const QDateTime expiresAt = created.addSecs(OAuthSignIn::lifetimeSeconds);
const QUrl redirect(u"http://127.0.0.1:49152/auth/callback"_s);

// Judges a callback URL with the state st-1 and the expiry fixed. The defaults are the expected
// redirect address and the moment of creation, so a case that gives only a URL can fail only
// because of that URL.
OAuthSignIn::Callback check(const QString &url, const QUrl &redirectURI = redirect,
                            const QDateTime &now = created)
{
    return OAuthSignIn::checkCallback(QUrl::fromEncoded(url.toUtf8()), redirectURI, u"st-1"_s,
                                      expiresAt, now);
}

// Tells whether something still listens at the address, by a TCP connection that waits up to one
// second. The address has to carry a port: QUrl::port() gives -1 without one, which the cast turns
// into 65535.
bool accepts(const QUrl &address)
{
    QTcpSocket socket;
    socket.connectToHost(address.host(), quint16(address.port()));
    return socket.waitForConnected(1000);
}

// Runs the task to its end and turns the outcome into text to compare. A task that succeeds gives
// "no error", so a missing failure shows up as a mismatch; an exception of another type passes
// through to the test.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        test::runTask(std::move(task));
    } catch (const CancellationError &) {
        return u"cancelled"_s;
    } catch (const UserError &error) {
        return error.message();
    }
    return u"no error"_s;
}

} // namespace

TEST(OAuthSignIn, CallbackChecksAreTheStricterOfBothSignIns)
{
    const QString base = u"http://127.0.0.1:49152/auth/callback?"_s;
    // A query that is present but empty fails on the state, while a URL without a question mark
    // fails on the address. Names are compared after decoding: %6F is the letter o, so c%6Fde
    // repeats code. The state has to match whole, so st-10 does not pass for st-1.
    const struct
    {
        const char *what;
        QString url;
        Fault fault;
    } cases[] = {
        {"good", base + u"state=st-1&code=c&x="_s, Fault::none},
        {"empty pieces carry nothing", base + u"&state=st-1&&code=c&"_s, Fault::none},
        {"localhost", u"http://localhost:49152/auth/callback?state=st-1"_s, Fault::address},
        {"other port", u"http://127.0.0.1:49153/auth/callback?state=st-1"_s, Fault::address},
        {"https", u"https://127.0.0.1:49152/auth/callback?state=st-1"_s, Fault::address},
        {"other path", u"http://127.0.0.1:49152/auth/callback/?state=st-1"_s, Fault::address},
        {"user", u"http://u@127.0.0.1:49152/auth/callback?state=st-1"_s, Fault::address},
        {"password", u"http://u:p@127.0.0.1:49152/auth/callback?state=st-1"_s, Fault::address},
        {"fragment", base + u"state=st-1#f"_s, Fault::address},
        {"no query", u"http://127.0.0.1:49152/auth/callback"_s, Fault::address},
        {"state twice", base + u"state=st-1&state=st-1"_s, Fault::parameters},
        {"name twice once encoded", base + u"state=st-1&code=a&c%6Fde=b"_s, Fault::parameters},
        {"parameter without value", base + u"state=st-1&code"_s, Fault::parameters},
        {"state without value", base + u"state"_s, Fault::parameters},
        {"empty query", base, Fault::state},
        {"other state", base + u"state=st-2"_s, Fault::state},
        {"state by prefix", base + u"state=st-10"_s, Fault::state},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check(c.url).fault, c.fault);
    }
    // Values come back percent-decoded: a%2Fb reads as a/b.
    const OAuthSignIn::Callback good = check(base + u"state=st-1&code=a%2Fb&iss=https%3A%2F%2Fx"_s);
    EXPECT_EQ(good.value(u"code"_s), u"a/b"_s);
    EXPECT_EQ(good.value(u"iss"_s), u"https://x"_s);
    EXPECT_FALSE(good.has(u"error"_s));

    const QString url = base + u"state=st-1"_s;
    // The expiry instant itself is already too late; one millisecond earlier still passes.
    EXPECT_EQ(check(url, redirect, expiresAt.addMSecs(-1)).fault, Fault::none);
    EXPECT_EQ(check(url, redirect, expiresAt).fault, Fault::expired);
    // A redirect address that is not the loopback one lets nothing through, even a callback
    // that matches it.
    for (const QString &other :
         {u"http://localhost:49152/auth/callback"_s, u"https://127.0.0.1:49152/auth/callback"_s,
          u"http://127.0.0.1:49152/elsewhere"_s, u"http://127.0.0.1:49152/auth/callback?x=1"_s}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_EQ(check(url, QUrl(other)).fault, Fault::address);
    }
}

TEST(OAuthSignIn, SecretsAndForms)
{
    const std::optional<QString> first = OAuthSignIn::randomValue();
    const std::optional<QString> second = OAuthSignIn::randomValue();
    ASSERT_TRUE(first && second);
    // 43 characters are what 32 bytes fill in base64 without padding: 256 bits at 6 bits each,
    // rounded up.
    EXPECT_EQ(first->size(), 43);
    EXPECT_NE(*first, *second);
    EXPECT_FALSE(first->contains(u'+') || first->contains(u'/') || first->contains(u'='));
    // RFC 7636, appendix B.
    EXPECT_EQ(OAuthSignIn::challenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
              u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
    // The pairs come out in order of name, a before b. A space becomes %20 and not a plus sign, é
    // becomes its two UTF-8 bytes, and the four unreserved marks stay as they are.
    EXPECT_EQ(OAuthSignIn::form({{u"b"_s, u"x+y z/é"_s}, {u"a"_s, u"-._~"_s}}),
              "a=-._~&b=x%2By%20z%2F%C3%A9");
    EXPECT_TRUE(OAuthSignIn::isSecureAddress(QUrl(u"https://site.example.test/oauth-token.php"_s)));
    // Each address breaks a rule: plain http, a user name, a query, a fragment, or no scheme and
    // host at all.
    for (const QString &address :
         {u"http://site.example.test/t"_s, u"https://u@site.example.test/t"_s,
          u"https://site.example.test/t?x=1"_s, u"https://site.example.test/t#f"_s, u"/t"_s})
        EXPECT_FALSE(OAuthSignIn::isSecureAddress(QUrl(address))) << address.toStdString();
}

// The browser stand-in follows the authorization address to the loopback listener at once.
TEST(OAuthSignIn, RoundTripHandsOverOneCallbackAndStopsTheListener)
{
    QNetworkAccessManager browser;
    QUrl redirectURI;
    QNetworkReply *landing = nullptr;
    // The lambda writes to locals of this test, which are still alive because runTask returns only
    // with the finished result.
    const OAuthSignIn::Redirect result =
        test::runTask(OAuthSignIn::browserRoundTrip(u"st-1"_s, [&](const QUrl &address) {
            redirectURI = address;
            landing =
                browser.get(QNetworkRequest(QUrl(address.toString() + u"?state=st-1&code=c1"_s)));
        }));
    EXPECT_TRUE(OAuthSignIn::isLoopbackRedirect(redirectURI));
    EXPECT_EQ(result.redirectURI, redirectURI);
    EXPECT_EQ(result.callback, QUrl(redirectURI.toString() + u"?state=st-1&code=c1"_s));
    // The port has to be closed by the time the result is delivered.
    EXPECT_FALSE(accepts(redirectURI));
    // A reply from QNetworkAccessManager::get is the caller's to delete.
    delete landing;
}

TEST(OAuthSignIn, RoundTripStopsTheListenerWhenTheBrowserFailsOrTheTeacherCancels)
{
    QUrl opened;
    EXPECT_EQ(failureOf(OAuthSignIn::browserRoundTrip(u"st-1"_s,
                                                      [&](const QUrl &address) {
                                                          opened = address;
                                                          throw UserError(u"no browser"_s);
                                                      })),
              u"no browser"_s);
    // Without this, an address that was never handed over could make the next check pass for
    // nothing.
    ASSERT_TRUE(opened.isValid());
    EXPECT_FALSE(accepts(opened));

    CancelToken cancel;
    QUrl waiting;
    EXPECT_EQ(failureOf(OAuthSignIn::browserRoundTrip(
                  u"st-1"_s,
                  [&](const QUrl &address) {
                      waiting = address;
                      // The zero timer fires only when control is back in the event loop, so the
                      // cancellation arrives after the lambda has returned and not from inside it.
                      QTimer::singleShot(0, &cancel, &CancelToken::cancel);
                  },
                  &cancel)),
              u"cancelled"_s);
    ASSERT_TRUE(waiting.isValid());
    EXPECT_FALSE(accepts(waiting));
}
