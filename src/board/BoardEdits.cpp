/*
 * Carries out the board's edits on the JSON tree and returns the result, leaving the given
 * scenario as it was. An edit copies the "sessions" array, finds its record (by position and id,
 * except in moveMoment, which goes by position alone), changes it and puts the nested arrays back
 * into a copy of the scenario. changeActivity works through changeActivities, and that through
 * changeMoment, each handing its body a deeper level. When the record is not found, the given
 * scenario comes back.
 */
#include "board/BoardEdits.h"

#include "model/L10n.h"
#include "model/ScenarioEdits.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

const QString sessionsKey = u"sessions"_s;
const QString activitiesKey = u"activities"_s;
const QString idKey = u"id"_s;

// A record that is no object, or has no string id, yields a null QString. That compares equal to
// an empty one, so a reference with an empty id can still match such a record.
QString idOf(const JSONValue &record)
{
    const JSONObject *object = record.object();
    const JSONValue *id = object ? object->find(idKey) : nullptr;
    return id && id->string() ? *id->string() : QString();
}

std::optional<qsizetype> resolve(const JSONArray &list, qsizetype index, const QString &id)
{
    // The position is tried first because ids may repeat: in a list with ids a, b, a, position 2
    // with id a gives 2, while the stale position 1 with id a falls back to 0.
    if (index >= 0 && index < list.size() && idOf(list.at(index)) == id)
        return index;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (idOf(list.at(i)) == id)
            return i;
    }
    return std::nullopt;
}

// A missing or non-array "sessions" reads as empty. No reference resolves in an empty list, so the
// edits then return before writing and such a value is not overwritten.
JSONArray sessionsOf(const Scenario &scenario)
{
    const JSONValue *value = scenario.fields.find(sessionsKey);
    return value && value->array() ? *value->array() : JSONArray();
}

JSONArray activitiesOf(const JSONValue &moment)
{
    const JSONObject *object = moment.object();
    const JSONValue *value = object ? object->find(activitiesKey) : nullptr;
    return value && value->array() ? *value->array() : JSONArray();
}

Scenario withSessions(const Scenario &scenario, JSONArray sessions)
{
    Scenario next = scenario;
    next.fields.insert(sessionsKey, std::move(sessions));
    return next;
}

// `body` works on a copy of the moment and returns whether to keep it; on false the copy is
// dropped and the scenario is returned as given.
template <typename Body>
Scenario changeMoment(const Scenario &scenario, const MomentRef &ref, Body body)
{
    JSONArray sessions = sessionsOf(scenario);
    const std::optional<qsizetype> index = resolve(sessions, ref.index, ref.id);
    if (!index)
        return scenario;
    JSONObject moment = sessions.at(*index).toObject();
    if (!body(moment))
        return scenario;
    sessions.mutableAt(*index) = std::move(moment);
    return withSessions(scenario, std::move(sessions));
}

// `body` gets the activity list and the resolved index; it returns whether it changed the list.
template <typename Body>
Scenario changeActivities(const Scenario &scenario, const ActivityRef &ref, Body body)
{
    return changeMoment(scenario, ref.moment, [&](JSONObject &moment) {
        JSONArray activities = activitiesOf(moment);
        const std::optional<qsizetype> index = resolve(activities, ref.index, ref.id);
        if (!index || !body(activities, *index))
            return false;
        // The list goes back only after `body` accepted the change; the true returned next makes
        // changeMoment store the moment in turn.
        moment.insert(activitiesKey, std::move(activities));
        return true;
    });
}

// `body` has no say in whether the activity is stored: once the reference resolves, the activity
// is written back even if its fields kept the same values.
template <typename Body>
Scenario changeActivity(const Scenario &scenario, const ActivityRef &ref, Body body)
{
    return changeActivities(scenario, ref, [&](JSONArray &activities, qsizetype index) {
        JSONObject activity = activities.at(index).toObject();
        body(activity);
        activities.mutableAt(index) = std::move(activity);
        return true;
    });
}

// The activity's "tools" without any element equal to `element`, the others in order.
JSONArray toolsWithout(const JSONObject &activity, const JSONValue &element)
{
    const JSONValue *tools = activity.find(u"tools"_s);
    JSONArray kept;
    if (tools && tools->array()) {
        for (const JSONValue &tool : *tools->array()) {
            if (!(tool == element))
                kept.append(tool);
        }
    }
    return kept;
}

} // namespace

QString BoardEdits::newMomentTitle(const Scenario &scenario)
{
    // The number comes from the count, not from existing titles: with Moment 1, 2 and 3, removing
    // the first makes the next new one number 3 again.
    return L10n::fmt(u"Moment %lld"_s, qint64(sessionsOf(scenario).size() + 1));
}

Scenario BoardEdits::duplicateMoment(const Scenario &scenario, const MomentRef &moment)
{
    JSONArray sessions = sessionsOf(scenario);
    const std::optional<qsizetype> index = resolve(sessions, moment.index, moment.id);
    if (!index)
        return scenario;
    sessions.insert(*index + 1, ScenarioEdits::momentCopy(sessions.at(*index).toObject()));
    return withSessions(scenario, std::move(sessions));
}

// There is no id to check here, so `index` must be current. The two records trade places and those
// between stay put: in a, b, c, index 0 with offset 2 gives c, b, a.
Scenario BoardEdits::moveMoment(const Scenario &scenario, qsizetype index, qsizetype offset)
{
    JSONArray sessions = sessionsOf(scenario);
    const qsizetype target = index + offset;
    if (offset == 0 || index < 0 || target < 0 || index >= sessions.size() ||
        target >= sessions.size())
        return scenario;
    // A copy, not a reference: the next line overwrites this position before the value is stored
    // at the target.
    const JSONValue moved = sessions.at(index);
    sessions.mutableAt(index) = sessions.at(target);
    sessions.mutableAt(target) = moved;
    return withSessions(scenario, std::move(sessions));
}

Scenario BoardEdits::setMomentText(const Scenario &scenario, const MomentRef &moment,
                                   const QString &key, const QString &text)
{
    return changeMoment(scenario, moment, [&](JSONObject &fields) {
        fields.insert(key, text);
        return true;
    });
}

// A moment whose "activities" is missing or not an array gets a new list holding just the blank
// activity.
Scenario BoardEdits::addActivity(const Scenario &scenario, const MomentRef &moment)
{
    return changeMoment(scenario, moment, [&](JSONObject &fields) {
        JSONArray activities = activitiesOf(fields);
        activities.append(Activity::blank().fields);
        fields.insert(activitiesKey, std::move(activities));
        return true;
    });
}

Scenario BoardEdits::duplicateActivity(const Scenario &scenario, const ActivityRef &activity)
{
    return changeActivities(scenario, activity, [](JSONArray &activities, qsizetype index) {
        activities.insert(index + 1, ScenarioEdits::withFreshId(activities.at(index).toObject()));
        return true;
    });
}

Scenario BoardEdits::moveActivity(const Scenario &scenario, const ActivityRef &activity,
                                  qsizetype offset)
{
    return changeActivities(scenario, activity, [offset](JSONArray &activities, qsizetype index) {
        const qsizetype target = index + offset;
        // Returning false at either end of the list leaves the scenario as given, so moving the
        // last activity down changes nothing.
        if (offset == 0 || target < 0 || target >= activities.size())
            return false;
        const JSONValue moved = activities.at(index);
        activities.mutableAt(index) = activities.at(target);
        activities.mutableAt(target) = moved;
        return true;
    });
}

Scenario BoardEdits::removeActivity(const Scenario &scenario, const ActivityRef &activity)
{
    return changeActivities(scenario, activity, [](JSONArray &activities, qsizetype index) {
        // Removal goes by the resolved position, not by id. Taking out the only activity leaves an
        // empty "activities" array in the moment.
        activities.removeAt(index);
        return true;
    });
}

Scenario BoardEdits::setActivityField(const Scenario &scenario, const ActivityRef &activity,
                                      const QString &key, const JSONValue &value)
{
    return changeActivity(scenario, activity,
                          [&](JSONObject &fields) { fields.insert(key, value); });
}

Scenario BoardEdits::setAias(const Scenario &scenario, const ActivityRef &activity,
                             const QString &selection)
{
    return changeActivity(scenario, activity, [&](JSONObject &fields) {
        // withAias takes the whole object and returns it edited. `fields` is changeActivity's own
        // copy, so moving out of it does not reach the given scenario.
        fields = ScenarioEdits::withAias(std::move(fields), selection);
    });
}

Scenario BoardEdits::setDuration(const Scenario &scenario, const ActivityRef &activity,
                                 double typed)
{
    // setActivityField stores its value as it comes, so the clamping has to happen before the
    // call.
    return setActivityField(scenario, activity, u"duration"_s,
                            ScenarioEdits::clampedDuration(typed));
}

Scenario BoardEdits::setCompetency(const Scenario &scenario, const ActivityRef &activity,
                                   const QString &id, bool on)
{
    return changeActivity(scenario, activity, [&](JSONObject &fields) {
        const JSONValue element(id);
        // Removing first and appending after keeps the id from appearing twice: "c1", "x", "c1"
        // becomes "x", "c1" when ticked and "x" when unticked. Ticking an id already there
        // therefore moves it to the end.
        JSONArray kept = toolsWithout(fields, element);
        if (on)
            kept.append(element);
        fields.insert(u"tools"_s, std::move(kept));
    });
}

Scenario BoardEdits::removeTool(const Scenario &scenario, const ActivityRef &activity,
                                const JSONValue &element)
{
    return changeActivity(scenario, activity, [&](JSONObject &fields) {
        // An activity without a "tools" array gains an empty one here, even though there was
        // nothing to remove.
        fields.insert(u"tools"_s, toolsWithout(fields, element));
    });
}

} // namespace lumetra
