/*
 * Reads HTTP responses against a byte limit. One path gathers a whole body in memory; the other
 * hands out text lines one at a time while chunks arrive. Both draw on an HttpTransfer and fail
 * with the same too-large error. openStream awaits the head and returns it with sole ownership of
 * the transfer, whose chunks are still unread.
 */
#include "ai/clients/BoundedResponse.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

using namespace Qt::StringLiterals;

namespace lumetra::BoundedResponse {

void throwTooLarge()
{
    throw ScenarioError::invalid(L10n::tr(u"La réponse du serveur est trop volumineuse."_s));
}

QCoro::Task<Body> data(const HttpRequest &request, const AISessionConfiguration &session,
                       qint64 limit)
{
    HttpTransfer transfer(request, session);
    Body body;
    body.head = co_await transfer.head();
    // An announced length over the limit fails before any body chunk is requested. The check in
    // the loop is still needed, since the length may be absent or wrong.
    if (body.head.expectedContentLength > limit)
        throwTooLarge();
    if (body.head.expectedContentLength > 0)
        body.data.reserve(body.head.expectedContentLength);
    while (std::optional<QByteArray> chunk = co_await transfer.nextChunk()) {
        // Tested before the append: with a limit of 10 and 8 bytes held, a chunk of 3 throws and a
        // chunk of 2 is kept.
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

void appendWithoutCR(QByteArray &line, const char *from, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (from[i] != '\r')
            line.append(from[i]);
    }
}

} // namespace

QCoro::Task<std::optional<QString>> Lines::next()
{
    QByteArray line;
    while (true) {
        while (m_pos < m_pending.size()) {
            // Dropped CR and LF bytes count too. With a limit of 5, "abc\r\n" yields "abc" and
            // leaves 5 received, so one further byte throws.
            if (m_received >= m_limit)
                throwTooLarge();
            const qsizetype window =
                qsizetype(std::min<qint64>(m_pending.size() - m_pos, m_limit - m_received));
            const qsizetype end = m_pos + window;
            const qsizetype lf = m_pending.indexOf('\n', m_pos);
            if (lf >= 0 && lf < end) {
                appendWithoutCR(line, m_pending.constData() + m_pos, lf - m_pos);
                m_received += lf - m_pos + 1;
                m_pos = lf + 1;
                co_return QString::fromUtf8(line);
            }
            appendWithoutCR(line, m_pending.constData() + m_pos, window);
            m_received += window;
            m_pos = end;
        }
        std::optional<QByteArray> chunk;
        if (!m_ended)
            chunk = co_await m_transfer->nextChunk();
        if (!chunk) {
            // An unterminated last line is still returned; m_ended makes the following call answer
            // nullopt without asking the transfer again.
            m_ended = true;
            if (line.isEmpty())
                co_return std::nullopt;
            co_return QString::fromUtf8(line);
        }
        m_pending = std::move(*chunk);
        m_pos = 0;
    }
}

QCoro::Task<ChunkedStream> openStream(const HttpRequest &request,
                                      const AISessionConfiguration &session)
{
    auto transfer = std::make_unique<HttpTransfer>(request, session);
    HttpHead head = co_await transfer->head();
    co_return ChunkedStream{head, std::move(transfer)};
}

} // namespace lumetra::BoundedResponse
