/*
 * Supplies the steps of a browser sign-in that do not depend on the server. Random values and
 * their SHA-256 challenge are produced first, then the round trip opens the browser once the
 * loopback listener has an address and waits for the redirect. The callback it returns has still
 * to go through checkCallback, with the same state and redirect address, before its parameters are
 * used.
 */
#include "platform/OAuthSignIn.h"

#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "platform/OAuthLoopback.h"

#include <QByteArrayList>
#include <QCryptographicHash>

#include <cerrno>
#include <exception>
#include <sys/random.h>

using namespace Qt::StringLiterals;

namespace lumetra::OAuthSignIn {

std::optional<QString> randomValue()
{
    QByteArray bytes(32, '\0');
    qsizetype filled = 0;
    // getrandom may deliver fewer bytes than asked, so each pass continues at `filled`.
    while (filled < bytes.size()) {
        // The kernel's generator, which blocks only until it has been seeded at boot.
        const ssize_t got = getrandom(bytes.data() + filled, size_t(bytes.size() - filled), 0);
        // A signal interrupted the call before it delivered anything; try again.
        if (got < 0 && errno == EINTR)
            continue;
        // Giving up here keeps a partly filled buffer, whose tail is still zeros, from being used
        // as a secret.
        if (got <= 0)
            return std::nullopt;
        filled += got;
    }
    return base64url(bytes);
}

QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString challenge(const QString &verifier)
{
    // Hashes the verifier's text, not the bytes that text encodes.
    return base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

bool isLoopbackRedirect(const QUrl &url)
{
    // QUrl::port() is -1 when the address names no port, so an explicit port is required.
    return url.isValid() && url.scheme() == u"http"_s && url.host() == u"127.0.0.1"_s &&
           url.port() >= 1 && url.port() <= 65535 && url.path() == u"/auth/callback"_s &&
           !url.hasQuery() && !url.hasFragment() && url.userName().isEmpty() &&
           url.password().isEmpty();
}

bool isSecureAddress(const QUrl &url)
{
    return url.isValid() && url.scheme() == u"https"_s && !url.host().isEmpty() &&
           url.userName().isEmpty() && url.password().isEmpty() && !url.hasQuery() &&
           !url.hasFragment();
}

QByteArray form(const QMap<QString, QString> &fields)
{
    QByteArrayList pairs;
    // Escaping comes before joining, so separators inside values survive: {a: "1 2", b: "x&y"}
    // gives "a=1%202&b=x%26y".
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        pairs.append(QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value()));
    return pairs.join('&');
}

Callback checkCallback(const QUrl &url, const QUrl &redirectURI, const QString &state,
                       const QDateTime &expiresAt, const QDateTime &now)
{
    Callback result;
    // Clears what was parsed so far, so a faulted callback carries no parameters.
    const auto failed = [&result](CallbackFault fault) {
        result.fault = fault;
        result.parameters.clear();
        return result;
    };
    if (!(now < expiresAt))
        return failed(CallbackFault::expired);
    // The host is compared with the loopback address itself, not only with the redirect's, so a
    // redirect address that is not the loopback one can never let a callback through.
    if (!isLoopbackRedirect(redirectURI) || !url.isValid() ||
        url.scheme() != redirectURI.scheme() || url.host() != u"127.0.0.1"_s ||
        url.port() != redirectURI.port() || url.path() != redirectURI.path() ||
        !url.userName().isEmpty() || !url.password().isEmpty() || url.hasFragment() ||
        !url.hasQuery())
        return failed(CallbackFault::address);
    // Split by hand: "name" (no value) must stay apart from "name=" (an empty value).
    for (const QString &piece : url.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
        // Only the first "=" separates: "code=a=b" gives the value "a=b".
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0)
            return failed(CallbackFault::parameters);
        const QString name = QUrl::fromPercentEncoding(piece.left(equals).toUtf8());
        // Names are compared decoded, so escaping a repeated name differently does not hide it.
        if (result.parameters.contains(name))
            return failed(CallbackFault::parameters);
        result.parameters.insert(name, QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8()));
    }
    // Presence is tested separately because value() returns an empty string for a missing name.
    if (!result.has(u"state"_s) || result.value(u"state"_s) != state)
        return failed(CallbackFault::state);
    return result;
}

QCoro::Task<Redirect> browserRoundTrip(QString state, std::function<void(const QUrl &)> open,
                                       QPointer<CancelToken> cancel)
{
    OAuthLoopback loopback;
    Redirect redirect;
    std::exception_ptr failure;
    try {
        // The QPointer is read anew for each wait, so a token destroyed in between is passed as
        // null.
        redirect.redirectURI = co_await loopback.start(state, cancel);
        open(redirect.redirectURI);
        redirect.callback = co_await loopback.waitForCallback(cancel);
    } catch (...) {
        // Held back so that the listener is stopped before the failure reaches the caller.
        failure = std::current_exception();
    }
    // Runs on success too; the callback already delivered is unaffected.
    loopback.stop(std::make_exception_ptr(CancellationError()));
    if (failure)
        std::rethrow_exception(failure);
    co_return redirect;
}

} // namespace lumetra::OAuthSignIn
