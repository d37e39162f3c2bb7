/*
 * Parses a server-sent event stream into an answer text and token counts. Bytes enter through
 * feed() or consume(); read() cuts them at line feeds, takeSpan() files each piece under the
 * line's field, and endLine() closes the line. An empty line makes dispatch() parse the joined
 * payload, which then extends m_text, sets m_completed or throws. Line state outlives each call,
 * so a line or even one character may be split between chunks. Call finish() at the end of the
 * body, then result().
 */
#include "ai/accounts/ChatGPTEventStream.h"

#include "ai/accounts/OAuthServiceError.h"
#include "ai/clients/AIClient.h"
#include "model/JSONValue.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Past this size a buffer that may grow to its bound gets room for all of it at once: pages
// not written are never taken, and no reallocation ever holds it twice.
constexpr qsizetype kReserveFrom = 1 << 20;
// The longest event name kept; a longer one names no event this reader knows.
constexpr qsizetype kLongestEventName = 256;

// Does not enforce the bound: the caller checks the size first. The capacity test keeps later
// calls from reserving again.
void append(QByteArray &buffer, QByteArrayView bytes, qsizetype bound)
{
    if (buffer.size() + bytes.size() > kReserveFrom && buffer.capacity() < bound)
        buffer.reserve(bound);
    buffer.append(bytes);
}

[[noreturn]] void fail(const QString &french) { throw ScenarioError::invalid(L10n::tr(french)); }

// A count must be whole and within 9.0e15, just under 2^53, below which a double holds integers
// exactly. So 12.0 gives 12, while 12.5, a string or a missing member gives nullopt.
std::optional<qint64> integerOf(const JSONValue *value)
{
    if (!value || !value->number())
        return std::nullopt;
    const double number = *value->number();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

QString textOfOutput(const JSONObject &response)
{
    const JSONValue *output = response.find(u"output"_s);
    if (!output || !output->array())
        return {};
    // One non-object item voids the whole text. This pass must come first, because the next loop
    // dereferences item.object() without a test.
    for (const JSONValue &item : *output->array()) {
        if (!item.object())
            return {};
    }
    QString text;
    for (const JSONValue &item : *output->array()) {
        const JSONValue *content = item.object()->find(u"content"_s);
        if (!content || !content->array())
            continue;
        for (const JSONValue &part : *content->array()) {
            const JSONObject *object = part.object();
            if (!object)
                continue;
            const JSONValue *type = object->find(u"type"_s);
            const JSONValue *partText = object->find(u"text"_s);
            if (type && type->string() && *type->string() == u"output_text"_s && partText &&
                partText->string())
                text += *partText->string();
        }
    }
    return text;
}

} // namespace

// needed counts the continuation bytes still due, and lower to upper is the range allowed for the
// next one. For E2 82 AC it goes 2, 1, 0. True with needed above 0 means the bytes stopped inside
// a character, so the caller must test needed at the end of the line.
bool ChatGPTEventStream::Utf8Check::feed(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        const uchar c = uchar(byte);
        if (needed == 0) {
            if (c < 0x80)
                continue;
            // C0 and C1 are left out because they could only start overlong forms.
            if (c >= 0xC2 && c <= 0xDF) {
                needed = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                needed = 2;
                // After E0 a second byte below A0 would be overlong; after ED one above 9F would
                // form a surrogate.
                lower = c == 0xE0 ? 0xA0 : 0x80;
                upper = c == 0xED ? 0x9F : 0xBF;
            } else if (c >= 0xF0 && c <= 0xF4) {
                needed = 3;
                // After F0 a second byte below 90 would be overlong; after F4 one above 8F would
                // pass U+10FFFF.
                lower = c == 0xF0 ? 0x90 : 0x80;
                upper = c == 0xF4 ? 0x8F : 0xBF;
            } else {
                return false;
            }
            continue;
        }
        if (c < lower || c > upper)
            return false;
        // Only the second byte has a narrowed range. Two-byte leads set no range of their own and
        // rely on this reset.
        lower = 0x80;
        upper = 0xBF;
        --needed;
    }
    return true;
}

bool ChatGPTEventStream::isUtf8(QByteArrayView bytes)
{
    Utf8Check check;
    return check.feed(bytes) && check.needed == 0;
}

// Drops the pending event only; the answer, the counts and the state of the current line stay.
void ChatGPTEventStream::reset()
{
    m_data = QByteArray();
    m_hasData = false;
    m_eventName.clear();
}

void ChatGPTEventStream::feed(QByteArrayView bytes) { read(bytes, true); }

void ChatGPTEventStream::consume(const QString &line)
{
    read(line.toUtf8(), false);
    endLine();
}

void ChatGPTEventStream::finish()
{
    // Once feed() has stopped at completion, no line or data is pending, so this call does
    // nothing.
    if (m_lineBytes > 0)
        endLine();
    dispatch();
}

void ChatGPTEventStream::read(QByteArrayView bytes, bool stopAtCompletion)
{
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const char *from = bytes.data() + pos;
        const char *feed =
            static_cast<const char *>(std::memchr(from, '\n', size_t(bytes.size() - pos)));
        const qsizetype end = feed ? feed - bytes.data() : bytes.size();
        takeSpan(bytes.sliced(pos, end - pos));
        // The line goes on in the next chunk, so it is not ended: "da" followed later by "ta: x"
        // still makes one data line.
        if (!feed)
            return;
        pos = end + 1;
        endLine();
        if (stopAtCompletion && m_completed)
            return;
    }
}

// The field is known once the line's first bytes rule out both names that matter.
void ChatGPTEventStream::startField()
{
    if (m_head == "data:") {
        m_field = Field::Data;
        m_skipSpace = true;
        // The joining line feed counts like any byte of the payload.
        if (m_hasData) {
            if (m_data.size() + 1 > maxEventBytes)
                fail(u"Le flux ChatGPT est trop volumineux."_s);
            m_data.append('\n');
        }
        // Set even when the line carries no payload, so "data:" followed by "data: x" gives a line
        // feed and then "x".
        m_hasData = true;
    } else if (m_head == "event:") {
        m_field = Field::Event;
    } else if (!QByteArrayView("data:").startsWith(m_head) &&
               !QByteArrayView("event:").startsWith(m_head)) {
        // Nothing of such a line is stored, but its bytes still pass the length and UTF-8 checks.
        m_field = Field::Other;
    }
}

void ChatGPTEventStream::takeSpan(QByteArrayView span)
{
    if (span.isEmpty())
        return;
    if (m_lineBytes + span.size() > maxLineBytes)
        fail(u"Le flux ChatGPT est trop volumineux."_s);
    m_lineBytes += span.size();
    if (!m_utf8.feed(span))
        fail(u"Le flux ChatGPT n’est pas encodé correctement."_s);
    // Read before the loop below shortens the span, possibly to nothing.
    m_lastWasCR = span.back() == '\r';
    // One byte at a time, so that startField() sees the moment m_head equals a full field name,
    // wherever the chunks were cut.
    while (m_field == Field::Unknown && !span.isEmpty()) {
        m_head.append(span.front());
        span = span.sliced(1);
        startField();
    }
    // The flag waits for the first payload byte, so the space is dropped even when a chunk ends
    // right after "data:". Only one space goes: two leave one in the payload.
    if (m_field == Field::Data && m_skipSpace && !span.isEmpty()) {
        m_skipSpace = false;
        if (span.front() == ' ')
            span = span.sliced(1);
    }
    if (m_field == Field::Data) {
        if (m_data.size() + span.size() > maxEventBytes)
            fail(u"Le flux ChatGPT est trop volumineux."_s);
        append(m_data, span, maxEventBytes);
    } else if (m_field == Field::Event) {
        // One byte of room for the carriage return that may end the line.
        if (m_lineName.size() + span.size() > kLongestEventName + 1)
            m_nameTooLong = true;
        else
            m_lineName.append(span);
    }
}

// Line state is copied out and cleared before anything below can throw or dispatch, so the next
// line starts fresh.
void ChatGPTEventStream::endLine()
{
    const bool cut = m_utf8.needed != 0;
    // A lone carriage return counts as empty, so bodies with CRLF line ends dispatch too.
    const bool empty = m_lineBytes == 0 || (m_lineBytes == 1 && m_lastWasCR);
    // Only the carriage return just before the line feed goes.
    if (m_lastWasCR && m_field == Field::Data)
        m_data.chop(1);
    // If the name was too long this may cut an ordinary byte, which is harmless since that name is
    // discarded below.
    if (m_lastWasCR && m_field == Field::Event)
        m_lineName.chop(1);
    const Field field = m_field;
    QByteArray name = std::exchange(m_lineName, {});
    const bool tooLong = std::exchange(m_nameTooLong, false);
    m_field = Field::Unknown;
    m_head.clear();
    m_lineBytes = 0;
    m_lastWasCR = false;
    m_skipSpace = false;
    m_utf8 = {};
    if (cut)
        fail(u"Le flux ChatGPT n’est pas encodé correctement."_s);
    if (empty) {
        dispatch();
    } else if (field == Field::Event) {
        qsizetype from = 0;
        qsizetype to = name.size();
        while (from < to && (name[from] == ' ' || name[from] == '\t'))
            ++from;
        while (to > from && (name[to - 1] == ' ' || name[to - 1] == '\t'))
            --to;
        // A later event line replaces an earlier one. An overlong name becomes empty, leaving the
        // payload's own type to decide.
        m_eventName =
            tooLong || to - from > kLongestEventName ? QByteArray() : name.mid(from, to - from);
    }
}

void ChatGPTEventStream::dispatch()
{
    // An event name without data is forgotten and does not carry over to the next event.
    if (!m_hasData) {
        reset();
        return;
    }
    QByteArray payload = std::exchange(m_data, {});
    const QString eventName = QString::fromUtf8(m_eventName);
    reset();
    // This end marker is not JSON, so it must be caught before parsing.
    if (payload == "[DONE]")
        return;
    if (jsonValueCount(payload) > maxPayloadValues)
        fail(u"Le flux ChatGPT est trop volumineux."_s);
    JSONValue value;
    try {
        value = JSONValue::parse(payload);
    } catch (const JSONSyntaxError &) {
        fail(u"Le flux ChatGPT est invalide."_s);
    }
    // Released before the answer grows.
    payload = QByteArray();
    const JSONObject *event = value.object();
    if (!event)
        fail(u"Le flux ChatGPT est invalide."_s);
    const JSONValue *typeMember = event->find(u"type"_s);
    // The type inside the payload wins; the event line is only the fallback. Types not listed
    // below are ignored.
    const QString type = typeMember && typeMember->string() ? *typeMember->string() : eventName;

    if (type == u"response.output_text.delta"_s) {
        const JSONValue *delta = event->find(u"delta"_s);
        if (delta && delta->string()) {
            const qint64 bytes = AIClient::utf8Length(*delta->string());
            if (m_textBytes + bytes > maxTextBytes)
                fail(u"La proposition ChatGPT est trop volumineuse."_s);
            m_textBytes += bytes;
            // A first delta is shared, not copied; a long answer gets room for the longest.
            if (m_text.isEmpty()) {
                m_text = *delta->string();
            } else {
                // A string never has more UTF-16 units than UTF-8 bytes, so room for maxTextBytes
                // units covers the longest answer allowed.
                if (m_text.size() + delta->string()->size() > kReserveFrom &&
                    m_text.capacity() < maxTextBytes)
                    m_text.reserve(maxTextBytes);
                m_text += *delta->string();
            }
        }
    } else if (type == u"response.completed"_s) {
        const JSONValue *responseMember = event->find(u"response"_s);
        const JSONObject *response = responseMember ? responseMember->object() : nullptr;
        // The full text is taken only when no delta brought any; otherwise the answer would appear
        // twice.
        if (response && m_text.isEmpty()) {
            m_text = textOfOutput(*response);
            m_textBytes = AIClient::utf8Length(m_text);
        }
        if (response) {
            const JSONValue *usage = response->find(u"usage"_s);
            if (usage && usage->object()) {
                m_outputTokens = integerOf(usage->object()->find(u"output_tokens"_s));
                const JSONValue *details = usage->object()->find(u"output_tokens_details"_s);
                m_reasoningTokens = details && details->object()
                                        ? integerOf(details->object()->find(u"reasoning_tokens"_s))
                                        : std::nullopt;
            }
        }
        // Set even without a response object; result() still asks for text.
        m_completed = true;
    } else if (type == u"response.failed"_s || type == u"error"_s) {
        // Looks for the error object in the response, then in the event, and otherwise reads the
        // code from the event itself, as in {"type":"error","code":"x"}.
        const JSONObject *error = event;
        const JSONValue *responseMember = event->find(u"response"_s);
        const JSONValue *ownError = event->find(u"error"_s);
        if (responseMember && responseMember->object() &&
            responseMember->object()->find(u"error"_s) &&
            responseMember->object()->find(u"error"_s)->object())
            error = responseMember->object()->find(u"error"_s)->object();
        else if (ownError && ownError->object())
            error = ownError->object();
        const JSONValue *code = error->find(u"code"_s);
        throw OAuthServiceError(200, code && code->string() ? std::optional(*code->string())
                                                            : std::nullopt);
    } else if (type == u"response.incomplete"_s) {
        fail(u"ChatGPT a interrompu la proposition. Réessayez avec une demande plus courte."_s);
    }
}

QString ChatGPTEventStream::result() const
{
    // Trimming serves the test only; the text is returned with its outer white space.
    if (m_completed && !m_text.trimmed().isEmpty())
        return m_text;
    fail(u"La réponse ChatGPT est incomplète. Aucune proposition n’a été appliquée."_s);
}

} // namespace lumetra
