/*
 * Reads and edits a scenario through its one stored tree, fields, with no parallel model to keep
 * in step. Readers look up meta or the sessions list on each call and hand out copies or totals; a
 * missing part reads as empty, zero or nothing. Writers build a new list and insert it back, so an
 * edited Moment or Activity has no effect until it is passed to a setter.
 */
#include "model/Scenario.h"

#include "model/L10n.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The pointer leads into fields and must not be used after sessions is written; null means there
// is no list.
const JSONArray *sessionList(const JSONObject &fields)
{
    const JSONValue *value = fields.find(u"sessions"_s);
    return value ? value->array() : nullptr;
}

// The moment element's "activities" when the element is a non-empty object holding a list.
const JSONArray *activitiesOf(const JSONValue &moment)
{
    const JSONObject *object = moment.object();
    if (!object || object->isEmpty())
        return nullptr;
    const JSONValue *value = object->find(u"activities"_s);
    return value ? value->array() : nullptr;
}

} // namespace

JSONObject Scenario::meta() const
{
    const JSONValue *value = fields.find(u"meta"_s);
    return value ? value->toObject() : JSONObject();
}

QString Scenario::name() const
{
    const JSONValue *metaValue = fields.find(u"meta"_s);
    const JSONObject *object = metaValue ? metaValue->object() : nullptr;
    const JSONValue *nameValue = object ? object->find(u"name"_s) : nullptr;
    return nameValue ? nameValue->toString() : QString();
}

// Non-object elements still take a slot, so positions here match those taken by moment() and
// setMoment().
QList<Moment> Scenario::moments() const
{
    QList<Moment> result;
    if (const JSONArray *list = sessionList(fields)) {
        result.reserve(list->size());
        for (const JSONValue &element : *list)
            result.append(Moment(element.toObject()));
    }
    return result;
}

void Scenario::setMoments(const QList<Moment> &moments)
{
    JSONArray list;
    list.reserve(moments.size());
    for (const Moment &moment : moments)
        list.append(moment.fields);
    fields.insert(u"sessions"_s, std::move(list));
}

std::optional<Moment> Scenario::moment(qsizetype index) const
{
    const JSONArray *list = sessionList(fields);
    if (!list || index < 0 || index >= list->size())
        return std::nullopt;
    return Moment(list->at(index).toObject());
}

void Scenario::setMoment(const Moment &moment, qsizetype index)
{
    const JSONArray *current = sessionList(fields);
    if (!current || index < 0 || index >= current->size())
        return;
    // Copied before the change, as current points into the tree that the insert below rewrites.
    JSONArray list = *current;
    list.mutableAt(index) = moment.fields;
    fields.insert(u"sessions"_s, std::move(list));
}

std::optional<Activity> Scenario::activity(qsizetype moment, qsizetype activity) const
{
    const JSONArray *list = sessionList(fields);
    if (!list || moment < 0 || moment >= list->size())
        return std::nullopt;
    const JSONArray *activities = activitiesOf(list->at(moment));
    if (!activities || activity < 0 || activity >= activities->size())
        return std::nullopt;
    return Activity(activities->at(activity).toObject());
}

void Scenario::setActivity(const Activity &value, qsizetype moment, qsizetype activity)
{
    // This lookup proves that both indexes are in range and that the list, the moment object and
    // its activities exist, which the dereferences below rely on. The three levels are then
    // rebuilt from the inside out.
    if (!this->activity(moment, activity))
        return;
    JSONArray list = *sessionList(fields);
    JSONObject momentFields = *list.at(moment).object();
    JSONArray activities = *activitiesOf(list.at(moment));
    activities.mutableAt(activity) = value.fields;
    momentFields.insert(u"activities"_s, std::move(activities));
    list.mutableAt(moment) = std::move(momentFields);
    fields.insert(u"sessions"_s, std::move(list));
}

double Scenario::duration() const
{
    double total = 0;
    if (const JSONArray *list = sessionList(fields)) {
        for (const JSONValue &element : *list) {
            // A non-null result also guarantees that element is an object, so object() can be
            // dereferenced.
            if (activitiesOf(element))
                total += Moment(*element.object()).duration();
        }
    }
    return total;
}

// Counts elements of whatever kind; moments without a list add nothing.
qsizetype Scenario::activityCount() const
{
    qsizetype count = 0;
    if (const JSONArray *list = sessionList(fields)) {
        for (const JSONValue &element : *list) {
            if (const JSONArray *activities = activitiesOf(element))
                count += activities->size();
        }
    }
    return count;
}

// Holds the meta object and sessions list that decode() demands, so it passes lenient decoding;
// strict decoding refuses it for want of a moment.
Scenario Scenario::blank()
{
    return Scenario(JSONObject{
        {u"meta"_s, JSONObject{{u"name"_s, L10n::tr(u"Sans titre"_s)},
                               {u"uiLanguage"_s, L10n::language()},
                               {u"dayHours"_s, 7},
                               {u"sliders"_s, JSONArray()}}},
        {u"sessions"_s, JSONArray()},
        {u"allNotesExpanded"_s, false},
        {u"intentionsCollapsed"_s, false},
        {u"topPanelCollapsed"_s, true},
    });
}

} // namespace lumetra
