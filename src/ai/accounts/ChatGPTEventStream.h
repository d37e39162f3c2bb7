#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// Turns the server-sent events of one Responses API call, fed line by line, into the answer
// text and the token counts reported at the end. Knows nothing of the network.
class ChatGPTEventStream
{
public:
    static constexpr qsizetype maxEventBytes = 20'000'000;
    static constexpr qsizetype maxTextBytes = 20'000'000;

    // One line without its terminator; the empty line dispatches the event assembled so far.
    void consume(const QString &line);
    // The answer as received once completion was seen with some non-blank text.
    QString result() const;

    const QString &text() const { return m_text; }
    bool completed() const { return m_completed; }
    std::optional<qint64> outputTokens() const { return m_outputTokens; }
    std::optional<qint64> reasoningTokens() const { return m_reasoningTokens; }

private:
    void dispatch();
    void reset();

    QStringList m_dataLines;
    QString m_eventName;
    QString m_text;
    qsizetype m_textBytes = 0;
    bool m_completed = false;
    std::optional<qint64> m_outputTokens;
    std::optional<qint64> m_reasoningTokens;
    qsizetype m_pendingSize = 0;
};

} // namespace lumetra
