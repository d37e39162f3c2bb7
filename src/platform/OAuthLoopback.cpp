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

// Packs the error as a pointer, so that a timer or socket handler can store it for a coroutine to
// rethrow instead of throwing into the event loop.
std::exception_ptr invalid(const QString &french)
{
    return std::make_exception_ptr(ScenarioError::invalid(L10n::tr(french)));
}

// The value of the query's only "state" parameter; nothing when it is absent or repeated.
std::optional<QString> onlyState(const QString &query)
{
    // "code=a&state=x" gives "x", "state=x&state=y" gives nothing, and a bare "state" gives an
    // empty string.
    std::optional<QString> found;
    for (const QString &piece : query.split(u'&')) {
        // The name is decoded before it is compared, so "st%61te" counts as a state too and cannot
        // slip past the test for repeats.
        const qsizetype equals = piece.indexOf(u'=');
        if (QUrl::fromPercentEncoding(piece.left(equals < 0 ? piece.size() : equals).toUtf8()) !=
            u"state"_s)
            continue;
        if (found)
            return std::nullopt;
        found = equals < 0 ? QString() : QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8());
    }
    return found;
}

} // namespace

// Touches no connection, so read() can run it again on the growing buffer after each arrival. Size
// and encoding are judged before completeness: a head that is too long or undecodable is refused
// without waiting for its end.
OAuthLoopback::Request OAuthLoopback::judge(QByteArrayView received, quint16 port,
                                            const QString &state)
{
    using Kind = Request::Kind;
    if (received.size() > maxRequestBytes)
        return {Kind::TooLarge, {}};
    // A character split across segments is held by the decoder, never an error: only bytes that
    // can never become UTF-8 are refused before the head is whole.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(received);
    if (decoder.hasError())
        return {Kind::NotUtf8, {}};
    if (!text.contains(u"\r\n\r\n"_s))
        return {Kind::Incomplete, {}};
    const QString firstLine = text.section(u"\r\n"_s, 0, 0);
    // "GET /auth/callback?code=a&state=x HTTP/1.1" gives three parts; the last is counted but not
    // examined.
    const QStringList parts = firstLine.split(u' ', Qt::SkipEmptyParts);
    // Spaces between the parts are forgiven, not before the method: a request line starts with it.
    if (parts.size() != 3 || !firstLine.startsWith(u"GET "_s) ||
        !parts[1].startsWith(u"/auth/callback?"_s))
        return {Kind::NotFound, {}};
    // The request line holds only path and query, so the loopback origin is put in front to form
    // an absolute URL like the redirect URI.
    const QString target = u"http://127.0.0.1:"_s + QString::number(port) + parts[1];
    const QUrl url = QUrl::fromEncoded(target.toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.path() != u"/auth/callback"_s)
        return {Kind::NotFound, {}};
    // The query stays encoded so that a %26 inside a value is not taken for a separator. An absent
    // or repeated state is an empty optional, which differs from every string; the isEmpty() test
    // is needed besides, or "state=" would match when no state is expected.
    if (state.isEmpty() || onlyState(url.query(QUrl::FullyEncoded)) != state)
        return {Kind::WrongState, {}};
    return {Kind::Callback, url};
}

OAuthLoopback::OAuthLoopback(QObject *parent)
    : QObject(parent)
{
}

// A coroutine still suspended in waitForCallback() is resumed here, while the members it reads
// still exist, and throws CancellationError.
OAuthLoopback::~OAuthLoopback() { stop(std::make_exception_ptr(CancellationError())); }

int OAuthLoopback::scaledMs(int seconds) const
{
    return int(double(seconds) * 1000.0 * m_timeScale);
}

// The token is looked at only on entry; a cancel that comes later takes effect through
// waitForCallback().
QCoro::Task<QUrl> OAuthLoopback::start(QString state, CancelToken *token)
{
    if (token && token->isCancelled())
        throw CancellationError();
    // A stopped instance is never started again.
    if (m_started || m_callbackResult) {
        // A stopped instance repeats the reason it stopped; one still running, or one that has its
        // URL, gives the general message.
        if (m_callbackResult && m_callbackResult->error)
            std::rethrow_exception(m_callbackResult->error);
        throw ScenarioError::invalid(L10n::tr(u"Impossible de préparer le retour de connexion."_s));
    }
    m_started = true;
    m_state = std::move(state);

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
        // m_listener is not set yet, so stop() would not release this server.
        delete listener;
        stop(invalid(u"Le retour de connexion local n’est pas disponible. Réessayez."_s));
        std::rethrow_exception(m_callbackResult->error);
    }
    m_listener = listener;

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this,
            [this] { stop(invalid(u"La connexion a expiré. Recommencez."_s)); });
    // The time runs from here and not from waitForCallback(), so a delay between the two calls
    // counts against it.
    m_timer->start(scaledMs(overallSeconds));

    // Listening on port 0 lets the system choose a free port, whose number is known only now.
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
    // The result may have come before anyone waited; it is then returned without suspending.
    if (!m_callbackResult) {
        QMetaObject::Connection onCancel;
        if (token)
            onCancel = connect(token, &CancelToken::cancelled, this,
                               [this] { stop(std::make_exception_ptr(CancellationError())); });
        co_await Suspend{&m_callback};
        // Without this, a token that outlives the wait could still stop this object.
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
    // deleteLater() is used because this can run inside a signal of the very object it releases,
    // such as the timeout that calls stop(). The cleared pointers make a second call harmless.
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
    // The keys are copied because drop() erases entries while the loop runs.
    const QList<QUuid> ids = m_connections.keys();
    for (const QUuid &id : ids)
        drop(id);
    // The first result stands: stopping after a delivered URL does not replace it.
    if (!m_callbackResult)
        m_callbackResult = Result{std::nullopt, error};
    // The handle is cleared before it is resumed, so a nested stop() from the resumed code cannot
    // resume it twice.
    if (m_callback)
        std::exchange(m_callback, {}).resume();
}

void OAuthLoopback::receive(QTcpSocket *socket)
{
    // When full, the longest-waiting connection without a reply makes room, so idle ones cannot
    // shut out the browser. With arrivals 3 (replying), 5 and 8, number 5 is dropped.
    if (m_connections.size() >= maxConnections) {
        std::optional<QUuid> oldest;
        quint64 arrival = 0;
        for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
            if (!it->replying && (!oldest || it->arrival < arrival)) {
                oldest = it.key();
                arrival = it->arrival;
            }
        }
        // Every place is taken by a reply being sent: those end on their own.
        if (!oldest) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        drop(*oldest);
    }
    // The handlers below capture this id and look it up again, since the entry may be gone by the
    // time they run.
    const QUuid id = QUuid::createUuid();
    // The server owns its pending sockets; without a new parent, closing the listener would
    // destroy the socket on which the reply is being sent.
    socket->setParent(this);
    m_connections.insert(id, Connection{socket, ++m_arrivals, {}, false, {}});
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
    // Limits only the wait for a request; once a reply has begun, the longer-lived check below
    // takes over through finish().
    QTimer::singleShot(scaledMs(headSeconds), this, [this, id] {
        auto it = m_connections.find(id);
        if (it != m_connections.end() && !it->replying)
            drop(id);
    });
    QTimer::singleShot(scaledMs(connectionSeconds), this, [this, id] {
        if (m_connections.contains(id))
            finish(id);
    });
    // Bytes may have arrived before readyRead was connected, and no signal would announce those.
    read(id);
}

void OAuthLoopback::read(const QUuid &id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end() || it->replying)
        return;
    // Reads at most one byte past the limit, enough for judge() to see the excess: with a limit of
    // 100 and 10 bytes held, up to 91 more are taken.
    it->accumulated += it->socket->read(maxRequestBytes + 1 - it->accumulated.size());
    const Request request =
        judge(it->accumulated, m_redirectURI ? quint16(m_redirectURI->port()) : 0, m_state);
    switch (request.kind) {
    case Request::Kind::TooLarge:
        drop(id);
        return;
    case Request::Kind::Incomplete:
        // An unfinished head is worth keeping only while more bytes can still come.
        if (it->socket->state() != QAbstractSocket::ConnectedState &&
            it->socket->bytesAvailable() == 0)
            drop(id);
        return;
    default:
        // Set before answering, so that later bytes, the head timer and the eviction in receive()
        // leave this connection alone.
        it->replying = true;
        handle(request, id);
    }
}

void OAuthLoopback::handle(const Request &request, const QUuid &id)
{
    // The refusals answer one connection and leave the listener open, so a stray request does not
    // end the sign-in.
    switch (request.kind) {
    case Request::Kind::NotUtf8:
        reply(L10n::tr(u"Retour illisible."_s), "400 Bad Request", id);
        return;
    case Request::Kind::WrongState:
        reply(
            L10n::tr(u"Ce retour ne correspond pas à la connexion en cours. Revenez à Lumetra."_s),
            "400 Bad Request", id);
        return;
    case Request::Kind::Callback:
        break;
    default:
        reply(L10n::tr(u"Retour non reconnu."_s), "404 Not Found", id);
        return;
    }
    // m_callbackAccepted covers the time between accepting a callback and storing its result, when
    // a second one must already be refused.
    if (!m_redirectURI || m_callbackResult || m_callbackAccepted) {
        reply(L10n::tr(u"Ce retour a déjà été reçu. Revenez à Lumetra."_s), "409 Conflict", id);
        return;
    }
    m_callbackAccepted = true;
    // Also stops the overall timer, so the sign-in cannot expire while the reply is being sent.
    closeListener();
    const QUrl delivered = request.url;
    // The URL is published only when this connection ends. Resuming the waiter sooner could let
    // its owner destroy this object and abort the reply before the browser has it.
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
    // The length counts UTF-8 bytes and not characters: "reçu" has 4 characters but 5 bytes.
    message += "Content-Length: " + QByteArray::number(bytes.size()) + "\r\n\r\n" + bytes;
    // Stored before the socket is told to close, because finish() looks for it in the entry.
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
    // Moved out first, since drop() erases the entry and would discard the completion without
    // running it.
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
    // Detached before abort(), which can itself emit disconnected. The socket is deleted later
    // because this may be running inside one of its signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace lumetra
