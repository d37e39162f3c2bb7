/*
 * Edits a scenario by building a changed copy and returning it. An edit of an existing record
 * resolves its address to list indexes first, and returns the input when that fails. The change
 * then goes through changeMoment, changeActivities or changeActivity, which build on one another:
 * each copies its container, lets a lambda alter the copy and stores it back in the parent.
 * Indexes hold only for the scenario they were resolved against, so they must not be kept across
 * edits that insert, remove or reorder records.
 */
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
const QString toolsKey = u"tools"_s;

// Null when "sessions" is missing or is not a list. Code that holds a resolved index dereferences
// the result without a test, because resolve() succeeds only when the list is there.
const JSONArray *sessionsOf(const Scenario &scenario)
{
    const JSONValue *value = scenario.fields.find(sessionsKey);
    return value ? value->array() : nullptr;
}

// Null also for a moment that is not an object, so a search can walk past such elements.
const JSONArray *activitiesOf(const JSONValue &moment)
{
    const JSONObject *object = moment.object();
    const JSONValue *value = object ? object->find(activitiesKey) : nullptr;
    return value ? value->array() : nullptr;
}

bool hasId(const JSONValue &element, const QString &id) { return recordId(element) == id; }

// The hinted element when it still has the id, else the first one with it.
std::optional<qsizetype> indexIn(const JSONArray &list, const QString &id, qsizetype hint = -1)
{
    // Refused before any comparison, so that an empty id cannot match an element whose recordId()
    // is empty.
    if (id.isEmpty())
        return std::nullopt;
    // The bounds are tested first because the list may have shrunk since the hint was taken. With
    // ids a, b, a and a search for a, hint 2 gives 2, while hint 1 fails the id test and the scan
    // gives 0.
    if (hint >= 0 && hint < list.size() && hasId(list.at(hint), id))
        return hint;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (hasId(list.at(i), id))
            return i;
    }
    return std::nullopt;
}

// The size itself is allowed, as it is the insert position behind the last element. For a size of
// 3, none gives 3, 7 gives 3 and -2 gives 0.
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
    // The index must come from resolve() on this same scenario: neither the list pointer nor the
    // index is checked here.
    JSONArray sessions = *sessionsOf(scenario);
    JSONObject moment = sessions.at(index).toObject();
    body(moment);
    sessions.mutableAt(index) = std::move(moment);
    return withSessions(scenario, std::move(sessions));
}

// The body receives a copy of the moment's list, and the insert afterwards is what makes its
// changes count. It also creates the key in a moment that had none.
template <typename Body>
Scenario changeActivities(const Scenario &scenario, qsizetype index, Body body)
{
    return changeMoment(scenario, index, [&](JSONObject &moment) {
        JSONArray activities = moment.value(activitiesKey).toArray();
        body(activities);
        moment.insert(activitiesKey, std::move(activities));
    });
}

// Takes an address instead of an index and resolves it here. The body does not run when nothing is
// found, so it can count on an existing activity.
template <typename Body>
Scenario changeActivity(const Scenario &scenario, const ActivityAddress &address, Body body)
{
    const std::optional<ActivityPosition> place = ScenarioEdits::resolve(scenario, address);
    if (!place)
        return scenario;
    return changeActivities(scenario, place->moment, [&](JSONArray &activities) {
        JSONObject activity = activities.at(place->activity).toObject();
        body(activity);
        activities.mutableAt(place->activity) = std::move(activity);
    });
}

JSONObject withFreshId(JSONObject record)
{
    record.insert(idKey, newRecordId());
    return record;
}

// The activities need new ids as well as the moment: with shared ids, a search by id alone would
// stop at whichever of the two moments comes first and not reach the other.
JSONObject momentCopy(JSONObject moment)
{
    JSONObject copy = withFreshId(std::move(moment));
    copy.insert(u"title"_s, QString(copy.value(u"title"_s).toString() + L10n::tr(u" — copie"_s)));
    // A moment whose "activities" is missing or not a list is copied with that part as it is.
    if (const JSONValue *list = copy.find(activitiesKey); list && list->array()) {
        JSONArray activities = *list->array();
        for (qsizetype i = 0; i < activities.size(); ++i) {
            // Elements that are not objects have no id to renew and stay unchanged. withFreshId
            // takes its record by value, so the object is copied before its slot is overwritten.
            if (const JSONObject *activity = activities.at(i).object())
                activities.mutableAt(i) = withFreshId(*activity);
        }
        copy.insert(activitiesKey, std::move(activities));
    }
    return copy;
}

// The activity's "tools" without any element equal to `element`, the others in order.
JSONArray toolsWithout(const JSONObject &activity, const JSONValue &element)
{
    // A missing "tools", or one that is not a list, gives an empty list, so callers can store the
    // result without checking what was there.
    const JSONValue *tools = activity.find(toolsKey);
    JSONArray kept;
    if (tools && tools->array()) {
        for (const JSONValue &tool : *tools->array()) {
            if (!(tool == element))
                kept.append(tool);
        }
    }
    return kept;
}

// The index counts places in the list once the moment is out of it. Moving A in A, B, C to index 1
// leaves B, C and then gives B, A, C; index 9 is clamped to 2 and gives B, C, A.
Scenario moveMomentFrom(const Scenario &scenario, qsizetype from, qsizetype index)
{
    JSONArray sessions = *sessionsOf(scenario);
    const JSONValue moment = sessions.at(from);
    sessions.removeAt(from);
    const qsizetype to = clampIndex(index, sessions.size());
    // The moment would go back to its old place, so the input is returned with its storage instead
    // of an equal but rebuilt list.
    if (to == from)
        return scenario;
    sessions.insert(to, moment);
    return withSessions(scenario, std::move(sessions));
}

// Both positions must already be resolved against this scenario. A move inside one moment is a
// single change of one list, while a move between moments takes two changes, one after the other.
Scenario moveActivityFrom(const Scenario &scenario, ActivityPosition from, qsizetype toMoment,
                          qsizetype index)
{
    const JSONValue activity =
        activitiesOf(sessionsOf(scenario)->at(from.moment))->at(from.activity);
    if (toMoment == from.moment) {
        // One less than the size is the length after the removal. In a list of 4, index 9
        // therefore becomes 3, the last place once the activity is out.
        const qsizetype to =
            clampIndex(index, activitiesOf(sessionsOf(scenario)->at(from.moment))->size() - 1);
        if (to == from.activity)
            return scenario;
        return changeActivities(scenario, toMoment, [&](JSONArray &list) {
            list.removeAt(from.activity);
            list.insert(to, activity);
        });
    }
    // Taking an activity out does not change the number or order of the moments, so toMoment still
    // points to the same moment in the intermediate scenario.
    const Scenario removed = changeActivities(
        scenario, from.moment, [&](JSONArray &list) { list.removeAt(from.activity); });
    return changeActivities(removed, toMoment, [&](JSONArray &list) {
        // Clamped against the full length, unlike the case above, because nothing was taken out of
        // this list.
        list.insert(clampIndex(index, list.size()), activity);
    });
}

} // namespace

std::optional<qsizetype> ScenarioEdits::resolve(const Scenario &scenario,
                                                const MomentAddress &moment)
{
    const JSONArray *sessions = sessionsOf(scenario);
    return sessions ? indexIn(*sessions, moment.id, moment.index) : std::nullopt;
}

std::optional<ActivityPosition> ScenarioEdits::resolve(const Scenario &scenario,
                                                       const ActivityAddress &activity)
{
    const JSONArray *sessions = sessionsOf(scenario);
    if (!sessions || activity.id.isEmpty())
        return std::nullopt;
    if (!activity.moment.id.isEmpty()) {
        // Naming a moment binds the search to it: if the activity has since gone to another
        // moment, the result is none and the edit does nothing.
        const std::optional<qsizetype> m = resolve(scenario, activity.moment);
        const JSONArray *activities = m ? activitiesOf(sessions->at(*m)) : nullptr;
        const std::optional<qsizetype> a =
            activities ? indexIn(*activities, activity.id, activity.index) : std::nullopt;
        // An activity index exists only if the moment was found, so reading *m here needs no test
        // of its own.
        return a ? std::optional(ActivityPosition{*m, *a}) : std::nullopt;
    }
    // activity.index is not used as a hint here, since without a moment there is no telling which
    // list it refers to.
    for (qsizetype m = 0; m < sessions->size(); ++m) {
        if (const JSONArray *activities = activitiesOf(sessions->at(m))) {
            if (const std::optional<qsizetype> a = indexIn(*activities, activity.id))
                return ActivityPosition{m, *a};
        }
    }
    return std::nullopt;
}

Scenario ScenarioEdits::setMeta(const Scenario &scenario, const QString &key,
                                const JSONValue &value)
{
    Scenario next = scenario;
    // The existing meta object is extended and stored back whole, so its other keys survive.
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
    return resolve(scenario, MomentAddress(momentId));
}

std::optional<QString> ScenarioEdits::momentOfActivity(const Scenario &scenario,
                                                       const QString &activityId)
{
    const std::optional<ActivityPosition> place = resolve(scenario, ActivityAddress(activityId));
    if (!place)
        return std::nullopt;
    // Gives the id, not the index, so the answer stays usable after the list has shifted.
    return recordId(sessionsOf(scenario)->at(place->moment));
}

QString ScenarioEdits::newMomentTitle(const Scenario &scenario)
{
    const JSONArray *sessions = sessionsOf(scenario);
    // A missing list counts as 0, which makes the first title "Moment 1". The cast matches the
    // width that %lld expects.
    return L10n::fmt(u"Moment %lld"_s, qint64((sessions ? sessions->size() : 0) + 1));
}

Scenario ScenarioEdits::addMoment(const Scenario &scenario, const Moment &moment,
                                  std::optional<qsizetype> index)
{
    // Without a "sessions" list a new one is started, so this also works on a scenario that has no
    // moments yet.
    const JSONArray *current = sessionsOf(scenario);
    JSONArray sessions = current ? *current : JSONArray();
    sessions.insert(clampIndex(index, sessions.size()), moment.fields);
    return withSessions(scenario, std::move(sessions));
}

Scenario ScenarioEdits::duplicateMoment(const Scenario &scenario, const MomentAddress &moment)
{
    const std::optional<qsizetype> index = resolve(scenario, moment);
    if (!index)
        return scenario;
    // The place after the original is at most the size of the list, so the clamping in addMoment
    // does not alter it.
    return addMoment(scenario, Moment(momentCopy(sessionsOf(scenario)->at(*index).toObject())),
                     *index + 1);
}

Scenario ScenarioEdits::moveMoment(const Scenario &scenario, const MomentAddress &moment,
                                   qsizetype index)
{
    const std::optional<qsizetype> from = resolve(scenario, moment);
    return from ? moveMomentFrom(scenario, *from, index) : scenario;
}

Scenario ScenarioEdits::shiftMoment(const Scenario &scenario, const MomentAddress &moment,
                                    qsizetype offset)
{
    const std::optional<qsizetype> from = resolve(scenario, moment);
    // Checked here because moveMomentFrom would clamp instead of refusing. In a list of 3,
    // shifting index 2 by 1 asks for 3 and does nothing. An accepted target is also the final
    // index of the moment, as a place in the shortened list and in the finished one are the same
    // number.
    if (!from || *from + offset < 0 || *from + offset >= sessionsOf(scenario)->size())
        return scenario;
    return moveMomentFrom(scenario, *from, *from + offset);
}

Scenario ScenarioEdits::deleteMoment(const Scenario &scenario, const QString &momentId)
{
    const JSONArray *current = sessionsOf(scenario);
    // Looks for the id first, so that an unknown one returns the input rather than a rebuilt list
    // with the same content.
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

Scenario ScenarioEdits::setMomentField(const Scenario &scenario, const MomentAddress &moment,
                                       const QString &key, const JSONValue &value)
{
    const std::optional<qsizetype> index = resolve(scenario, moment);
    if (!index)
        return scenario;
    return changeMoment(scenario, *index, [&](JSONObject &fields) { fields.insert(key, value); });
}

Scenario ScenarioEdits::addActivity(const Scenario &scenario, const MomentAddress &moment,
                                    const Activity &activity, std::optional<qsizetype> index)
{
    const std::optional<qsizetype> at = resolve(scenario, moment);
    if (!at)
        return scenario;
    return changeActivities(scenario, *at, [&](JSONArray &activities) {
        // Clamped inside the lambda, where the current length of the moment's list is known.
        activities.insert(clampIndex(index, activities.size()), activity.fields);
    });
}

Scenario ScenarioEdits::duplicateActivity(const Scenario &scenario, const ActivityAddress &activity)
{
    const std::optional<ActivityPosition> place = resolve(scenario, activity);
    if (!place)
        return scenario;
    return changeActivities(scenario, place->moment, [&](JSONArray &activities) {
        // The copy is complete before the insert shifts the list, so reading and inserting do not
        // interfere.
        activities.insert(place->activity + 1,
                          withFreshId(activities.at(place->activity).toObject()));
    });
}

Scenario ScenarioEdits::moveActivity(const Scenario &scenario, const ActivityAddress &activity,
                                     const MomentAddress &toMoment, qsizetype index)
{
    const std::optional<ActivityPosition> place = resolve(scenario, activity);
    const std::optional<qsizetype> target = resolve(scenario, toMoment);
    // Both ends are resolved before anything changes; otherwise a missing target could leave the
    // activity removed from its old moment and inserted nowhere.
    if (!place || !target)
        return scenario;
    return moveActivityFrom(scenario, *place, *target, index);
}

Scenario ScenarioEdits::shiftActivity(const Scenario &scenario, const ActivityAddress &activity,
                                      qsizetype offset)
{
    const std::optional<ActivityPosition> place = resolve(scenario, activity);
    if (!place)
        return scenario;
    const qsizetype to = place->activity + offset;
    // An out-of-range target must be stopped here, as moveActivityFrom would clamp it to the
    // nearest end.
    if (to < 0 || to >= activitiesOf(sessionsOf(scenario)->at(place->moment))->size())
        return scenario;
    return moveActivityFrom(scenario, *place, place->moment, to);
}

Scenario ScenarioEdits::deleteActivity(const Scenario &scenario, const ActivityAddress &activity)
{
    const std::optional<ActivityPosition> place = resolve(scenario, activity);
    if (!place)
        return scenario;
    return changeActivities(scenario, place->moment,
                            [&](JSONArray &activities) { activities.removeAt(place->activity); });
}

Scenario ScenarioEdits::setActivityField(const Scenario &scenario, const ActivityAddress &activity,
                                         const QString &key, const JSONValue &value)
{
    return changeActivity(scenario, activity,
                          [&](JSONObject &fields) { fields.insert(key, value); });
}

Scenario ScenarioEdits::setTools(const Scenario &scenario, const ActivityAddress &activity,
                                 const QStringList &tools)
{
    // The whole list is replaced, so elements that were not in the given names are gone, unlike
    // with setCompetency.
    JSONArray list;
    list.reserve(tools.size());
    for (const QString &tool : tools)
        list.append(tool);
    return setActivityField(scenario, activity, toolsKey, list);
}

Scenario ScenarioEdits::setCompetency(const Scenario &scenario, const ActivityAddress &activity,
                                      const QString &competencyId, bool on)
{
    return changeActivity(scenario, activity, [&](JSONObject &fields) {
        const JSONValue element(competencyId);
        // Removing first covers both directions and repeated ids. From a, b, a, ticking a gives b,
        // a and unticking it gives b.
        JSONArray kept = toolsWithout(fields, element);
        if (on)
            kept.append(element);
        fields.insert(toolsKey, std::move(kept));
    });
}

Scenario ScenarioEdits::removeTool(const Scenario &scenario, const ActivityAddress &activity,
                                   const JSONValue &element)
{
    return changeActivity(scenario, activity, [&](JSONObject &fields) {
        fields.insert(toolsKey, toolsWithout(fields, element));
    });
}

Scenario ScenarioEdits::setAias(const Scenario &scenario, const ActivityAddress &activity,
                                const QString &selection)
{
    return changeActivity(scenario, activity, [&](JSONObject &fields) {
        // The fields are lent to an Activity so that its own setter does the writing. They must be
        // moved back afterwards, or the activity would be stored from a moved-from object.
        Activity record(std::move(fields));
        record.setAiasSelection(selection);
        fields = std::move(record.fields);
    });
}

Scenario ScenarioEdits::setDuration(const Scenario &scenario, const ActivityAddress &activity,
                                    double minutes)
{
    return setActivityField(scenario, activity, u"duration"_s, clampedDuration(minutes));
}

double ScenarioEdits::clampedDuration(double minutes)
{
    // Tested before the clamp because NaN compares false with both bounds and would pass through
    // unchanged. Infinity ends up as 1 too, not as the maximum, while a finite 0.4 is raised to 1
    // by the clamp.
    if (!std::isfinite(minutes))
        return 1;
    return std::clamp(minutes, 1.0, Activity::maxDuration);
}

} // namespace lumetra
