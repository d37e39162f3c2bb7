/*
 * Plays scripted replies to HTTP clients from the test's own event loop. Bytes arriving on a
 * connection gather in a buffer until parseRequest finds a complete request, which is recorded
 * before the next queued script starts in run. Everything is driven by signals and timers, so a
 * test has to keep its event loop turning for the server to answer. The static builders only
 * produce steps or bytes and touch no server state.
 */
#include "support/FakeHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace lumetra::test {

// The first match wins when a header is repeated. A header present with an empty value looks the
// same as a missing one, which hasHeader tells apart.
QByteArray FakeHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FakeHttpServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
{
    // Port 0 lets the system pick a free port, so servers can run side by side; url() reads the
    // chosen one back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
}

QUrl FakeHttpServer::url(const QString &path) const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(port()) + path);
}

void FakeHttpServer::enqueue(Script script) { m_scripts.push_back(std::move(script)); }

FakeHttpServer::Script FakeHttpServer::response(int status, const QByteArray &body, Headers headers,
                                                bool declareLength)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    bool hasLength = false;
    for (const auto &[key, value] : headers) {
        // Either header already tells the client where the body ends, so no length is added beside
        // it.
        hasLength = hasLength || key.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
                    key.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0;
        bytes += key + ": " + value + "\r\n";
    }
    if (!hasLength && declareLength)
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n" + body;
    return {Step{Step::Write, bytes, 0}, Step{Step::Close, {}, 0}};
}

FakeHttpServer::Script FakeHttpServer::inPieces(const Script &script, int size, int pauseMs)
{
    Script out;
    for (const Step &step : script) {
        if (step.kind != Step::Write) {
            out.append(step);
            continue;
        }
        // Five bytes with a size of 2 give writes of 2, 2 and 1 bytes, each followed by a pause,
        // the last included. The size must be above zero for the loop to advance.
        for (qsizetype at = 0; at < step.bytes.size(); at += size) {
            out.append(Step{Step::Write, step.bytes.mid(at, size), 0});
            out.append(Step{Step::Wait, {}, pauseMs});
        }
    }
    return out;
}

QByteArray FakeHttpServer::chunked(const QList<QByteArray> &pieces)
{
    QByteArray out;
    // Sizes are hexadecimal: a 16-byte piece is announced as 10. An empty piece would read as the
    // final chunk and end the body early.
    for (const QByteArray &piece : pieces)
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    return out + "0\r\n\r\n";
}

namespace {

// Complete request in `buffer`: head and a body of Content-Length bytes.
bool parseRequest(const QByteArray &buffer, FakeHttpServer::Request &request)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Splitting on the line feed leaves a carriage return on the lines, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request = {};
    request.method = first.value(0);
    request.target = first.value(1);
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({key, value});
        if (key.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // The 4 is the blank-line separator: with the head ending at 14 and a length of 5, 23 bytes
    // are needed. Until then the request is only partly filled and must not be used.
    if (buffer.size() < end + 4 + length)
        return false;
    request.body = buffer.mid(end + 4, length);
    request.raw = buffer.left(end + 4 + length);
    return true;
}

} // namespace

void FakeHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        // Shared by the successive readyRead calls of this connection, since a request may arrive
        // over several of them.
        auto buffer = std::make_shared<QByteArray>();
        auto started = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, started] {
            *buffer += socket->readAll();
            Request request;
            // One request is answered per connection; bytes that come after it start no second
            // script.
            if (*started || !parseRequest(*buffer, request))
                return;
            *started = true;
            m_requests.append(request);
            Script script;
            if (m_scripts.empty()) {
                script = {close()};
            } else {
                script = std::move(m_scripts.front());
                m_scripts.pop_front();
            }
            run(socket, std::move(script), 0);
        });
    }
}

void FakeHttpServer::run(QTcpSocket *socket, Script script, qsizetype index)
{
    // The socket deletes itself on disconnection, possibly during a pause, so it is checked before
    // each step.
    QPointer<QTcpSocket> guard(socket);
    for (; index < script.size(); ++index) {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        const Step &step = script[index];
        switch (step.kind) {
        case Step::Write:
            guard->write(step.bytes);
            guard->flush();
            break;
        case Step::Wait:
            // The rest of the script resumes from the timer at the following step; the lambda
            // keeps its own copy because this call returns at once.
            QTimer::singleShot(step.ms, this, [this, guard, script, index] {
                if (guard)
                    run(guard, script, index + 1);
            });
            return;
        case Step::Close:
            // Pending bytes are still sent before the connection closes, and later steps are
            // dropped.
            guard->disconnectFromHost();
            return;
        case Step::Reset: {
            // A zero linger turns the close into a reset.
            const linger hard{1, 0};
            ::setsockopt(int(guard->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            guard->abort();
            return;
        }
        }
    }
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Processing events is also what lets this server read the requests being waited for.
    while (m_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return m_requests.size() >= count;
}

QUrl refusedAddress(const QString &path)
{
    // Port 1 (tcpmux) is reserved and never served on a test machine.
    return QUrl(u"http://127.0.0.1:1"_s + path);
}

} // namespace lumetra::test
