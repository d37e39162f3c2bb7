// The Word reader on arbitrary packages.
#include "import/ScenarioOfficeReader.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        lumetra::ScenarioOfficeReader::word(
            QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
