#pragma once

#include "platform/DeadlineTimer.h"
#include "platform/NetworkSession.h"
#include "platform/TransportError.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <optional>

class QNetworkReply;

namespace lumetra {

// The response head as the client sees it.
struct HttpHead
{
    int status = 0;
    QByteArray contentType;
    // -1 when the server declared none.
    qint64 expectedContentLength = -1;
    QByteArray location;
};

// One HTTP request to send: Qt request, method, body and its two time-outs.
struct HttpRequest
{
    QNetworkRequest request;
    QByteArray method = "GET";
    QByteArray body;
    // Longest wait for the next piece of data.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    // Longest whole exchange.
    std::chrono::milliseconds totalTimeout{std::chrono::seconds(240)};

    QByteArray header(const QByteArray &name) const { return request.rawHeader(name); }
};

// One running request whose body arrives as chunks. The idle and total time-outs are ours,
// since Qt's own ends with the same error as a cancel. Destroying it stops the request.
class HttpTransfer : public QObject
{
    Q_OBJECT
public:
    HttpTransfer(const HttpRequest &request, const NetworkSession &session);
    ~HttpTransfer() override;

    // Waits for the response head. Throws TransportError (CannotConnect when the connection
    // closes before any head), CancellationError, or ScenarioError "Réponse réseau invalide."
    // when the transfer ends cleanly without one.
    QCoro::Task<HttpHead> head();
    // The next body chunk, or nothing at the end of the body.
    QCoro::Task<std::optional<QByteArray>> nextChunk();
    // Idempotent; a waiting call throws CancellationError.
    void cancel();

private:
    struct Wake
    {
        HttpTransfer *transfer;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { transfer->m_waiter = handle; }
        void await_resume() const noexcept {}
    };

    void wake();
    void touch();
    void throwIfFailed();
    bool hasHead() const;

    QPointer<QNetworkReply> m_reply;
    QPointer<CancelToken> m_token;
    // Restarted by every chunk.
    DeadlineTimer m_idle;
    QTimer m_total;
    std::coroutine_handle<> m_waiter;
    bool m_wakePosted = false;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_timedOut = false;
    // The declared body length, checked against what was read once the reply ends.
    qint64 m_expectedLength = -1;
    qint64 m_delivered = 0;
};

} // namespace lumetra
