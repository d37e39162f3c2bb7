#pragma once

#include "model/Scenario.h"
#include "model/ScenarioChanges.h"

#include <QList>
#include <QString>

namespace lumetra {

// The figures of the board header: read from the raw lists so that malformed elements count
// as the header shows them (a non-object moment is a moment without activities; a
// non-object activity is not an activity).
struct BoardFigures
{
    struct Segment
    {
        QString type;
        double minutes = 0;
        bool operator==(const Segment &) const = default;
    };

    QList<Segment> segments;
    double totalMinutes = 0;
    qsizetype momentCount = 0;
    qsizetype activityCount = 0;

    static BoardFigures from(const Scenario &scenario);
    // Whether the figures of `after` may differ from those of `before`, given what changed
    // between them: a list change may, an activity's other fields than its type and duration
    // never do. Costs the changed activities, not the scenario, so a keystroke in a title does
    // not sum the whole scenario again.
    static bool mayDiffer(const Scenario &before, const Scenario &after,
                          const ScenarioChanges &changes);
    bool operator==(const BoardFigures &) const = default;
};

// One row of the sidebar's moment list.
struct SidebarMomentRow
{
    qsizetype index = 0;
    // The moment's title when it is a string, else "" (shown as "Sans titre").
    QString title;
    double duration = 0;
    QString dominantType;

    static SidebarMomentRow from(const Moment &moment, qsizetype index);
    bool operator==(const SidebarMomentRow &) const = default;
};

// Minutes as the window shows them: the current locale, no decimals for whole numbers.
QString formatMinutes(double minutes);

} // namespace lumetra
