// The ID-token checks: the input, cut at 0x01 bytes, gives the token, the key set, the issuer
// and the client. No input may be accepted without a valid signature, which none can forge here.
#include "ai/accounts/ChatGPTIdentity.h"
#include "fuzz/FuzzInput.h"
#include "model/UserError.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArrayView> parts = lumetra::fuzz::pieces(lumetra::fuzz::bytes(data, size), 4);
    const auto part = [&](qsizetype i) {
        return i < parts.size() ? parts[i].toByteArray() : QByteArray();
    };
    try {
        lumetra::ChatGPTIdentity::verify(QString::fromUtf8(part(0)), part(1),
                                         QString::fromUtf8(part(2)), QString::fromUtf8(part(3)),
                                         u"nonce"_s, QDateTime::fromSecsSinceEpoch(1'800'000'000));
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
