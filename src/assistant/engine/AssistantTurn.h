#pragma once

#include "assistant/engine/AssistantDocument.h"
#include "model/JSONValue.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumetra {

// One entry of the conversation history.
struct AssistantTurn
{
    enum class Role { user, assistant };

    Role role = Role::user;
    QString content;
    // The files attached to a teacher's message. An absent list and an empty one differ.
    std::optional<QList<AssistantDocument>> documents;

    bool operator==(const AssistantTurn &other) const = default;

    // "user" or "assistant".
    static QString roleName(Role role);
    // Throws ScenarioError for any other text.
    static Role roleFromName(const QString &name);

    // {"role", "content"} and "documents" when the list is present.
    JSONValue toJSON() const;
    // Throws ScenarioError for a missing or mistyped key or an unknown role.
    static AssistantTurn fromJSON(const JSONValue &value);
};

} // namespace lumetra
