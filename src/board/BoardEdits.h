#pragma once

#include "model/Scenario.h"

#include <QString>

namespace lumetra {

// Where a card stands: its position, checked against the id it was built for. A stale
// position falls back to the first record with the id, so a card never writes to a record it
// does not show; when neither matches the edit changes nothing.
struct MomentRef
{
    qsizetype index = 0;
    QString id;
    bool operator==(const MomentRef &) const = default;
};

struct ActivityRef
{
    MomentRef moment;
    qsizetype index = 0;
    QString id;
    bool operator==(const ActivityRef &) const = default;
};

// The operations of the board and its cards, scenario to scenario. Positions matter because
// ids may repeat in a document from elsewhere: each edit touches the one record of its card.
namespace BoardEdits {

// "Moment n", n counting the elements of "sessions" of any kind, plus one.
QString newMomentTitle(const Scenario &scenario);
// The copy follows the source, titled with " — copie", with new ids for it and its activities.
Scenario duplicateMoment(const Scenario &scenario, const MomentRef &moment);
// Swaps with the neighbour `offset` places away; nothing when either is out of range.
Scenario moveMoment(const Scenario &scenario, qsizetype index, qsizetype offset);
Scenario setMomentText(const Scenario &scenario, const MomentRef &moment, const QString &key,
                       const QString &text);

Scenario addActivity(const Scenario &scenario, const MomentRef &moment);
// The copy follows the source with a new id and everything else unchanged.
Scenario duplicateActivity(const Scenario &scenario, const ActivityRef &activity);
Scenario moveActivity(const Scenario &scenario, const ActivityRef &activity, qsizetype offset);
// Removes this one activity, also when another one shares its id.
Scenario removeActivity(const Scenario &scenario, const ActivityRef &activity);
Scenario setActivityField(const Scenario &scenario, const ActivityRef &activity, const QString &key,
                          const JSONValue &value);
Scenario setAias(const Scenario &scenario, const ActivityRef &activity, const QString &selection);
// What the user typed, clamped into 1 to 100000 (1 when not finite).
Scenario setDuration(const Scenario &scenario, const ActivityRef &activity, double typed);
// Every copy of the id goes; ticking appends it once at the end. Other elements stay in order.
Scenario setCompetency(const Scenario &scenario, const ActivityRef &activity, const QString &id,
                       bool on);
// Drops every element equal to `element`; "tools" stays, possibly empty.
Scenario removeTool(const Scenario &scenario, const ActivityRef &activity,
                    const JSONValue &element);

} // namespace BoardEdits

} // namespace lumetra
