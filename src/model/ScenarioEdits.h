#pragma once

#include "model/Scenario.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// A moment as a view holds it: its id and the position it stood at when the view was built. The
// position only picks among moments sharing the id and is checked against it: once the list has
// shifted (a sync, an undo, a merge), the first moment with the id is taken, and none once the
// id is gone. An id alone is an address too.
struct MomentAddress
{
    MomentAddress() = default;
    MomentAddress(const QString &id)
        : id(id)
    {
    }
    MomentAddress(qsizetype index, const QString &id)
        : index(index)
        , id(id)
    {
    }

    qsizetype index = -1;
    QString id;

    bool operator==(const MomentAddress &) const = default;
};

// An activity the same way, looked for in its moment only. An id alone looks in every moment and
// takes the first activity with it.
struct ActivityAddress
{
    ActivityAddress() = default;
    ActivityAddress(const QString &id)
        : id(id)
    {
    }
    ActivityAddress(const MomentAddress &moment, qsizetype index, const QString &id)
        : moment(moment)
        , index(index)
        , id(id)
    {
    }

    MomentAddress moment;
    qsizetype index = -1;
    QString id;

    bool operator==(const ActivityAddress &) const = default;
};

// Where an address stands now: indexes into "sessions" and into that moment's "activities".
struct ActivityPosition
{
    qsizetype moment = 0;
    qsizetype activity = 0;

    bool operator==(const ActivityPosition &) const = default;
};

// The edits the panes make, each a pure function from scenario to scenario. Records are found
// through their address; an address that finds nothing leaves the scenario as it was, so a stale
// view can never write to the wrong record. An empty id finds nothing. Records an edit does not
// touch keep sharing storage with the input, which is what makes change detection cheap.
namespace ScenarioEdits {

std::optional<qsizetype> resolve(const Scenario &scenario, const MomentAddress &moment);
std::optional<ActivityPosition> resolve(const Scenario &scenario, const ActivityAddress &activity);

// Meta fields ("name", "dayHours", "sliders", ...); the value is stored as given.
Scenario setMeta(const Scenario &scenario, const QString &key, const JSONValue &value);
Scenario setName(const Scenario &scenario, const QString &name);
// Root-level keys ("intentionsCollapsed", "allNotesExpanded", "topPanelCollapsed").
Scenario setRootField(const Scenario &scenario, const QString &key, const JSONValue &value);

// Index of the first moment with the id in "sessions", or none.
std::optional<qsizetype> momentIndex(const Scenario &scenario, const QString &momentId);
// The moment holding the first activity with the id, or none.
std::optional<QString> momentOfActivity(const Scenario &scenario, const QString &activityId);

// "Moment n", n counting the elements of "sessions" of any kind, plus one.
QString newMomentTitle(const Scenario &scenario);
// Inserts at `index` (clamped into the list), or appends when none.
Scenario addMoment(const Scenario &scenario, const Moment &moment,
                   std::optional<qsizetype> index = std::nullopt);
// A copy with fresh ids for the moment and its activities, titled with " — copie", right after
// the original.
Scenario duplicateMoment(const Scenario &scenario, const MomentAddress &moment);
// Moves the moment to `index` in the list without it (clamped).
Scenario moveMoment(const Scenario &scenario, const MomentAddress &moment, qsizetype index);
// Moves the moment `offset` places along the list; nothing when that would leave the list.
Scenario shiftMoment(const Scenario &scenario, const MomentAddress &moment, qsizetype offset);
// Every moment with the id goes.
Scenario deleteMoment(const Scenario &scenario, const QString &momentId);
Scenario setMomentField(const Scenario &scenario, const MomentAddress &moment, const QString &key,
                        const JSONValue &value);

Scenario addActivity(const Scenario &scenario, const MomentAddress &moment,
                     const Activity &activity, std::optional<qsizetype> index = std::nullopt);
// A copy with a fresh id and everything else unchanged, right after the original.
Scenario duplicateActivity(const Scenario &scenario, const ActivityAddress &activity);
// Moves the activity into the target moment at `index` of its list without the activity
// (clamped); nothing happens when the target moment is not there.
Scenario moveActivity(const Scenario &scenario, const ActivityAddress &activity,
                      const MomentAddress &toMoment, qsizetype index);
// Moves the activity `offset` places along its moment; nothing when that would leave the list.
Scenario shiftActivity(const Scenario &scenario, const ActivityAddress &activity, qsizetype offset);
// Removes this one activity, also when another one shares its id.
Scenario deleteActivity(const Scenario &scenario, const ActivityAddress &activity);
Scenario setActivityField(const Scenario &scenario, const ActivityAddress &activity,
                          const QString &key, const JSONValue &value);
// The activity's competencies: "tools" holds their identifiers, in the order given.
Scenario setTools(const Scenario &scenario, const ActivityAddress &activity,
                  const QStringList &tools);
// Every copy of the competency's id leaves "tools"; ticking appends it once at the end. Other
// elements, of any kind, stay in order, and "tools" becomes a list if it was something else.
Scenario setCompetency(const Scenario &scenario, const ActivityAddress &activity,
                       const QString &competencyId, bool on);
// Drops every element of "tools" equal to `element`; "tools" stays, possibly empty.
Scenario removeTool(const Scenario &scenario, const ActivityAddress &activity,
                    const JSONValue &element);
// The AIAS selection as `Activity::setAiasSelection` writes it.
Scenario setAias(const Scenario &scenario, const ActivityAddress &activity,
                 const QString &selection);
// Stores clampedDuration(minutes).
Scenario setDuration(const Scenario &scenario, const ActivityAddress &activity, double minutes);

// The duration an editing view stores: within 1 to Activity::maxDuration, 1 when not finite.
double clampedDuration(double minutes);

} // namespace ScenarioEdits

} // namespace lumetra
