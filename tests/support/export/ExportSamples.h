#pragma once

#include "model/Scenario.h"
#include "support/QtPrinting.h"
#include "support/RoundTrip.h"

namespace lumetra::test {

// tests/fixtures/export/sample-scenario.json, taken as it stands (not decoded).
Scenario sampleScenario();

} // namespace lumetra::test
