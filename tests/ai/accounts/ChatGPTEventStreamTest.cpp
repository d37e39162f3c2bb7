/*
 * Feeds hand-written server-sent events to the stream reader and checks the text, token counts or
 * error that comes out. Lines go in through consume, raw bytes through feed and finish. A blank
 * line closes an event, and only then does its text join the answer, which result returns, or
 * refuses with an exception when no usable answer was completed. The table test folds each ending
 * into one string through outcome, so successes, service errors and user errors share a column.
 * The other tests work on the stream objects themselves, to see where reading stops, what is
 * counted and when input is refused.
 */
#include "ai/accounts/ChatGPTEventStream.h"

#include "ai/accounts/OAuthServiceError.h"
#include "model/JSONValue.h"
#include "model/UserError.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Returns a stream only if consume accepted the whole list. The list has to bring its own blank
// lines: finish is not called here, so an event without a closing empty string stays pending.
ChatGPTEventStream feed(const QStringList &lines)
{
    ChatGPTEventStream stream;
    for (const QString &line : lines)
        stream.consume(line);
    return stream;
}

// Feeding and reading both sit inside the try, since an oversized event throws while lines are
// consumed and a missing completion only shows when the result is read. The text after "ok:" is
// not trimmed, and a dash stands for an absent code.
QString outcome(const QStringList &lines)
{
    try {
        return u"ok:"_s + feed(lines).result();
    } catch (const OAuthServiceError &error) {
        return u"oauth "_s + QString::number(error.status()) + u' ' + error.code().value_or(u"-"_s);
    } catch (const UserError &error) {
        return error.message();
    }
}

// Only the data line. Lists that use it must add the empty string that dispatches it.
const QString completed = uR"(data: {"type":"response.completed"})"_s;

} // namespace

TEST(ChatGPTEventStream, AssemblesTheAnswer)
{
    const QString incomplete =
        u"La réponse ChatGPT est incomplète. Aucune proposition n’a été appliquée."_s;
    struct Case
    {
        const char *what;
        QStringList lines;
        QString expected;
    };
    // One space after the colon is dropped, but the space inside a delta survives: " Bon" and
    // "jour\n" give " Bonjour\n". A type in the JSON beats the event name, which is trimmed and
    // serves when the type is absent. The output list is used only if no delta arrived; there A
    // and B are joined and the refusal between them is skipped. Whitespace alone counts as no
    // answer, even after a completion. Errors reported inside the stream carry status 200.
    const Case cases[] = {
        {"deltas with and without space",
         {uR"(data: {"type":"response.output_text.delta","delta":" Bon"})"_s, u""_s,
          uR"(data:{"type":"response.output_text.delta","delta":"jour\n"})"_s, u""_s, completed,
          u""_s},
         u"ok: Bonjour\n"_s},
        {"payload over two data lines",
         {uR"(data: {"type":"response.output_text.delta",)"_s, uR"(data: "delta":"a"})"_s, u""_s,
          completed, u""_s},
         u"ok:a"_s},
        {"done ignored",
         {uR"(data: {"type":"response.output_text.delta","delta":"x"})"_s, u""_s, u"data: [DONE]"_s,
          u""_s, completed, u""_s},
         u"ok:x"_s},
        {"type wins over event name",
         {u"event: response.completed"_s,
          uR"(data: {"type":"response.output_text.delta","delta":"y"})"_s, u""_s, completed, u""_s},
         u"ok:y"_s},
        {"event name without type",
         {u"event:\t response.output_text.delta "_s, uR"(data: {"delta":"z"})"_s, u""_s,
          u": comment"_s, u"id: 4"_s, u"retry: 10"_s, completed, u""_s},
         u"ok:z"_s},
        {"rebuilt from the output list",
         {uR"(data: {"type":"response.completed","response":{"output":[{"content":[{"type":"output_text","text":"A"},{"type":"refusal","text":"no"},{"type":"output_text","text":"B"}]},{"type":"reasoning"}]}})"_s,
          u""_s},
         u"ok:AB"_s},
        {"deltas kept over the output list",
         {uR"(data: {"type":"response.output_text.delta","delta":"delta"})"_s, u""_s,
          uR"(data: {"type":"response.completed","response":{"output":[{"content":[{"type":"output_text","text":"other"}]}]}})"_s,
          u""_s},
         u"ok:delta"_s},
        {"no completion",
         {uR"(data: {"type":"response.output_text.delta","delta":"x"})"_s, u""_s},
         incomplete},
        {"blank text",
         {uR"(data: {"type":"response.output_text.delta","delta":" \n "})"_s, u""_s, completed,
          u""_s},
         incomplete},
        {"failed with nested code",
         {uR"(data: {"type":"response.failed","response":{"error":{"code":"usage_limit_reached"}}})"_s,
          u""_s},
         u"oauth 200 usage_limit_reached"_s},
        {"error without code",
         {u"event: error"_s, uR"(data: {"message":"x"})"_s, u""_s},
         u"oauth 200 -"_s},
        {"error object of the event",
         {uR"(data: {"type":"error","error":{"code":"server_error"}})"_s, u""_s},
         u"oauth 200 server_error"_s},
        {"incomplete",
         {uR"(data: {"type":"response.incomplete"})"_s, u""_s},
         u"ChatGPT a interrompu la proposition. Réessayez avec une demande plus courte."_s},
        {"not an object", {u"data: [1]"_s, u""_s}, u"Le flux ChatGPT est invalide."_s},
        // Not JSON at all: the stream is invalid, whatever the JSON reader would say of it.
        {"not JSON", {u"data: {nope"_s, u""_s}, u"Le flux ChatGPT est invalide."_s},
        // With two spaces one stays, so the payload is no longer the end marker.
        {"two spaces", {u"data:  [DONE]"_s, u""_s}, u"Le flux ChatGPT est invalide."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(c.lines), c.expected);
    }
}

// The body read as bytes, cut anywhere (inside a line ending, a field name or a letter), gives
// what its lines give; reading stops at the completion.
TEST(ChatGPTEventStream, BytesCutAnywhere)
{
    // CRLF and LF endings are mixed, and the é takes two bytes, so one-byte slices split it. The
    // "!" delta follows the completion and must not reach the text.
    const QByteArray body = ": keep-alive\r\n"
                            "event:\t response.output_text.delta \r\n"
                            "data: {\"delta\":\"Activit\xc3\xa9\"}\r\n\r\n"
                            "data: {\"type\":\"response.output_text.delta\",\n"
                            "data:\"delta\":\" de\\ngroupe\"}\n\n"
                            "data: [DONE]\n\n"
                            "data: {\"type\":\"response.completed\"}\n\n"
                            "data: {\"type\":\"response.output_text.delta\",\"delta\":\"!\"}\n\n";
    for (qsizetype size = 1; size <= 9; ++size) {
        SCOPED_TRACE(size);
        ChatGPTEventStream stream;
        // The last slice is shortened because sliced needs a range that lies inside the array.
        for (qsizetype at = 0; at < body.size() && !stream.completed(); at += size)
            stream.feed(QByteArrayView(body).sliced(at, std::min(size, body.size() - at)));
        EXPECT_TRUE(stream.completed());
        EXPECT_EQ(stream.result(), u"Activité de\ngroupe"_s);
    }
    // A last event without its blank line is dispatched at the end of the body.
    ChatGPTEventStream unfinished;
    unfinished.feed("data: {\"type\":\"response.output_text.delta\",\"delta\":\"fin\"}\n\n"
                    "data: {\"type\":\"response.completed\"}");
    // Nothing ends the last line above, so without this call the completion would not be seen and
    // result would refuse the answer.
    unfinished.finish();
    EXPECT_EQ(unfinished.result(), u"fin"_s);

    // C3 opens a two-byte sequence that a line feed cannot finish, ED A0 80 would encode the
    // surrogate U+D800, and C0 AF is a two-byte spelling of the slash. The surrogate sits in a
    // comment line, so even ignored lines must be valid UTF-8. The last row is well-formed JSON:
    // 1,000,001 zeros in about 2 MB.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString message;
    } refused[] = {
        {"a letter cut by the line end", "data: \xc3\n",
         u"Le flux ChatGPT n’est pas encodé correctement."_s},
        {"a surrogate", ": \xed\xa0\x80\n", u"Le flux ChatGPT n’est pas encodé correctement."_s},
        {"an overlong form", "data: \xc0\xaf\n",
         u"Le flux ChatGPT n’est pas encodé correctement."_s},
        {"a payload of a million values",
         "data: [" + QByteArray("0,").repeated(1'000'000) + "0]\n\n",
         u"Le flux ChatGPT est trop volumineux."_s},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        ChatGPTEventStream stream;
        try {
            stream.feed(c.bytes);
            stream.finish();
            // Reached only if nothing was thrown; without it an accepted body would pass
            // unnoticed.
            ADD_FAILURE();
        } catch (const UserError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST(ChatGPTEventStream, TokenCounts)
{
    // An absent count stays nullopt instead of becoming 0, so unknown and zero remain distinct.
    const ChatGPTEventStream none = feed({completed, u""_s});
    EXPECT_EQ(none.outputTokens(), std::nullopt);
    EXPECT_EQ(none.reasoningTokens(), std::nullopt);
    const ChatGPTEventStream output =
        feed({uR"(data: {"type":"response.completed","response":{"usage":{"output_tokens":12}}})"_s,
              u""_s});
    EXPECT_EQ(output.outputTokens(), 12);
    EXPECT_EQ(output.reasoningTokens(), std::nullopt);
    const ChatGPTEventStream both = feed(
        {uR"(data: {"type":"response.completed","response":{"usage":{"output_tokens":12,"output_tokens_details":{"reasoning_tokens":5}}}})"_s,
         u""_s});
    EXPECT_EQ(both.reasoningTokens(), 5);
}

TEST(ChatGPTEventStream, SizeLimits)
{
    // The line feed that joins two data lines counts: two halves fill the event, and one more
    // data line, even an empty one, is refused.
    ChatGPTEventStream stream;
    // With a limit of 10, half would be 5 and the next two lines would fill it: 5 characters, 1
    // line feed, 4 characters. The third line brings a second line feed and makes 11. The fit is
    // exact only for an even limit.
    const QString half(ChatGPTEventStream::maxEventBytes / 2, u'a');
    stream.consume(u"data: "_s + half);
    stream.consume(u"data: "_s + half.chopped(1));
    try {
        stream.consume(u"data:"_s);
        ADD_FAILURE();
    } catch (const UserError &error) {
        EXPECT_EQ(error.message(), u"Le flux ChatGPT est trop volumineux."_s);
    }

    ChatGPTEventStream text;
    // A quarter of the limit in characters is half of it in UTF-8 bytes, so two events reach a
    // limit divisible by four exactly. Counting UTF-16 units would find only half the limit used
    // and let the extra x through.
    const QString chunk(ChatGPTEventStream::maxTextBytes / 4, u'é'); // two bytes each
    const QString event =
        uR"(data: {"type":"response.output_text.delta","delta":")"_s + chunk + uR"("})"_s;
    text.consume(event);
    text.consume(u""_s);
    text.consume(event);
    text.consume(u""_s);
    // Only buffered here. The text grows when the blank line dispatches the event, so the
    // exception is expected from the next call and this one stays outside the try.
    text.consume(uR"(data: {"type":"response.output_text.delta","delta":"x"})"_s);
    try {
        text.consume(u""_s);
        ADD_FAILURE();
    } catch (const UserError &error) {
        EXPECT_EQ(error.message(), u"La proposition ChatGPT est trop volumineuse."_s);
    }
}
