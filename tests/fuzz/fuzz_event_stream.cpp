// The Responses event stream read as bytes, cut into pieces whose size the first byte gives, and
// the same body read whole as an undeclared reply. The pieces must not change the answer.
#include "ai/accounts/ChatGPTAPI.h"
#include "ai/accounts/ChatGPTEventStream.h"
#include "fuzz/FuzzInput.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

std::optional<QString> answer(QByteArrayView body, qsizetype piece)
{
    lumetra::ChatGPTEventStream stream;
    try {
        for (qsizetype at = 0; at < body.size() && !stream.completed(); at += piece)
            stream.feed(body.sliced(at, std::min(piece, body.size() - at)));
        if (!stream.completed())
            stream.finish();
        return stream.result();
    } catch (const lumetra::UserError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView body = lumetra::fuzz::bytes(data + 1, size - 1);
    const std::optional<QString> whole = answer(body, body.size() + 1);
    lumetra::fuzz::require(answer(body, 1 + data[0] % 16) == whole);
    try {
        lumetra::ChatGPTAPI::nonStreamingResult(body.toByteArray(), 200);
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
