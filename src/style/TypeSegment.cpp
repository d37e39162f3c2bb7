/*
 * Flattens a scenario's sessions and their activities into one list of types and durations, in
 * document order. Entries of an unexpected shape are passed over without an error, so a malformed
 * scenario gives a shorter or an empty list.
 */
#include "style/TypeSegment.h"

#include "model/Activity.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace lumetra {

QList<TypeSegment> TypeSegment::from(const JSONObject &scenarioFields)
{
    QList<TypeSegment> segments;
    const JSONValue *sessions = scenarioFields.find(u"sessions"_s);
    if (!sessions || !sessions->isArray())
        return segments;
    for (const JSONValue &moment : *sessions->array()) {
        const JSONObject *momentObject = moment.object();
        if (!momentObject)
            continue;
        const JSONValue *activities = momentObject->find(u"activities"_s);
        // A moment without an activities array adds nothing, and the moments after it are still
        // read.
        if (!activities || !activities->isArray())
            continue;
        for (const JSONValue &activity : *activities->array()) {
            const JSONObject *fields = activity.object();
            if (!fields)
                continue;
            TypeSegment segment;
            const JSONValue *type = fields->find(u"type"_s);
            segment.type = !type ? u"undefined"_s : type->isString() ? *type->string() : QString();
            segment.duration = Activity::durationOf(*fields);
            segments.append(segment);
        }
    }
    return segments;
}

size_t qHash(const TypeSegment &segment, size_t seed)
{
    // Takes the same two fields as the defaulted equality, so that equal segments hash alike.
    return qHashMulti(seed, segment.type, segment.duration);
}

} // namespace lumetra
