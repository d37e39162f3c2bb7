#pragma once

#include "model/Scenario.h"

namespace lumetra {

// The scenario merge as the editor uses it: undo and replacements merge view state like
// content, and the read-only guard compares scenarios without their view state.
namespace ScenarioRules {

Scenario undoMerge(const Scenario &base, const Scenario &local, const Scenario &remote);
bool sameContent(const Scenario &a, const Scenario &b);

} // namespace ScenarioRules

} // namespace lumetra
