#pragma once

#include "model/Scenario.h"

#include <QList>
#include <QString>

#include <utility>

namespace lumetra {

// What differs between two versions of a scenario, as the views need to know it. Records that
// share storage are skipped without a look inside, so an edit of one field costs a walk over
// the moment and activity lists, not over their contents.
struct ScenarioChanges
{
    // "meta" without "boardLayout", and root keys other than the moment list and view state.
    bool meta = false;
    // The root view state keys and meta "boardLayout".
    bool viewState = false;
    // Moments added, removed or reordered.
    bool momentList = false;
    // Moments present in both whose own fields (all but "activities") differ.
    QList<QString> moments;
    // Moments present in both whose activities were added, removed or reordered.
    QList<QString> activityLists;
    // (moment id, activity id) of activities present in the same moment in both that differ.
    QList<std::pair<QString, QString>> activities;

    bool isEmpty() const
    {
        return !meta && !viewState && !momentList && moments.isEmpty() && activityLists.isEmpty() &&
               activities.isEmpty();
    }

    static ScenarioChanges between(const Scenario &before, const Scenario &after);
};

} // namespace lumetra
