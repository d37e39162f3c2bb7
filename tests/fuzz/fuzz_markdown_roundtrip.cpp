// Property: a scenario exported as MARKDOWN and imported again keeps its moments, activities,
// titles, texts, durations and outcomes; the interface language comes from the first byte.
#include "fuzz/FuzzRoundTrip.h"

using namespace lumetra;
using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::roundTrip(data, size, ScenarioFormat::markdown, u"export.md"_s, false);
}
