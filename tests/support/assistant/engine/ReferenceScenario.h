#pragma once

#include "model/JSONValue.h"
#include "model/Scenario.h"
#include "model/ScenarioError.h"
#include "support/TestEnvironment.h"

#include <QString>

#include <ostream>

namespace lumetra {

// Failures show the JSON text rather than bytes.
inline void PrintTo(const JSONValue &value, std::ostream *out)
{
    *out << value.toJson({.pretty = false}).toStdString();
}
inline void PrintTo(const JSONObject &value, std::ostream *out) { PrintTo(JSONValue(value), out); }

} // namespace lumetra

namespace lumetra::test {

inline JSONObject object(QByteArrayView json) { return JSONValue::parse(json).toObject(); }

// The message of the ScenarioError the body throws, or "(no error)".
template <typename F> QString scenarioErrorOf(F &&body)
{
    try {
        body();
    } catch (const ScenarioError &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

// A scenario open in the editor: two moments, three activities, two outcomes (one of them
// outside the Bloom catalogue), a competency outside the catalogue, system "fr" level "5e".
inline Scenario referenceScenario()
{
    return Scenario::decode(fixture(QStringLiteral("assistant/reference-scenario.json")));
}

} // namespace lumetra::test
