// The one gate of scenarios, strict (first byte odd) and lenient; a decoded scenario decodes
// again to itself.
#include "fuzz/FuzzInput.h"
#include "model/Scenario.h"

#include <exception>

using namespace lumetra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool strict = data[0] & 1;
    Scenario scenario;
    try {
        scenario = Scenario::decode(fuzz::bytes(data + 1, size - 1), strict);
    } catch (const std::exception &) {
        return 0;
    }
    try {
        fuzz::require(Scenario::decode(JSONValue(scenario.fields), strict) == scenario);
    } catch (const std::exception &) {
        fuzz::require(false);
    }
    return 0;
}
