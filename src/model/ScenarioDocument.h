#pragma once

#include "model/Scenario.h"
#include "model/SyncDocumentIdentity.h"

#include <QByteArray>

#include <optional>

namespace lumetra {

// The document of an editor window: a scenario without its marker keys, and what the markers said.
struct ScenarioDocument
{
    Scenario scenario;
    bool enteredEditor = false;
    bool startWithAI = false;
    std::optional<SyncDocumentIdentity> syncIdentity;
    bool pendingUpload = false;

    ScenarioDocument() = default;
    // A scenario already in memory: markers removed, no identity, nothing pending.
    ScenarioDocument(Scenario scenario, bool enteredEditor, bool startWithAI);

    // A scenario freshly read from a file (any format, already decoded): takes its markers out.
    static ScenarioDocument fromImported(Scenario imported);

    // Removes "_lumetraMac" and answers the identity it held when well formed.
    static std::optional<SyncDocumentIdentity> extractIdentity(Scenario &scenario);

    // The bytes to save. Only JSON is written: any other target type is refused with the
    // message that sends the user to Save As.
    QByteArray saveData(bool targetIsJSON) const;

    // The one writer of scenario files: markers put back, keys sorted, pretty, "/" unescaped.
    static QByteArray data(const Scenario &scenario,
                           const std::optional<SyncDocumentIdentity> &identity, bool pendingUpload);

    bool operator==(const ScenarioDocument &other) const = default;
};

} // namespace lumetra
