#pragma once

#include "model/Scenario.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// The edits the panes make, each a pure function from scenario to scenario. Moments and
// activities are found by id; an id that is not there leaves the scenario as it was, so a
// stale view can never write to the wrong record. Records an edit does not touch keep sharing
// storage with the input, which is what makes change detection cheap.
namespace ScenarioEdits {

// Meta fields ("name", "dayHours", "sliders", ...); the value is stored as given.
Scenario setMeta(const Scenario &scenario, const QString &key, const JSONValue &value);
Scenario setName(const Scenario &scenario, const QString &name);
// Root-level keys ("intentionsCollapsed", "allNotesExpanded", "topPanelCollapsed").
Scenario setRootField(const Scenario &scenario, const QString &key, const JSONValue &value);

// Index of the moment in "sessions", or none.
std::optional<qsizetype> momentIndex(const Scenario &scenario, const QString &momentId);
// The moment holding the activity, or none.
std::optional<QString> momentOfActivity(const Scenario &scenario, const QString &activityId);

// Inserts at `index` (clamped into the list), or appends when none.
Scenario addMoment(const Scenario &scenario, const Moment &moment,
                   std::optional<qsizetype> index = std::nullopt);
// A copy with fresh ids for the moment and its activities, right after the original.
Scenario duplicateMoment(const Scenario &scenario, const QString &momentId);
// Moves the moment to `index` in the list without it (clamped).
Scenario moveMoment(const Scenario &scenario, const QString &momentId, qsizetype index);
Scenario deleteMoment(const Scenario &scenario, const QString &momentId);
Scenario setMomentField(const Scenario &scenario, const QString &momentId, const QString &key,
                        const JSONValue &value);

Scenario addActivity(const Scenario &scenario, const QString &momentId, const Activity &activity,
                     std::optional<qsizetype> index = std::nullopt);
// A copy with a fresh id, right after the original.
Scenario duplicateActivity(const Scenario &scenario, const QString &activityId);
// Moves the activity into the target moment at `index` of its list without the activity
// (clamped); nothing happens when the target moment is not there.
Scenario moveActivity(const Scenario &scenario, const QString &activityId,
                      const QString &toMomentId, qsizetype index);
Scenario deleteActivity(const Scenario &scenario, const QString &activityId);
Scenario setActivityField(const Scenario &scenario, const QString &activityId, const QString &key,
                          const JSONValue &value);
// The activity's competencies: "tools" holds their identifiers, in the order given.
Scenario setTools(const Scenario &scenario, const QString &activityId, const QStringList &tools);
// The AIAS selection as `Activity::setAiasSelection` writes it.
Scenario setAias(const Scenario &scenario, const QString &activityId, const QString &selection);
// Stores clampedDuration(minutes).
Scenario setDuration(const Scenario &scenario, const QString &activityId, double minutes);

// Record-level halves of the edits above, for callers that find the record themselves.
// The record with a new id, everything else unchanged.
JSONObject withFreshId(JSONObject record);
// The moment's copy: fresh ids for it and its activities, titled with " — copie".
JSONObject momentCopy(JSONObject moment);
// The activity with the AIAS selection as `Activity::setAiasSelection` writes it.
JSONObject withAias(JSONObject activity, const QString &selection);

// The duration an editing view stores: within 1 to Activity::maxDuration, 1 when not finite.
double clampedDuration(double minutes);

} // namespace ScenarioEdits

} // namespace lumetra
