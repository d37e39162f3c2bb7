#include "model/ScenarioEdits.h"

#include "model/L10n.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

const QString sessionsKey = u"sessions"_s;
const QString activitiesKey = u"activities"_s;
const QString idKey = u"id"_s;

const JSONArray *sessionsOf(const Scenario &scenario)
{
    const JSONValue *value = scenario.fields.find(sessionsKey);
    return value ? value->array() : nullptr;
}

const JSONArray *activitiesOf(const JSONValue &moment)
{
    const JSONObject *object = moment.object();
    const JSONValue *value = object ? object->find(activitiesKey) : nullptr;
    return value ? value->array() : nullptr;
}

bool hasId(const JSONValue &element, const QString &id) { return recordId(element) == id; }

std::optional<qsizetype> indexIn(const JSONArray &list, const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (hasId(list.at(i), id))
            return i;
    }
    return std::nullopt;
}

struct ActivityPlace
{
    qsizetype moment = 0;
    qsizetype activity = 0;
};

std::optional<ActivityPlace> findActivity(const Scenario &scenario, const QString &id)
{
    const JSONArray *sessions = sessionsOf(scenario);
    if (!sessions || id.isEmpty())
        return std::nullopt;
    for (qsizetype m = 0; m < sessions->size(); ++m) {
        if (const JSONArray *activities = activitiesOf(sessions->at(m))) {
            if (const std::optional<qsizetype> a = indexIn(*activities, id))
                return ActivityPlace{m, *a};
        }
    }
    return std::nullopt;
}

qsizetype clampIndex(std::optional<qsizetype> index, qsizetype size)
{
    return index ? std::clamp<qsizetype>(*index, 0, size) : size;
}

Scenario withSessions(const Scenario &scenario, JSONArray sessions)
{
    Scenario next = scenario;
    next.fields.insert(sessionsKey, std::move(sessions));
    return next;
}

// Rewrites the moment object at `index`; the other elements keep their storage.
template <typename Body> Scenario changeMoment(const Scenario &scenario, qsizetype index, Body body)
{
    JSONArray sessions = *sessionsOf(scenario);
    JSONObject moment = sessions.at(index).toObject();
    body(moment);
    sessions.mutableAt(index) = std::move(moment);
    return withSessions(scenario, std::move(sessions));
}

template <typename Body>
Scenario changeActivities(const Scenario &scenario, qsizetype index, Body body)
{
    return changeMoment(scenario, index, [&](JSONObject &moment) {
        JSONArray activities = moment.value(activitiesKey).toArray();
        body(activities);
        moment.insert(activitiesKey, std::move(activities));
    });
}

template <typename Body>
Scenario changeActivity(const Scenario &scenario, const QString &activityId, Body body)
{
    const std::optional<ActivityPlace> place = findActivity(scenario, activityId);
    if (!place)
        return scenario;
    return changeActivities(scenario, place->moment, [&](JSONArray &activities) {
        JSONObject activity = activities.at(place->activity).toObject();
        body(activity);
        activities.mutableAt(place->activity) = std::move(activity);
    });
}

} // namespace

JSONObject ScenarioEdits::withFreshId(JSONObject record)
{
    record.insert(idKey, newRecordId());
    return record;
}

JSONObject ScenarioEdits::momentCopy(JSONObject moment)
{
    JSONObject copy = withFreshId(std::move(moment));
    copy.insert(u"title"_s, QString(copy.value(u"title"_s).toString() + L10n::tr(u" — copie"_s)));
    if (const JSONValue *list = copy.find(activitiesKey); list && list->array()) {
        JSONArray activities = *list->array();
        for (qsizetype i = 0; i < activities.size(); ++i) {
            if (const JSONObject *activity = activities.at(i).object())
                activities.mutableAt(i) = withFreshId(*activity);
        }
        copy.insert(activitiesKey, std::move(activities));
    }
    return copy;
}

JSONObject ScenarioEdits::withAias(JSONObject activity, const QString &selection)
{
    Activity record(std::move(activity));
    record.setAiasSelection(selection);
    return std::move(record.fields);
}

Scenario ScenarioEdits::setMeta(const Scenario &scenario, const QString &key,
                                const JSONValue &value)
{
    Scenario next = scenario;
    JSONObject meta = next.meta();
    meta.insert(key, value);
    next.fields.insert(u"meta"_s, std::move(meta));
    return next;
}

Scenario ScenarioEdits::setName(const Scenario &scenario, const QString &name)
{
    return setMeta(scenario, u"name"_s, name);
}

Scenario ScenarioEdits::setRootField(const Scenario &scenario, const QString &key,
                                     const JSONValue &value)
{
    Scenario next = scenario;
    next.fields.insert(key, value);
    return next;
}

std::optional<qsizetype> ScenarioEdits::momentIndex(const Scenario &scenario,
                                                    const QString &momentId)
{
    const JSONArray *sessions = sessionsOf(scenario);
    return sessions ? indexIn(*sessions, momentId) : std::nullopt;
}

std::optional<QString> ScenarioEdits::momentOfActivity(const Scenario &scenario,
                                                       const QString &activityId)
{
    const std::optional<ActivityPlace> place = findActivity(scenario, activityId);
    if (!place)
        return std::nullopt;
    return Moment(sessionsOf(scenario)->at(place->moment).toObject()).id();
}

Scenario ScenarioEdits::addMoment(const Scenario &scenario, const Moment &moment,
                                  std::optional<qsizetype> index)
{
    const JSONArray *current = sessionsOf(scenario);
    JSONArray sessions = current ? *current : JSONArray();
    sessions.insert(clampIndex(index, sessions.size()), moment.fields);
    return withSessions(scenario, std::move(sessions));
}

Scenario ScenarioEdits::duplicateMoment(const Scenario &scenario, const QString &momentId)
{
    const std::optional<qsizetype> index = momentIndex(scenario, momentId);
    if (!index)
        return scenario;
    return addMoment(scenario, Moment(momentCopy(sessionsOf(scenario)->at(*index).toObject())),
                     *index + 1);
}

Scenario ScenarioEdits::moveMoment(const Scenario &scenario, const QString &momentId,
                                   qsizetype index)
{
    const std::optional<qsizetype> from = momentIndex(scenario, momentId);
    if (!from)
        return scenario;
    JSONArray sessions = *sessionsOf(scenario);
    const JSONValue moment = sessions.at(*from);
    sessions.removeAt(*from);
    const qsizetype to = clampIndex(index, sessions.size());
    if (to == *from)
        return scenario;
    sessions.insert(to, moment);
    return withSessions(scenario, std::move(sessions));
}

Scenario ScenarioEdits::deleteMoment(const Scenario &scenario, const QString &momentId)
{
    const JSONArray *current = sessionsOf(scenario);
    if (!current || !indexIn(*current, momentId))
        return scenario;
    JSONArray kept;
    kept.reserve(current->size());
    for (const JSONValue &moment : *current) {
        if (!hasId(moment, momentId))
            kept.append(moment);
    }
    return withSessions(scenario, std::move(kept));
}

Scenario ScenarioEdits::setMomentField(const Scenario &scenario, const QString &momentId,
                                       const QString &key, const JSONValue &value)
{
    const std::optional<qsizetype> index = momentIndex(scenario, momentId);
    if (!index)
        return scenario;
    return changeMoment(scenario, *index, [&](JSONObject &moment) { moment.insert(key, value); });
}

Scenario ScenarioEdits::addActivity(const Scenario &scenario, const QString &momentId,
                                    const Activity &activity, std::optional<qsizetype> index)
{
    const std::optional<qsizetype> moment = momentIndex(scenario, momentId);
    if (!moment)
        return scenario;
    return changeActivities(scenario, *moment, [&](JSONArray &activities) {
        activities.insert(clampIndex(index, activities.size()), activity.fields);
    });
}

Scenario ScenarioEdits::duplicateActivity(const Scenario &scenario, const QString &activityId)
{
    const std::optional<ActivityPlace> place = findActivity(scenario, activityId);
    if (!place)
        return scenario;
    return changeActivities(scenario, place->moment, [&](JSONArray &activities) {
        activities.insert(place->activity + 1,
                          withFreshId(activities.at(place->activity).toObject()));
    });
}

Scenario ScenarioEdits::moveActivity(const Scenario &scenario, const QString &activityId,
                                     const QString &toMomentId, qsizetype index)
{
    const std::optional<ActivityPlace> place = findActivity(scenario, activityId);
    const std::optional<qsizetype> target = momentIndex(scenario, toMomentId);
    if (!place || !target)
        return scenario;
    const JSONValue activity =
        activitiesOf(sessionsOf(scenario)->at(place->moment))->at(place->activity);
    if (*target == place->moment) {
        JSONArray activities = *activitiesOf(sessionsOf(scenario)->at(place->moment));
        activities.removeAt(place->activity);
        const qsizetype to = clampIndex(index, activities.size());
        if (to == place->activity)
            return scenario;
        return changeActivities(scenario, *target, [&](JSONArray &list) {
            list.removeAt(place->activity);
            list.insert(to, activity);
        });
    }
    const Scenario removed = changeActivities(
        scenario, place->moment, [&](JSONArray &list) { list.removeAt(place->activity); });
    return changeActivities(removed, *target, [&](JSONArray &list) {
        list.insert(clampIndex(index, list.size()), activity);
    });
}

Scenario ScenarioEdits::deleteActivity(const Scenario &scenario, const QString &activityId)
{
    const std::optional<ActivityPlace> place = findActivity(scenario, activityId);
    if (!place)
        return scenario;
    return changeActivities(scenario, place->moment,
                            [&](JSONArray &activities) { activities.removeAt(place->activity); });
}

Scenario ScenarioEdits::setActivityField(const Scenario &scenario, const QString &activityId,
                                         const QString &key, const JSONValue &value)
{
    return changeActivity(scenario, activityId,
                          [&](JSONObject &activity) { activity.insert(key, value); });
}

Scenario ScenarioEdits::setTools(const Scenario &scenario, const QString &activityId,
                                 const QStringList &tools)
{
    JSONArray list;
    list.reserve(tools.size());
    for (const QString &tool : tools)
        list.append(tool);
    return setActivityField(scenario, activityId, u"tools"_s, list);
}

Scenario ScenarioEdits::setAias(const Scenario &scenario, const QString &activityId,
                                const QString &selection)
{
    return changeActivity(scenario, activityId, [&](JSONObject &fields) {
        fields = withAias(std::move(fields), selection);
    });
}

Scenario ScenarioEdits::setDuration(const Scenario &scenario, const QString &activityId,
                                    double minutes)
{
    return setActivityField(scenario, activityId, u"duration"_s, clampedDuration(minutes));
}

double ScenarioEdits::clampedDuration(double minutes)
{
    if (!std::isfinite(minutes))
        return 1;
    return std::clamp(minutes, 1.0, Activity::maxDuration);
}

} // namespace lumetra
