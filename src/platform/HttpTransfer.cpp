#include "platform/HttpTransfer.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"
#include "platform/HeapRelease.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>

#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Cookies of model services are never sent back or kept.
class NoCookies : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
};

constexpr qint64 kReadBuffer = 1 << 20;
// A transfer that brought more than this gives the freed heap back to the system.
constexpr qint64 kReleaseAfter = 8 << 20;

bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    // Qt reports an HTTP 400 answer as ProtocolInvalidOperationError; it is a status all the same.
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
           error == QNetworkReply::ProtocolInvalidOperationError;
}

TransportError transportFailure(QNetworkReply::NetworkError error, const QString &text)
{
    using E = QNetworkReply::NetworkError;
    switch (error) {
    case E::ConnectionRefusedError:
    case E::HostNotFoundError:
    case E::RemoteHostClosedError:
        return TransportError(TransportError::Code::CannotConnect, text);
    case E::TimeoutError:
        return TransportError(TransportError::Code::TimedOut, text);
    case E::NetworkSessionFailedError:
    case E::TemporaryNetworkFailureError:
    case E::BackgroundRequestNotAllowedError:
        return TransportError(TransportError::Code::NotConnected, text);
    default:
        return TransportError(TransportError::Code::Other, text);
    }
}

} // namespace

QNetworkAccessManager *makeNetworkAccess(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setCookieJar(new NoCookies(manager));
    manager->setTransferTimeout(0);
    return manager;
}

HttpTransfer::HttpTransfer(const HttpRequest &request, const NetworkSession &session)
    : m_token(session.cancel)
{
    m_total.setSingleShot(true);
    m_idle.setInterval(session.scaled(request.idleTimeout));
    m_total.setInterval(session.scaled(request.totalTimeout));
    const auto timedOut = [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
        wake();
    };
    connect(&m_idle, &DeadlineTimer::timeout, this, timedOut);
    connect(&m_total, &QTimer::timeout, this, timedOut);
    if (m_token) {
        connect(m_token, &CancelToken::cancelled, this, &HttpTransfer::cancel);
        if (m_token->isCancelled()) {
            m_cancelled = true;
            return;
        }
    }

    QNetworkRequest qrequest = request.request;
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::ManualRedirectPolicy);
    qrequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                          QNetworkRequest::AlwaysNetwork);
    qrequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    qrequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    qrequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    qrequest.setTransferTimeout(0);
    QNetworkAccessManager *manager = session.manager;
    if (request.body.isEmpty() && request.method == "GET")
        m_reply = manager->get(qrequest);
    else
        m_reply = manager->sendCustomRequest(qrequest, request.method, request.body);
    // Bounded buffering: a slow reader holds the sender back instead of storing the body. Qt
    // hands the size to its network thread by a signal, which a request with a body misses when
    // the size is set at once: such a request is posted from the event loop, and until then
    // nothing listens. Without the size that thread reads as fast as the sender writes, so it is
    // given again from the event loop, after the posting.
    m_reply->setReadBufferSize(kReadBuffer);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_reply)
                m_reply->setReadBufferSize(kReadBuffer);
        },
        Qt::QueuedConnection);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpTransfer::touch);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpTransfer::touch);
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this] { m_idle.restart(); });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        m_finished = true;
        m_idle.stop();
        m_total.stop();
        wake();
    });
    // The session's network access went, and its replies with it, without a finished signal:
    // the waiting caller is cancelled now rather than kept until a time-out or the exit.
    connect(m_reply, &QObject::destroyed, this, [this] {
        if (!m_finished)
            cancel();
    });
    m_idle.restart();
    m_total.start();
}

HttpTransfer::~HttpTransfer()
{
    if (m_reply) {
        m_reply->disconnect(this);
        if (!m_reply->isFinished())
            m_reply->abort();
        // Once the reply and its buffers are gone, and what its readers held with them.
        if (m_delivered > kReleaseAfter)
            connect(m_reply, &QObject::destroyed, &releaseFreeHeap);
        m_reply->deleteLater();
    }
}

void HttpTransfer::touch()
{
    if (!m_finished)
        m_idle.restart();
    wake();
}

void HttpTransfer::wake()
{
    if (!m_waiter || m_wakePosted)
        return;
    // Resumed from the event loop, never from inside a reply's signal.
    m_wakePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_wakePosted = false;
            if (auto handle = std::exchange(m_waiter, {}))
                handle.resume();
        },
        Qt::QueuedConnection);
}

void HttpTransfer::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_idle.stop();
    m_total.stop();
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
    wake();
}

bool HttpTransfer::hasHead() const
{
    return m_reply && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

void HttpTransfer::throwIfFailed()
{
    if (m_cancelled || (m_token && m_token->isCancelled()))
        throw CancellationError();
    if (m_timedOut)
        throw TransportError(TransportError::Code::TimedOut, L10n::tr(u"Délai dépassé."_s));
    if (!m_finished || !m_reply)
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::NoError || (hasHead() && isStatusError(error)))
        return;
    // A service that closes before answering could not be reached, whatever it sent first.
    if (!hasHead() && error == QNetworkReply::RemoteHostClosedError)
        throw TransportError(TransportError::Code::CannotConnect,
                             L10n::tr(u"La connexion a été fermée avant toute réponse."_s));
    // Qt's own words name OpenSSL's reason in English; the teacher needs to know only that the
    // server's identity could not be checked.
    if (error == QNetworkReply::SslHandshakeFailedError)
        throw TransportError(
            TransportError::Code::Other,
            L10n::tr(u"Le certificat de sécurité du site n’a pas pu être vérifié : "
                     u"la connexion a été refusée."_s));
    throw transportFailure(error, m_reply->errorString());
}

QCoro::Task<HttpHead> HttpTransfer::head()
{
    while (true) {
        throwIfFailed();
        if (hasHead())
            break;
        if (m_finished)
            throw ScenarioError::invalid(L10n::tr(u"Réponse réseau invalide."_s));
        co_await Wake{this};
    }
    HttpHead head;
    head.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    head.contentType = m_reply->rawHeader("Content-Type");
    head.location = m_reply->rawHeader("Location");
    if (m_reply->hasRawHeader("Content-Length")) {
        bool ok = false;
        const qint64 length = m_reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        head.expectedContentLength = ok ? length : -1;
    }
    m_expectedLength = head.expectedContentLength;
    co_return head;
}

QCoro::Task<std::optional<QByteArray>> HttpTransfer::nextChunk()
{
    while (true) {
        if (m_cancelled || (m_token && m_token->isCancelled()))
            throw CancellationError();
        if (m_reply && m_reply->bytesAvailable() > 0) {
            QByteArray chunk = m_reply->readAll();
            m_delivered += chunk.size();
            co_return chunk;
        }
        throwIfFailed();
        // A connection closed before the declared length is a broken transfer, however the
        // network layer reported its end: a partial body is never a success.
        if (m_finished && m_expectedLength >= 0 && m_delivered != m_expectedLength && m_reply &&
            !m_reply->hasRawHeader("Content-Encoding") &&
            m_reply->operation() != QNetworkAccessManager::HeadOperation &&
            m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 204 &&
            m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 304)
            throw TransportError(TransportError::Code::CannotConnect,
                                 L10n::tr(u"La connexion a été interrompue."_s));
        if (m_finished || !m_reply)
            co_return std::nullopt;
        co_await Wake{this};
    }
}

} // namespace lumetra
