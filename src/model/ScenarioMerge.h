#pragma once

#include "model/Scenario.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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
// The same order for ids given as numbers below a bound, each number standing for one
// canonical id. Its scratch space is kept from call to call, so that ordering many short lists
// over one large set of ids costs what the lists hold, not the set.
class IdOrder
{
public:
    explicit IdOrder(size_t bound);
    // keep holds each number once; name(n) is the id that n stands for, read only for the ids
    // found in no list.
    std::vector<int> operator()(const std::vector<int> &base, const std::vector<int> &local,
                                const std::vector<int> &remote, const std::vector<int> &keep,
                                const std::function<const QString &(int)> &name);

private:
    bool keptBaseOrder(const std::vector<int> &side, const std::vector<int> &base);

    // A number is marked in a table when its entry holds the current epoch.
    std::vector<std::uint32_t> m_keep, m_inBase, m_inSide, m_placed;
    std::vector<int> m_next;
    std::uint32_t m_epoch = 0, m_sideEpoch = 0;
};

// The elements of list that occur in other, in list's order.
QStringList relative(const QStringList &list, const QStringList &other);

} // namespace ScenarioMerge

} // namespace lumetra
