#pragma once

#include "model/Activity.h"
#include "model/Choice.h"
#include "panels/LearningSlice.h"

#include <QColor>
#include <QList>
#include <QString>

namespace lumetra::LearningStatistics {

// Minutes of the activities per choice of one dimension ("type", "groupMode",
// "teachingMode", "syncMode", "locationMode" or "evaluationMode"), in the order
// of the choice list. Values that are no choice's id, and choices without
// minutes, give no slice.
QList<LearningSlice> slices(const QList<Activity> &activities, const QString &key,
                            const QList<Choice> &choices);

// Minutes per AIAS level: undecided, not applicable, then levels 1 to 5.
QList<LearningSlice> aias(const QList<Activity> &activities);

// The six colours of every dimension but the learning type, by position in the
// choice list.
const QList<QColor> &palette();

} // namespace lumetra::LearningStatistics
