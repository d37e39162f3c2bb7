/*
 * Gathers received bytes in one buffer and hands out views into it, line by line. Used bytes are
 * removed when no complete line is left, so a chunk with many lines shifts the buffer once.
 */
#include "ai/clients/ACPFraming.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

ACPFraming::ACPFraming(qsizetype maximumBytes)
    : m_maximum(maximumBytes)
{
}

void ACPFraming::append(QByteArrayView bytes) { m_buffer.append(bytes); }

std::optional<QByteArrayView> ACPFraming::takeLine()
{
    const qsizetype end = m_buffer.indexOf('\n', std::max(m_start, m_scanned));
    if (end < 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
        m_scanned = m_buffer.size();
        // An unfinished line this long has no room left for its line feed.
        if (m_buffer.size() >= m_maximum)
            throw ScenarioError::invalid(
                L10n::tr(u"La réponse du service est trop volumineuse."_s));
        return std::nullopt;
    }
    const QByteArrayView line(m_buffer.constData() + m_start, end - m_start);
    m_start = end + 1;
    m_scanned = m_start;
    if (line.size() + 1 > m_maximum)
        throw ScenarioError::invalid(L10n::tr(u"La réponse du service est trop volumineuse."_s));
    return line;
}

} // namespace lumetra
