/*
 * Loads the sample scenario from its JSON fixture and gathers its moment ids in a set, where order
 * and duplicates are lost.
 */
#include "ExportSamples.h"

#include "support/TestEnvironment.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace lumetra::test {

Scenario sampleScenario()
{
    return Scenario(JSONValue::parse(fixture(u"export/sample-scenario.json"_s)).toObject());
}

QSet<QString> allMoments(const Scenario &scenario)
{
    QSet<QString> ids;
    for (const Moment &moment : scenario.moments())
        ids.insert(moment.id());
    return ids;
}

} // namespace lumetra::test
