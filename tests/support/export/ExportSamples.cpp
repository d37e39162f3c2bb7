/*
 * Parses the export sample fixture and wraps its root object directly in a Scenario.
 */
#include "support/export/ExportSamples.h"

#include "support/TestEnvironment.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace lumetra::test {

Scenario sampleScenario()
{
    return Scenario(JSONValue::parse(fixture(u"export/sample-scenario.json"_s)).toObject());
}

} // namespace lumetra::test
