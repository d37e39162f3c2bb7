#pragma once

#include "model/Scenario.h"

namespace lumetra {

// The scenario merge as the editor uses it: undo and replacements merge view state like
// content, and the read-only guard compares scenarios without their view state.
namespace ScenarioRules {

Scenario undoMerge(const Scenario &base, const Scenario &local, const Scenario &remote);
bool sameContent(const Scenario &a, const Scenario &b);

// The answer to "keep mine" (or "take theirs") after both sides changed the same values:
// `merged` is the merge that puts `side` first and `otherWay` the one in the other order.
// Where they disagree the value is `side`'s exactly, never a text made of both (two
// insertions at one place merge into one text, in an order that depends on who comes first);
// elsewhere it is `merged`.
Scenario keepingSide(const Scenario &merged, const Scenario &otherWay, const Scenario &side);

} // namespace ScenarioRules

} // namespace lumetra
