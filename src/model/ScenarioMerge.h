#pragma once

#include "model/Scenario.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// The scenario merge: the root map by the generic rules, the moments and activities by id.
namespace ScenarioMerge {

// Returns local when nothing is to merge; keepLocalViewState (the sync callers) keeps the local
// panel state, otherwise (undo, proposals) it merges like content. Never fails.
Scenario merge(const Scenario &base, const Scenario &local, const Scenario &remote,
               bool keepLocalViewState);

// A copy without the view-state keys of the root, of "meta" and of each moment.
Scenario withoutViewState(const Scenario &scenario);

// The first field that a local edit changed, as "scenario::key", "moment:id:key" or
// "activity:id:key" (empty key for a new record): activities first, then moments, then meta.
// None for deletions, moves, reordering and view state alone.
std::optional<QString> changedFocus(const Scenario &from, const Scenario &to);

// Keys holding panel state rather than content.
const QSet<QString> &viewStateKeys();       // root
const QSet<QString> &viewStateMetaKeys();   // "meta"
const QSet<QString> &viewStateMomentKeys(); // each moment

// The ids of keep, each once, in merged order: the side that reordered leads, the other
// side's and then base's ids follow their predecessors; ids found in no list come last,
// sorted.
QStringList order(const QStringList &base, const QStringList &local, const QStringList &remote,
                  const QSet<QString> &keep);
// The same for ids that are canonical already (no copies made).
QStringList orderCanonical(const QStringList &base, const QStringList &local,
                           const QStringList &remote, const QSet<QString> &keep);
// The elements of list that occur in other, in list's order.
QStringList relative(const QStringList &list, const QStringList &other);

} // namespace ScenarioMerge

} // namespace lumetra
