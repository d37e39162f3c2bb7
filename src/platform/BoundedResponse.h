#pragma once

#include "platform/HttpTransfer.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lumetra {

// The one place where response bodies are read from the network, so that no reply can exhaust
// memory. The HTTP status and content type are the caller's to judge.
namespace BoundedResponse {

struct Body
{
    QByteArray data;
    HttpHead head;
};

// A body larger than this many bytes throws ScenarioError "La réponse du serveur est trop
// volumineuse." (a declared length over the limit fails before any body byte is read).
QCoro::Task<Body> data(const HttpRequest &request, const NetworkSession &session, qint64 limit);

// A body read as text lines: LF ends a line, every CR is dropped, a last line without LF is
// delivered, bad UTF-8 becomes U+FFFD. The limit counts every byte of the whole body.
class Lines
{
public:
    Lines(std::unique_ptr<HttpTransfer> transfer, qint64 limit);

    // The next line, or nothing at the end of the body.
    QCoro::Task<std::optional<QString>> next();
    // The same line as UTF-8 bytes, not yet decoded.
    QCoro::Task<std::optional<QByteArray>> nextBytes();
    // A line already received, without waiting; nothing when more bytes must arrive first.
    std::optional<QByteArray> takeBufferedLine();
    qint64 received() const { return m_received; }

private:
    // The longest the line being read may still become.
    qsizetype lineBound() const;

    std::unique_ptr<HttpTransfer> m_transfer;
    qint64 m_limit = 0;
    qint64 m_received = 0;
    QByteArray m_pending;
    qsizetype m_pos = 0;
    QByteArray m_line;
    bool m_ended = false;
};

// Starts the request and returns once the head has arrived; the body is read with
// nextChunk() with no limit of its own. Destroying the transfer stops it.
struct ChunkedStream
{
    HttpHead response;
    std::unique_ptr<HttpTransfer> transfer;
};
QCoro::Task<ChunkedStream> openStream(const HttpRequest &request, const NetworkSession &session);

[[noreturn]] void throwTooLarge();

} // namespace BoundedResponse

} // namespace lumetra
