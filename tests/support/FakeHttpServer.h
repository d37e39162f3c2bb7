#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <deque>

namespace lumetra::test {

// An HTTP/1.1 server on the loopback interface that answers each connection with a script of
// raw bytes, pauses, closes and resets, so that clients meet every framing a network can give.
class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QByteArray target;
        Headers headers;
        QByteArray body;
        QByteArray raw;
        // Case-insensitive; empty when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    struct Step
    {
        enum Kind { Write, Wait, Close, Reset } kind = Write;
        QByteArray bytes;
        int ms = 0;
    };
    using Script = QList<Step>;
    static Step write(const QByteArray &bytes) { return Step{Step::Write, bytes, 0}; }
    static Step wait(int ms) { return Step{Step::Wait, {}, ms}; }
    static Step close() { return Step{Step::Close, {}, 0}; }
    static Step reset() { return Step{Step::Reset, {}, 0}; }

    explicit FakeHttpServer(QObject *parent = nullptr);

    QUrl url(const QString &path = {}) const;
    quint16 port() const { return m_server.serverPort(); }

    // Scripts answer requests in order; a request with none left is closed unanswered (Qt retries
    // a request once when the connection closes before any head).
    void enqueue(Script script);
    // Status line, headers (Content-Length added unless given or `declareLength` is false,
    // "Connection: close" always) and body, written at once and closed.
    static Script response(int status, const QByteArray &body, Headers headers = {},
                           bool declareLength = true);
    // The same bytes written in pieces of `size` bytes with a pause between them, so that the
    // client reads them separately.
    static Script inPieces(const Script &script, int size, int pauseMs = 2);
    // A chunked transfer-encoded body of the given pieces.
    static QByteArray chunked(const QList<QByteArray> &pieces);

    const QList<Request> &requests() const { return m_requests; }
    int connections() const { return m_connections; }
    // Waits in the event loop until `count` requests were read or the time ran out.
    bool waitForRequests(int count, int timeoutMs = 5000);

private:
    struct Connection;
    void accept();
    void run(QTcpSocket *socket, Script script, qsizetype index);

    QTcpServer m_server;
    std::deque<Script> m_scripts;
    QList<Request> m_requests;
    int m_connections = 0;
};

// An address on the loopback interface where nothing listens (no socket is opened).
QUrl refusedAddress(const QString &path = {});

} // namespace lumetra::test
