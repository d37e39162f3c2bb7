#pragma once

#include "model/JSONValue.h"

#include <QString>

namespace lumetra {

// A new identifier for a moment or an activity: a random UUID, upper case, without braces.
QString newRecordId();
// The "id" of a moment or activity element: the text when it is a string, else "" (also for an
// element that is not an object).
QString recordId(const JSONValue &element);

// One element of a moment's "activities" list; every property reads or writes a key of `fields`.
class Activity : public JSONRecord
{
public:
    // Minutes counted for an activity without a duration.
    static constexpr double defaultDuration = 10;
    // Valid durations lie in 0 < d <= maxDuration.
    static constexpr double maxDuration = 100000;

    Activity() = default;
    explicit Activity(JSONObject fields)
        : JSONRecord{std::move(fields)}
    {
    }

    QString id() const;
    // An activity's own minutes, as its card and the analysis show them: the number when
    // "duration" is one, 0 when it holds something else, 10 when it is absent.
    double duration() const { return durationOf(fields); }
    // The same rule over raw activity fields, for views that walk the JSON lists.
    static double durationOf(const JSONObject &fields);
    // The minutes an element of "activities" adds to a moment's and a scenario's total: the
    // number when "duration" is one, else 10 (also for an element that is not a non-empty
    // object).
    static double countedDuration(const JSONValue &element);

    // "1" to "5" for a specified level, else "not_applicable" or "undecided".
    QString aiasSelection() const;
    // A decimal integer is stored as a specified level (unchecked); any other text as the status.
    void setAiasSelection(const QString &selection);

    // Every key of a new activity with its default, and a fresh id.
    static Activity blank();

    bool operator==(const Activity &other) const { return fields == other.fields; }
};

} // namespace lumetra
