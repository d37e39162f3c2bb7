#pragma once

#include "model/Choice.h"
#include "model/Scenario.h"

#include <QList>
#include <QString>

namespace lumetra {

// One lane of the chronology: the activities carrying `value` under `key` are drawn in it.
struct TimelineLane
{
    QString key;
    QString value;
    QString label;

    QString id() const { return key + u':' + value; }
    bool operator==(const TimelineLane &) const = default;

    // The lanes stored under "partitionLineConfig", or one per location mode when absent.
    static QList<TimelineLane> lanes(const Scenario &scenario);
};

// Widths of a moment's blocks on a track W wide: W × m ÷ max(S, 1), in activity order; every
// lane uses the same widths so one activity stands at the same place in each.
QList<double> timelineBlockWidths(const QList<Activity> &activities, double width);
// "PRO 15m": the type label's first three letters in upper case and the weight.
QString timelineBlockText(const Activity &activity, const QList<Choice> &types);

// The lane configuration sheet's reading and writing of "partitionLineConfig".
namespace TimelineConfiguration {

struct Group
{
    QString key;
    QString title; // translated
    QList<Choice> choices;
};

// The five dimensions offered, in the interface language.
QList<Group> groups();
// The stored entries; the default location-mode entries when the key is absent.
JSONArray stored(const Scenario &scenario);
bool isShown(const JSONArray &stored, const QString &category, const QString &choiceId);
// Drops the choice's entries of the category and appends one with the new state.
Scenario setShown(const Scenario &scenario, const QString &category, const Choice &choice,
                  bool shown);

} // namespace TimelineConfiguration

} // namespace lumetra
