#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace lumetra {

// The scenario merge: the root map by the generic rules, the moments and activities by id.
namespace ScenarioMerge {

// Keys holding panel state rather than content.
const QSet<QString> &viewStateKeys();      // root
const QSet<QString> &viewStateMetaKeys();  // "meta"
const QSet<QString> &viewStateMomentKeys(); // each moment

// The ids of keep, each once, in merged order: the side that reordered leads, the other
// side's and then base's ids follow their predecessors; ids found in no list come last,
// sorted.
QStringList order(const QStringList &base, const QStringList &local, const QStringList &remote,
                  const QSet<QString> &keep);
// The elements of list that occur in other, in list's order.
QStringList relative(const QStringList &list, const QStringList &other);

} // namespace ScenarioMerge

} // namespace lumetra
