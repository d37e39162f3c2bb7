#pragma once

#include "model/JSONValue.h"

#include <QString>
#include <QUuid>

namespace lumetra {

// The text of one attached file, as it travels with its message in the conversation.
struct AssistantDocument
{
    // Fresh for every record made, decoded ones included: two readings are two documents.
    QUuid id = QUuid::createUuid();
    QString name;
    QString text;
    bool truncated = false;

    bool operator==(const AssistantDocument &other) const = default;

    // {"name", "text", "truncated"}; the id is never written.
    JSONValue toJSON() const;
    // Requires the three keys with their types, ignores others; throws ScenarioError.
    static AssistantDocument fromJSON(const JSONValue &value);
};

} // namespace lumetra
