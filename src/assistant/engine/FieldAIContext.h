#pragma once

#include "model/JSONValue.h"
#include "model/Scenario.h"

#include <optional>

namespace lumetra {

// Where a field stands: the scenario, the moment that holds it or its activity, the activity.
struct FieldAIContext
{
    std::optional<Scenario> scenario;
    std::optional<Moment> moment;
    std::optional<Activity> activity;

    bool operator==(const FieldAIContext &) const = default;

    // What the model is told of the three parts, with codes given as labels of the interface
    // language; a part the context lacks is left out.
    JSONObject payload() const;
};

} // namespace lumetra
