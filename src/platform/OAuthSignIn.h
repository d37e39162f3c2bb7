#pragma once

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumetra {

class CancelToken;

// What every browser sign-in (authorization code with PKCE, the redirect on the loopback
// listener) shares, whichever server it signs in to: the attempt's secrets, the checks of the
// browser's callback and the one round trip through the browser. Each server keeps its own
// endpoints, parameters and messages; the checks here are the strictest either needs.
namespace OAuthSignIn {

// An attempt is dead at creation + this.
constexpr int lifetimeSeconds = 600;

// 32 bytes of the system's secure random generator as 43 base64url characters; nothing when the
// generator fails.
std::optional<QString> randomValue();
// Unpadded base64url, as PKCE and JWTs write it.
QString base64url(const QByteArray &bytes);
// The "S256" challenge of a verifier.
QString challenge(const QString &verifier);
// http://127.0.0.1:<port>/auth/callback, with no query, fragment, user or password.
bool isLoopbackRedirect(const QUrl &url);
// https with a host, and no user, password, query or fragment: the only addresses that codes and
// tokens are ever sent to.
bool isSecureAddress(const QUrl &url);

// Names sorted; every byte but ASCII letters, digits and "-._~" percent-escaped ("+" and the
// space included, so that no form decoder reads a space).
QByteArray form(const QMap<QString, QString> &fields);

// Why a callback failed the shared checks, in the order they run.
enum class CallbackFault {
    none,
    expired,    // at or after the attempt's end
    address,    // not the attempt's loopback redirect, with a user, password or fragment, or
                // without a query
    parameters, // a name given twice, or a parameter without a value
    state,      // no "state", or not the attempt's
};

// A callback after the shared checks: its parameters, decoded, each name once.
struct Callback
{
    CallbackFault fault = CallbackFault::none;
    QMap<QString, QString> parameters;

    bool has(const QString &name) const { return parameters.contains(name); }
    QString value(const QString &name) const { return parameters.value(name); }
};

Callback checkCallback(const QUrl &url, const QUrl &redirectURI, const QString &state,
                       const QDateTime &expiresAt, const QDateTime &now);

// What the browser step brings back: the listener's redirect address and the callback on it.
struct Redirect
{
    QUrl redirectURI;
    QUrl callback;
};
// The browser half of a sign-in. Starts a one-shot loopback listener that answers only a
// callback carrying `state`, hands its redirect address to `open` (which builds the authorization
// address, opens the browser and throws when it cannot), and waits for the callback. The listener
// is stopped whatever the outcome, so a callback is used at most once. Main thread.
QCoro::Task<Redirect> browserRoundTrip(QString state, std::function<void(const QUrl &)> open,
                                       QPointer<CancelToken> cancel = {});

} // namespace OAuthSignIn

} // namespace lumetra
