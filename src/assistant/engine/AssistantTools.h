#pragma once

#include "model/Activity.h"
#include "model/JSONValue.h"
#include "model/Scenario.h"

#include <QString>
#include <QStringList>

// The tools the model may call over the turn's working copy, the analysis sent with every
// request, and the completion and validation of the scenarios a model writes. Every refusal the
// model may correct is a ScenarioError; a catalogue that failed to load throws its own error.
namespace lumetra::AssistantTools {

// Items per page of the "catalog" tool.
inline constexpr qsizetype catalogPageSize = 40;

// The keys "update_activity" may change; "id" is not among them.
const QStringList &editableActivityKeys();

// Runs one tool call. Editing tools replace `scenario` with its validated form on success and
// leave it untouched on failure; `reference` is what validation accepts without catalogue checks.
JSONValue run(const QString &name, const JSONObject &arguments, Scenario &scenario,
              const Scenario &reference);

// {"minutes", "planned_minutes", "activities", "moments", "minutes_by_type",
// "minutes_by_evaluation", "minutes_by_group", "moments_without_objectives"}.
JSONValue analysis(const Scenario &scenario);

// The model's scenario laid over `reference`: records named by id keep what the model leaves
// out, new ones get defaults and ids, outcomes and AIAS values take their catalogue form.
// Marker keys ("_lumetra…") of the model are dropped. Never fails.
Scenario completed(const JSONObject &value, const Scenario &reference);
// The strict reading of the candidate, then its competencies, outcomes and school system checked
// against the catalogues, except what `reference` already holds. Returns the scenario to propose,
// without marker keys.
Scenario validated(const Scenario &candidate, const Scenario &reference);
// The short forms of "aias" (a level 1 to 5, "not_applicable", "undecided") become the object;
// an object gains its version. Anything else is left for validation.
void expandAIAS(Activity &activity);
// Refuses a new activity without type, teaching mode, AIAS level, description or instructions.
void requireComplete(const Activity &activity);

} // namespace lumetra::AssistantTools
