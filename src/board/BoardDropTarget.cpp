#include "board/BoardDrag.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

const QString sessionsKey = u"sessions"_s;
const QString activitiesKey = u"activities"_s;

// A record without a string "id" counts as "".
QString idOf(const JSONValue &record)
{
    const JSONObject *object = record.object();
    const JSONValue *id = object ? object->find(u"id"_s) : nullptr;
    return id && id->string() ? *id->string() : QString();
}

// The first record with the id.
std::optional<qsizetype> indexOf(const JSONArray &list, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (idOf(list.at(i)) == id)
            return i;
    }
    return std::nullopt;
}

JSONArray activitiesOf(const JSONValue &moment)
{
    const JSONObject *object = moment.object();
    const JSONValue *list = object ? object->find(activitiesKey) : nullptr;
    return list && list->array() ? *list->array() : JSONArray();
}

void setActivities(JSONArray &sessions, qsizetype index, JSONArray activities)
{
    JSONObject moment = sessions.at(index).toObject();
    moment.insert(activitiesKey, std::move(activities));
    sessions.mutableAt(index) = std::move(moment);
}

} // namespace

bool BoardDropTarget::apply(const BoardDrag &drag, const QString &to, bool after,
                            Scenario &scenario) const
{
    const JSONValue *stored = scenario.fields.find(sessionsKey);
    if (!stored || !stored->array())
        return false;
    JSONArray sessions = *stored->array();
    const std::optional<qsizetype> i = indexOf(sessions, drag.moment);
    const std::optional<qsizetype> j = indexOf(sessions, to);
    if (!i || !j)
        return false;

    if (!drag.activity) {
        if (kind != Kind::Moment || *i == *j)
            return false;
        const qsizetype destination = *j + (after ? 1 : 0) - (*i < *j ? 1 : 0);
        if (destination == *i)
            return false;
        const JSONValue moment = sessions.at(*i);
        sessions.removeAt(*i);
        sessions.insert(destination, moment);
        scenario.fields.insert(sessionsKey, std::move(sessions));
        return true;
    }

    if (kind == Kind::Moment)
        return false;
    JSONArray source = activitiesOf(sessions.at(*i));
    const std::optional<qsizetype> k = indexOf(source, *drag.activity);
    if (!k)
        return false;

    if (kind == Kind::End) {
        if (*i == *j && *k == source.size() - 1)
            return false;
        const JSONValue record = source.at(*k);
        source.removeAt(*k);
        if (*i == *j) {
            source.append(record);
            setActivities(sessions, *i, std::move(source));
        } else {
            JSONArray destination = activitiesOf(sessions.at(*j));
            destination.append(record);
            setActivities(sessions, *i, std::move(source));
            setActivities(sessions, *j, std::move(destination));
        }
        scenario.fields.insert(sessionsKey, std::move(sessions));
        return true;
    }

    if (activity == *drag.activity)
        return false;
    if (!indexOf(activitiesOf(sessions.at(*j)), activity))
        return false;
    const JSONValue record = source.at(*k);
    source.removeAt(*k);
    JSONArray destination = *i == *j ? source : activitiesOf(sessions.at(*j));
    qsizetype m = *indexOf(destination, activity) + (after ? 1 : 0);
    if (*i == *j && m == *k)
        return false;
    destination.insert(m, record);
    if (*i != *j)
        setActivities(sessions, *i, std::move(source));
    setActivities(sessions, *j, std::move(destination));
    scenario.fields.insert(sessionsKey, std::move(sessions));
    return true;
}

} // namespace lumetra
