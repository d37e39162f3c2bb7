#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace lumetra {

// Turns the server-sent events of one Responses API call into the answer text and the token
// counts reported at the end. Knows nothing of the network. Reads the body as bytes, as they
// arrive: nothing but the event being assembled and the answer is held, whatever the length
// or the number of the lines.
class ChatGPTEventStream
{
public:
    // The payload of one event, its data lines joined by line feeds (the separators count, so
    // that a flood of empty data lines is bounded too).
    static constexpr qsizetype maxEventBytes = 20'000'000;
    static constexpr qsizetype maxTextBytes = 20'000'000;
    // One line of the body, whatever its field.
    static constexpr qsizetype maxLineBytes = 20'000'000;
    // Values in one payload: each costs far more memory than its text, so a payload holding more
    // than any reply does is refused before it is built.
    static constexpr qsizetype maxPayloadValues = 100'000;

    // The next bytes of the body: LF ends a line, a CR just before it is dropped, each line must
    // be UTF-8. Reading stops right after the event that completes the response; the bytes after
    // it are left unread.
    void feed(QByteArrayView bytes);
    // The end of the body: a last line without its terminator, then the event still pending.
    void finish();
    // One line without its terminator; the empty line dispatches the event assembled so far.
    void consume(const QString &line);
    // The answer as received once completion was seen with some non-blank text.
    QString result() const;

    const QString &text() const { return m_text; }
    bool completed() const { return m_completed; }
    std::optional<qint64> outputTokens() const { return m_outputTokens; }
    std::optional<qint64> reasoningTokens() const { return m_reasoningTokens; }

    // Strict UTF-8: no ill-formed, overlong or surrogate sequence, none cut at the end.
    static bool isUtf8(QByteArrayView bytes);

private:
    enum class Field { Unknown, Data, Event, Other };

    // Incremental strict UTF-8 check of one line.
    struct Utf8Check
    {
        int needed = 0;
        uchar lower = 0x80;
        uchar upper = 0xBF;
        bool feed(QByteArrayView bytes);
    };

    void read(QByteArrayView bytes, bool stopAtCompletion);
    void takeSpan(QByteArrayView span);
    void startField();
    void endLine();
    void dispatch();
    void reset();

    // The line being read.
    Field m_field = Field::Unknown;
    QByteArray m_head;
    qsizetype m_lineBytes = 0;
    bool m_lastWasCR = false;
    bool m_skipSpace = false;
    Utf8Check m_utf8;
    // The event being assembled.
    QByteArray m_data;
    bool m_hasData = false;
    QByteArray m_eventName;
    QByteArray m_lineName;
    bool m_nameTooLong = false;
    // The response.
    QString m_text;
    qsizetype m_textBytes = 0;
    bool m_completed = false;
    std::optional<qint64> m_outputTokens;
    std::optional<qint64> m_reasoningTokens;
};

} // namespace lumetra
