// The CSV reader and the table reader on any text.
#include "fuzz/FuzzInput.h"
#include "import/ScenarioTableReader.h"
#include "model/Scenario.h"

#include <exception>

using namespace lumetra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = fuzz::text(fuzz::bytes(data + 1, size - 1), data[0] & 1);
    // Both readers share one try, so text that csv refuses never reaches the table reader, and a
    // std::exception from either is taken as an ordinary refusal.
    try {
        const ScenarioTableReader::Rows rows = ScenarioTableReader::csv(text);
        ScenarioTableReader::scenario(rows);
    } catch (const std::exception &) {
    }
    return 0;
}
