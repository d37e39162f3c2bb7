#include "editor/ScenarioRules.h"

#include "model/ScenarioMerge.h"

namespace lumetra {

Scenario ScenarioRules::undoMerge(const Scenario &base, const Scenario &local,
                                  const Scenario &remote)
{
    return ScenarioMerge::merge(base, local, remote, false);
}

bool ScenarioRules::sameContent(const Scenario &a, const Scenario &b)
{
    return ScenarioMerge::withoutViewState(a) == ScenarioMerge::withoutViewState(b);
}

} // namespace lumetra
