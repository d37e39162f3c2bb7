#pragma once

#include "model/Moment.h"

#include <QString>

namespace lumetra {

// What a grid moment row shows: its title and the minutes of its activities, each counted as
// its duration field shows it (10 when absent, 0 when not a number).
struct GridMomentSummary
{
    QString title;
    double duration = 0;

    static GridMomentSummary of(const Moment &moment)
    {
        const JSONValue *title = moment.fields.find(QStringLiteral("title"));
        double minutes = 0;
        for (const Activity &activity : moment.activities())
            minutes += activity.duration();
        return {title && title->string() ? *title->string() : QString(), minutes};
    }

    bool operator==(const GridMomentSummary &) const = default;
};

} // namespace lumetra
