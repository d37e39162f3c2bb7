#pragma once

#include "model/Activity.h"
#include "model/JSONValue.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumetra {

// One element of the scenario's "sessions" list; every property reads or writes a key of `fields`.
class Moment : public JSONRecord
{
public:
    Moment() = default;
    explicit Moment(JSONObject fields)
        : JSONRecord{std::move(fields)}
    {
    }

    QString id() const;

    // One activity per element of "activities"; an element that is not an object reads as empty.
    QList<Activity> activities() const;
    // Always writes the list, even an empty one.
    void setActivities(const QList<Activity> &activities);
    std::optional<Activity> activity(qsizetype index) const;
    // Replaces an existing element only; never appends.
    void setActivity(const Activity &activity, qsizetype index);

    // Sum of Activity::countedDuration over the activities (one without a numeric duration
    // counts 10).
    double duration() const;
    // The learning type with the most minutes; ties go to the type listed first.
    QString dominantType() const;

    // The title defaults to the translated "Nouveau moment" only when none is given.
    static Moment blank(const std::optional<QString> &title = std::nullopt);

    bool operator==(const Moment &other) const { return fields == other.fields; }
};

} // namespace lumetra
