#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace lumetra {

class CancelToken;

// One-shot HTTP/1.1 server on 127.0.0.1 that receives the browser redirect ending an OAuth
// authorization-code sign-in. One instance per sign-in, never reused. Main-thread object.
class OAuthLoopback : public QObject
{
    Q_OBJECT
public:
    // A local process can open connections and send nothing: at the limit, a new connection
    // takes the place of the oldest one still waiting for its head, and a head must be whole
    // within a few seconds, so the browser's callback always finds a place.
    static constexpr int maxConnections = 8;
    static constexpr qsizetype maxRequestBytes = 16384;
    static constexpr int headSeconds = 3;
    static constexpr int connectionSeconds = 10;
    static constexpr int overallSeconds = 600;

    // What one connection's bytes so far call for.
    struct Request
    {
        enum class Kind {
            Incomplete, // no blank line yet: keep reading
            TooLarge,   // closed without a reply
            NotUtf8,    // 400 at once
            NotFound,   // 404
            WrongState, // 400; the sign-in keeps waiting for the genuine callback
            Callback,   // the callback of this sign-in, in `url`
        };
        Kind kind = Kind::Incomplete;
        QUrl url;
    };
    // Judges the bytes received on one connection, for a listener on `port` whose callback must
    // carry exactly one "state" parameter equal to `state`. A pure function of its arguments.
    static Request judge(QByteArrayView received, quint16 port, const QString &state);

    explicit OAuthLoopback(QObject *parent = nullptr);
    ~OAuthLoopback() override;

    // Returns "http://127.0.0.1:<port>/auth/callback" once the listener is ready. Only a callback
    // whose "state" is `state` is accepted: a local process or page that reaches the port first
    // gets an error page and cannot end the sign-in.
    QCoro::Task<QUrl> start(QString state, CancelToken *token = nullptr);
    // Returns the callback URL exactly as the browser sent its target. One waiter at a time.
    QCoro::Task<QUrl> waitForCallback(CancelToken *token = nullptr);
    // May be called at any time, any number of times; a delivered URL stays delivered.
    void stop(std::exception_ptr error);

    std::optional<QUrl> redirectURI() const { return m_redirectURI; }
    // Shortens every deadline so that tests of the 600 s, 10 s and 3 s limits run in milliseconds.
    void setTimeScale(double scale) { m_timeScale = scale; }

private:
    struct Connection
    {
        QTcpSocket *socket = nullptr;
        // Order of arrival, to find the oldest waiting connection.
        quint64 arrival = 0;
        QByteArray accumulated;
        bool replying = false;
        std::function<void()> completion;
    };
    struct Result
    {
        std::optional<QUrl> url;
        std::exception_ptr error;
    };
    struct Suspend
    {
        std::coroutine_handle<> *slot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { *slot = handle; }
        void await_resume() const noexcept {}
    };

    void receive(QTcpSocket *socket);
    void read(const QUuid &id);
    void handle(const Request &request, const QUuid &id);
    void reply(const QString &body, const QByteArray &status, const QUuid &id,
               std::function<void()> completion = {});
    void finish(const QUuid &id);
    void drop(const QUuid &id);
    void closeListener();
    int scaledMs(int seconds) const;

    QPointer<QTcpServer> m_listener;
    std::coroutine_handle<> m_callback;
    std::optional<Result> m_callbackResult;
    bool m_callbackAccepted = false;
    bool m_started = false;
    std::optional<QUrl> m_redirectURI;
    QString m_state;
    QPointer<QTimer> m_timer;
    QHash<QUuid, Connection> m_connections;
    quint64 m_arrivals = 0;
    double m_timeScale = 1.0;
};

} // namespace lumetra
