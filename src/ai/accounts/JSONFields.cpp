/*
 * Reads string members of a JSON object and leaves the choice of error to the caller, through a
 * plain function pointer that a capturing lambda cannot fill.
 */
#include "ai/accounts/JSONFields.h"

namespace lumetra::JSONFields {

QString requiredString(const JSONObject &object, const QString &key, ScenarioError (*failure)())
{
    const JSONValue *value = object.find(key);
    // Only presence and type are tested; an empty string passes.
    if (!value || !value->string())
        throw failure();
    return *value->string();
}

std::optional<QString> optionalString(const JSONObject &object, const QString &key,
                                      ScenarioError (*failure)())
{
    const JSONValue *value = object.find(key);
    if (!value || value->isNull())
        return std::nullopt;
    if (!value->string())
        throw failure();
    return *value->string();
}

} // namespace lumetra::JSONFields
