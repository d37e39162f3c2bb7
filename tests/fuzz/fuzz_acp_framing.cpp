// The framing of an agent's output, fed in pieces cut at 0x01 bytes: lines come out whole and
// in order, never longer than the bound, and their bytes are exactly the input's.
#include "ai/clients/ACPFraming.h"
#include "fuzz/FuzzInput.h"
#include "model/JSONValue.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr qsizetype bound = 64;
    const QByteArrayView input = lumetra::fuzz::bytes(data, size);
    lumetra::ACPFraming framing(bound);
    QByteArray joined;
    QByteArray fed;
    try {
        for (const QByteArrayView piece : lumetra::fuzz::pieces(input, 64)) {
            framing.append(piece);
            fed += piece;
            while (const std::optional<QByteArrayView> line = framing.takeLine()) {
                lumetra::fuzz::require(line->size() < bound && !line->contains('\n'));
                joined += line->toByteArray() + '\n';
                try {
                    lumetra::JSONValue::parse(*line);
                } catch (const lumetra::UserError &) {
                }
            }
        }
        lumetra::fuzz::require(fed.startsWith(joined));
        lumetra::fuzz::require(!fed.sliced(joined.size()).contains('\n'));
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
