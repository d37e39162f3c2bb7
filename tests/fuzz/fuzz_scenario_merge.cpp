// The scenario merge on three decoded scenarios; merging with an unchanged remote keeps local.
#include "fuzz/FuzzInput.h"
#include "model/ScenarioMerge.h"

#include <exception>

using namespace lumetra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArrayView> parts = fuzz::pieces(fuzz::bytes(data, size), 3);
    if (parts.size() < 3)
        return 0;
    Scenario scenarios[3];
    // One piece that does not decode drops the whole input, so the merges below see decoded
    // scenarios only.
    try {
        for (int i = 0; i < 3; ++i)
            scenarios[i] = Scenario::decode(parts[i]);
    } catch (const std::exception &) {
        return 0;
    }
    const auto &[base, local, remote] = scenarios;
    // These calls stand outside the try, so an exception from a merge of decoded scenarios counts
    // as a failure, not as a refusal.
    ScenarioMerge::merge(base, local, remote, true);
    ScenarioMerge::merge(base, local, remote, false);
    ScenarioMerge::changedFocus(base, local);
    fuzz::require(ScenarioMerge::merge(base, local, base, false) == local);
    return 0;
}
