#pragma once

#include "model/Activity.h"
#include "model/JSONValue.h"
#include "model/Moment.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace lumetra {

// The whole scenario document. Only `fields` is stored, so keys unknown to the program survive.
class Scenario
{
public:
    // Largest document that decoding accepts, in bytes.
    static constexpr qsizetype maxDocumentBytes = 20'000'000;

    Scenario() = default;
    explicit Scenario(JSONObject fields)
        : fields(std::move(fields))
    {
    }

    JSONObject fields;

    JSONObject meta() const;
    QString name() const;

    // One moment per element of "sessions"; an element that is not an object reads as empty.
    QList<Moment> moments() const;
    // Always writes the list, even an empty one.
    void setMoments(const QList<Moment> &moments);
    std::optional<Moment> moment(qsizetype index) const;
    // Replaces an existing element only; never appends.
    void setMoment(const Moment &moment, qsizetype index);
    // Nothing when the moment element is not a non-empty object with an "activities" list.
    std::optional<Activity> activity(qsizetype moment, qsizetype activity) const;
    void setActivity(const Activity &value, qsizetype moment, qsizetype activity);

    // Sum of Moment::duration over the moments: Activity::countedDuration of every activity.
    double duration() const;
    qsizetype activityCount() const;

    // A new untitled scenario in the current interface language, without moments.
    static Scenario blank();

    // The one gate for scenarios entering the program. Lenient mode repairs missing or repeated
    // ids; strict mode (assistant proposals) refuses them and also checks codes, texts, AIAS
    // levels and that there is a title, a moment and an activity. Throws ScenarioError.
    static Scenario decode(const JSONValue &value, bool strict = false);
    // Refuses more than maxDocumentBytes before parsing; syntax errors are JSONSyntaxError.
    static Scenario decode(QByteArrayView bytes, bool strict = false);

    bool operator==(const Scenario &other) const { return fields == other.fields; }
};

} // namespace lumetra
