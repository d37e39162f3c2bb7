// The ZIP reader on arbitrary archives: a refusal is a UserError, anything else is a fault.
#include "formats/ImportZip.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const auto files = lumetra::ImportZip::files(
            QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
        qsizetype total = 0;
        for (const QByteArray &bytes : files)
            total += bytes.size();
        if (total > lumetra::ImportZip::maximumTotalBytes)
            __builtin_trap();
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
