/*
 * Reads response bodies under a byte limit, either whole through data() or line by line through
 * Lines. Both pull chunks from an HttpTransfer and test the limit before they store more, so an
 * undeclared or false length cannot get past it. Lines keeps the current chunk in m_pending and
 * the unfinished line in m_line, which carries over from one chunk to the next.
 */
#include "platform/BoundedResponse.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace lumetra::BoundedResponse {

void throwTooLarge()
{
    throw ScenarioError::invalid(L10n::tr(u"La réponse du serveur est trop volumineuse."_s));
}

QCoro::Task<Body> data(const HttpRequest &request, const NetworkSession &session, qint64 limit)
{
    HttpTransfer transfer(request, session);
    Body body;
    body.head = co_await transfer.head();
    // An undeclared length is -1, which passes this test and skips the reservation; the running
    // count in the loop then does the work alone.
    if (body.head.expectedContentLength > limit)
        throwTooLarge();
    if (body.head.expectedContentLength > 0)
        body.data.reserve(body.head.expectedContentLength);
    while (std::optional<QByteArray> chunk = co_await transfer.nextChunk()) {
        if (qint64(body.data.size()) + chunk->size() > limit)
            throwTooLarge();
        body.data.append(*chunk);
    }
    co_return body;
}

Lines::Lines(std::unique_ptr<HttpTransfer> transfer, qint64 limit)
    : m_transfer(std::move(transfer))
    , m_limit(limit)
{
}

namespace {

// Past this size a line that may grow to the limit gets room for all of it at once: pages not
// written are never taken, and no reallocation ever holds it twice.
constexpr qsizetype kReserveFrom = 1 << 20;

void appendWithoutCR(QByteArray &line, const char *from, qsizetype count, qsizetype bound)
{
    // The size counts any CR still to be dropped, so the room may be taken slightly early but
    // never too late.
    if (line.size() + count > kReserveFrom && line.capacity() < bound)
        line.reserve(bound);
    const char *end = from + count;
    // Copies the runs between CRs: "ab\rc\r" appends "ab", then "c".
    while (from < end) {
        const char *cr = static_cast<const char *>(std::memchr(from, '\r', size_t(end - from)));
        const char *stop = cr ? cr : end;
        line.append(from, stop - from);
        from = cr ? cr + 1 : end;
    }
}

} // namespace

qsizetype Lines::lineBound() const
{
    // With a limit of 100, 30 bytes received and 12 of them in the open line, the line can reach
    // 12 + 70 = 82 bytes.
    return m_line.size() + qsizetype(std::max<qint64>(0, m_limit - m_received));
}

std::optional<QByteArray> Lines::takeBufferedLine()
{
    while (m_pos < m_pending.size()) {
        // Reached only while unread bytes remain, so a body of exactly the limit passes and one
        // byte more throws.
        if (m_received >= m_limit)
            throwTooLarge();
        const qsizetype window =
            qsizetype(std::min<qint64>(m_pending.size() - m_pos, m_limit - m_received));
        const qsizetype end = m_pos + window;
        const char *start = m_pending.constData() + m_pos;
        const char *lf = static_cast<const char *>(std::memchr(start, '\n', size_t(window)));
        if (lf) {
            const qsizetype length = lf - start;
            appendWithoutCR(m_line, start, length, lineBound());
            // The LF is counted though it is not delivered.
            m_received += length + 1;
            m_pos += length + 1;
            return std::exchange(m_line, QByteArray());
        }
        appendWithoutCR(m_line, start, window, lineBound());
        m_received += window;
        m_pos = end;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> Lines::nextBytes()
{
    while (true) {
        if (std::optional<QByteArray> line = takeBufferedLine())
            co_return line;
        // Ended and nothing held means the end of the body; an empty line inside the body comes
        // back as an empty array instead.
        if (m_ended) {
            if (m_line.isEmpty())
                co_return std::nullopt;
            co_return std::exchange(m_line, QByteArray());
        }
        std::optional<QByteArray> chunk = co_await m_transfer->nextChunk();
        if (!chunk) {
            m_ended = true;
            continue;
        }
        // Safe to overwrite only because takeBufferedLine() has just used up the previous chunk.
        m_pending = std::move(*chunk);
        m_pos = 0;
    }
}

QCoro::Task<std::optional<QString>> Lines::next()
{
    const std::optional<QByteArray> line = co_await nextBytes();
    if (!line)
        co_return std::nullopt;
    co_return QString::fromUtf8(*line);
}

QCoro::Task<ChunkedStream> openStream(const HttpRequest &request, const NetworkSession &session)
{
    // If head() throws, the unique_ptr destroys the transfer and so stops the request.
    auto transfer = std::make_unique<HttpTransfer>(request, session);
    HttpHead head = co_await transfer->head();
    co_return ChunkedStream{head, std::move(transfer)};
}

} // namespace lumetra::BoundedResponse
