#include "platform/OAuthLoopback.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

std::exception_ptr invalid(const QString &french)
{
    return std::make_exception_ptr(ScenarioError::invalid(L10n::tr(french)));
}

// Keeps the request head undecoded until it is whole, so a character split across segments waits.
std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

OAuthLoopback::OAuthLoopback(QObject *parent)
    : QObject(parent)
{
}

OAuthLoopback::~OAuthLoopback() { stop(std::make_exception_ptr(CancellationError())); }

int OAuthLoopback::scaledMs(int seconds) const
{
    return int(double(seconds) * 1000.0 * m_timeScale);
}

QCoro::Task<QUrl> OAuthLoopback::start(CancelToken *token)
{
    if (token && token->isCancelled())
        throw CancellationError();
    // A stopped instance is never started again.
    if (m_started || m_callbackResult) {
        if (m_callbackResult && m_callbackResult->error)
            std::rethrow_exception(m_callbackResult->error);
        throw ScenarioError::invalid(L10n::tr(u"Impossible de préparer le retour de connexion."_s));
    }
    m_started = true;

    auto *listener = new QTcpServer(this);
    listener->setMaxPendingConnections(maxConnections);
    connect(listener, &QTcpServer::newConnection, this, [this, listener] {
        while (QTcpSocket *socket = listener->nextPendingConnection())
            receive(socket);
    });
    connect(listener, &QTcpServer::acceptError, this, [this] {
        stop(invalid(u"Le retour de connexion local n’est pas disponible. Réessayez."_s));
    });
    // Loopback only: the callback carries an authorization code.
    if (!listener->listen(QHostAddress::LocalHost, 0)) {
        delete listener;
        stop(invalid(u"Le retour de connexion local n’est pas disponible. Réessayez."_s));
        std::rethrow_exception(m_callbackResult->error);
    }
    m_listener = listener;

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this,
            [this] { stop(invalid(u"La connexion a expiré. Recommencez."_s)); });
    m_timer->start(scaledMs(overallSeconds));

    const quint16 port = listener->serverPort();
    const QUrl uri(u"http://127.0.0.1:"_s + QString::number(port) + u"/auth/callback"_s,
                   QUrl::StrictMode);
    if (port == 0 || !uri.isValid()) {
        stop(invalid(u"Impossible de préparer le retour de connexion."_s));
        std::rethrow_exception(m_callbackResult->error);
    }
    m_redirectURI = uri;
    co_return uri;
}

QCoro::Task<QUrl> OAuthLoopback::waitForCallback(CancelToken *token)
{
    if (token && token->isCancelled())
        throw CancellationError();
    if (!m_callbackResult) {
        QMetaObject::Connection onCancel;
        if (token)
            onCancel = connect(token, &CancelToken::cancelled, this,
                               [this] { stop(std::make_exception_ptr(CancellationError())); });
        co_await Suspend{&m_callback};
        disconnect(onCancel);
    }
    if (m_callbackResult->error)
        std::rethrow_exception(m_callbackResult->error);
    // A copy: QCoro moves from whatever it is given.
    QUrl url = *m_callbackResult->url;
    co_return url;
}

void OAuthLoopback::closeListener()
{
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void OAuthLoopback::stop(std::exception_ptr error)
{
    closeListener();
    const QList<QUuid> ids = m_connections.keys();
    for (const QUuid &id : ids)
        drop(id);
    if (!m_callbackResult)
        m_callbackResult = Result{std::nullopt, error};
    if (m_callback)
        std::exchange(m_callback, {}).resume();
}

void OAuthLoopback::receive(QTcpSocket *socket)
{
    if (m_connections.size() >= maxConnections) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    const QUuid id = QUuid::createUuid();
    socket->setParent(this);
    m_connections.insert(id, Connection{socket, {}, false, {}});
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { read(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] {
        // Queued so that bytes that arrived with the close are read first.
        QTimer::singleShot(0, this, [this, id] {
            auto it = m_connections.find(id);
            if (it == m_connections.end())
                return;
            if (it->replying)
                finish(id);
            else
                drop(id);
        });
    });
    QTimer::singleShot(scaledMs(connectionSeconds), this, [this, id] {
        if (m_connections.contains(id))
            finish(id);
    });
    read(id);
}

void OAuthLoopback::read(const QUuid &id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end() || it->replying)
        return;
    it->accumulated += it->socket->read(maxRequestBytes + 1 - it->accumulated.size());
    if (it->accumulated.size() > maxRequestBytes) {
        drop(id);
        return;
    }
    const std::optional<QString> text = decodeUtf8(it->accumulated);
    if (text && text->contains(u"\r\n\r\n"_s)) {
        it->replying = true;
        handle(*text, id);
        return;
    }
    if (it->socket->state() != QAbstractSocket::ConnectedState && it->socket->bytesAvailable() == 0)
        drop(id);
}

void OAuthLoopback::handle(const QString &request, const QUuid &id)
{
    const QString firstLine = request.section(u"\r\n"_s, 0, 0);
    const QStringList parts = firstLine.split(u' ', Qt::SkipEmptyParts);
    std::optional<QUrl> url;
    if (m_redirectURI && parts.size() == 3 && parts[0] == u"GET"_s &&
        parts[1].startsWith(u"/auth/callback?"_s)) {
        const QString text =
            u"http://127.0.0.1:"_s + QString::number(m_redirectURI->port()) + parts[1];
        const QUrl parsed = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
        if (parsed.isValid() && parsed.path() == u"/auth/callback"_s)
            url = parsed;
    }
    if (!url) {
        reply(L10n::tr(u"Retour non reconnu."_s), "404 Not Found", id);
        return;
    }
    if (m_callbackResult || m_callbackAccepted) {
        reply(L10n::tr(u"Ce retour a déjà été reçu. Revenez à Lumetra."_s), "409 Conflict", id);
        return;
    }
    m_callbackAccepted = true;
    closeListener();
    const QUrl delivered = *url;
    reply(L10n::tr(u"Retour reçu. Vous pouvez revenir à Lumetra pour terminer la connexion."_s),
          "200 OK", id, [this, delivered] {
              if (m_callbackResult)
                  return;
              m_callbackResult = Result{delivered, nullptr};
              if (m_callback)
                  std::exchange(m_callback, {}).resume();
          });
}

void OAuthLoopback::reply(const QString &body, const QByteArray &status, const QUuid &id,
                          std::function<void()> completion)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    const QByteArray bytes = body.toUtf8();
    QByteArray message = "HTTP/1.1 " + status + "\r\n";
    message += "Content-Type: text/plain; charset=utf-8\r\n"
               "Cache-Control: no-store\r\n"
               "Referrer-Policy: no-referrer\r\n"
               "X-Content-Type-Options: nosniff\r\n"
               "Connection: close\r\n";
    message += "Content-Length: " + QByteArray::number(bytes.size()) + "\r\n\r\n" + bytes;
    it->completion = std::move(completion);
    it->socket->write(message);
    // Closes once the bytes are handed to the system; the disconnect then runs the completion.
    it->socket->disconnectFromHost();
}

void OAuthLoopback::finish(const QUuid &id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    std::function<void()> completion = std::move(it->completion);
    drop(id);
    // A reply whose send failed or timed out still delivers the URL.
    if (completion)
        completion();
}

void OAuthLoopback::drop(const QUuid &id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    QTcpSocket *socket = it->socket;
    m_connections.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace lumetra
