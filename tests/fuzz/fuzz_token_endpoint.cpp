// The sign-in server's replies: the discovery document and the token endpoint's answer.
#include "ai/accounts/ChatGPTOAuthClient.h"
#include "fuzz/FuzzInput.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = lumetra::fuzz::bytes(data, size).toByteArray();
    try {
        // A document refused by decode or by validate does not stop the same bytes from being read
        // as a token answer below.
        lumetra::ChatGPTDiscovery::decode(body).validate();
    } catch (const lumetra::UserError &) {
    }
    try {
        const lumetra::ChatGPTTokens tokens = lumetra::ChatGPTTokens::decode(body);
        // Decoding JSON text never yields more UTF-16 units than it had bytes, so a longer token
        // could not have come from this body.
        lumetra::fuzz::require(tokens.access_token.size() <= body.size());
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
