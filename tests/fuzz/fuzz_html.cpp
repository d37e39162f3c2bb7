// The HTML reader on arbitrary text (as UTF-8, invalid sequences replaced).
#include "import/ScenarioOfficeReader.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        lumetra::ScenarioOfficeReader::html(
            QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
