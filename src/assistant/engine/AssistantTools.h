#pragma once

#include "model/Activity.h"
#include "model/JSONValue.h"
#include "model/Scenario.h"

// The tools the model may call over the turn's working copy, the analysis sent with every
// request, and the completion and validation of the scenarios a model writes.
namespace lumetra::AssistantTools {

// {"minutes", "planned_minutes", "activities", "moments", "minutes_by_type",
// "minutes_by_evaluation", "minutes_by_group", "moments_without_objectives"}.
JSONValue analysis(const Scenario &scenario);

} // namespace lumetra::AssistantTools
