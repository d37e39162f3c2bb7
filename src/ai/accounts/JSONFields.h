#pragma once

#include "model/JSONValue.h"
#include "model/ScenarioError.h"

#include <QString>

#include <optional>

namespace lumetra::JSONFields {

// Throws what `failure` makes when the member is missing or not a string.
QString requiredString(const JSONObject &object, const QString &key, ScenarioError (*failure)());
// Nothing when the member is missing or null; throws what `failure` makes when it is not a string.
std::optional<QString> optionalString(const JSONObject &object, const QString &key,
                                      ScenarioError (*failure)());

} // namespace lumetra::JSONFields
