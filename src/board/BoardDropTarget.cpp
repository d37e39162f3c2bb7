/*
 * Turns a drop into a scenario edit. Ids are resolved to positions first, then the zone and side
 * become the destination index handed to ScenarioEdits, and the caller's scenario is replaced only
 * after the result proves to differ. A dragged moment is accepted only by Moment zones, a dragged
 * activity only by Activity and End zones.
 */
#include "board/BoardDrag.h"
#include "model/ScenarioEdits.h"

#include <limits>

namespace lumetra {

bool BoardDropTarget::apply(const BoardDrag &drag, const QString &to, bool after,
                            Scenario &scenario) const
{
    const std::optional<qsizetype> i = ScenarioEdits::resolve(scenario, MomentAddress(drag.moment));
    const std::optional<qsizetype> j = ScenarioEdits::resolve(scenario, MomentAddress(to));
    if (!i || !j)
        return false;

    Scenario next;
    if (!drag.activity) {
        if (kind != Kind::Moment || *i == *j)
            return false;
        // The destination counts the list without the dragged moment, so one taken from before the
        // target lowers it by one: moving 0 after 2 gives 2 + 1 - 1 = 2, moving it before 2 gives
        // 1.
        const qsizetype destination = *j + (after ? 1 : 0) - (*i < *j ? 1 : 0);
        next = ScenarioEdits::moveMoment(scenario, drag.moment, destination);
    } else {
        if (kind == Kind::Moment)
            return false;
        const ActivityAddress dragged(drag.moment, -1, *drag.activity);
        const std::optional<ActivityPosition> from = ScenarioEdits::resolve(scenario, dragged);
        if (!from)
            return false;
        // The end of the list, or beside the target counted in the list without the dragged one.
        qsizetype index = std::numeric_limits<qsizetype>::max();
        if (kind == Kind::Activity) {
            if (activity == *drag.activity)
                return false;
            const std::optional<ActivityPosition> target =
                ScenarioEdits::resolve(scenario, ActivityAddress(to, -1, activity));
            if (!target)
                return false;
            const bool below = *i == *j && from->activity < target->activity;
            index = target->activity - (below ? 1 : 0) + (after ? 1 : 0);
        }
        next = ScenarioEdits::moveActivity(scenario, dragged, to, index);
    }
    // An edit that finds nothing to change hands back the scenario it was given.
    if (next.fields.isSharedWith(scenario.fields))
        return false;
    scenario = std::move(next);
    return true;
}

} // namespace lumetra
