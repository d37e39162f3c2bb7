// The Markdown reader on any text, lone surrogates included.
#include "fuzz/FuzzInput.h"
#include "import/ScenarioTextReader.h"
#include "model/Scenario.h"

#include <exception>

using namespace lumetra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    try {
        ScenarioTextReader::markdown(fuzz::text(fuzz::bytes(data + 1, size - 1), data[0] & 1));
    } catch (const std::exception &) {
    }
    return 0;
}
