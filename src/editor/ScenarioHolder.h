#pragma once

#include "model/Scenario.h"

namespace lumetra {

// The document behind an editor window, as its undo steps read and write it.
class ScenarioHolder
{
public:
    virtual ~ScenarioHolder() = default;
    virtual Scenario currentScenario() const = 0;
    // Writes the scenario into the document, which then counts as edited.
    virtual void writeScenario(const Scenario &scenario) = 0;
};

} // namespace lumetra
