/*
 * Reads and writes a moment's activities straight through the JSON in `fields`, with no parsed
 * copy kept beside it. Readers share one lookup that yields null when there is no usable list, so
 * a malformed moment acts as one without activities. Writers build a complete new list and insert
 * it under the same key. Totals and the dominant type are recomputed from the JSON at each call,
 * so they need no refresh after an edit.
 */
#include "model/Moment.h"

#include "model/L10n.h"
#include "model/Pedagogy.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The pointer is borrowed from `fields`: don't hold it across an insert into that object.
const JSONArray *activityList(const JSONObject &fields)
{
    const JSONValue *value = fields.find(u"activities"_s);
    return value ? value->array() : nullptr;
}

} // namespace

QString Moment::id() const { return (*this)[u"id"_s]; }

QList<Activity> Moment::activities() const
{
    QList<Activity> result;
    if (const JSONArray *list = activityList(fields)) {
        result.reserve(list->size());
        // Non-object elements still yield an entry, so positions here match the indexes taken by
        // activity() and setActivity().
        for (const JSONValue &element : *list)
            result.append(Activity(element.toObject()));
    }
    return result;
}

void Moment::setActivities(const QList<Activity> &activities)
{
    JSONArray list;
    list.reserve(activities.size());
    for (const Activity &activity : activities)
        list.append(activity.fields);
    fields.insert(u"activities"_s, std::move(list));
}

std::optional<Activity> Moment::activity(qsizetype index) const
{
    const JSONArray *list = activityList(fields);
    if (!list || index < 0 || index >= list->size())
        return std::nullopt;
    return Activity(list->at(index).toObject());
}

void Moment::setActivity(const Activity &activity, qsizetype index)
{
    const JSONArray *current = activityList(fields);
    if (!current || index < 0 || index >= current->size())
        return;
    // The edit happens on a copy because the lookup gives read-only access; the insert then
    // replaces the stored list.
    JSONArray list = *current;
    list.mutableAt(index) = activity.fields;
    fields.insert(u"activities"_s, std::move(list));
}

double Moment::duration() const
{
    double total = 0;
    if (const JSONArray *list = activityList(fields)) {
        for (const JSONValue &element : *list)
            total += Activity::countedDuration(element);
    }
    return total;
}

QString Moment::dominantType() const
{
    const JSONArray *list = activityList(fields);
    if (!list || list->isEmpty())
        return u"undefined"_s;

    // Few distinct types: a vector in order of first appearance beats a hash here.
    std::vector<std::pair<QString, double>> totals;
    for (const JSONValue &element : *list) {
        const JSONObject *object = element.object();
        if (!object)
            continue;
        const JSONValue *typeValue = object->find(u"type"_s);
        // Activities with a missing or non-string type are pooled under the empty string, which
        // competes like any other type.
        const QString type = typeValue && typeValue->isString() ? *typeValue->string() : QString();
        const double minutes = Activity::durationOf(*object);
        auto it = std::find_if(totals.begin(), totals.end(), [&](const auto &entry) {
            return canonicallyEqual(entry.first, type);
        });
        if (it == totals.end())
            totals.emplace_back(type, minutes);
        else
            it->second += minutes;
    }
    // Reached when the list has elements but none is an object.
    if (totals.empty())
        return u"undefined"_s;

    const QList<Choice> &order = Pedagogy::current().type;
    const auto rank = [&](const QString &type) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (order[i].id == type)
                return i;
        }
        // Unlisted types rank after the last listed one, so they lose a tie to any listed type.
        return order.size();
    };
    // Among equal totals a listed type wins by its list position, else the first met.
    const std::pair<QString, double> *best = &totals.front();
    // With read 10, discuss 20 and produce 20, discuss first replaces read on minutes, then
    // produce takes the tie because its rank 4 is below discuss's 5.
    qsizetype bestRank = rank(best->first);
    for (const auto &entry : totals) {
        if (entry.second > best->second) {
            best = &entry;
            bestRank = rank(entry.first);
        } else if (entry.second == best->second) {
            const qsizetype r = rank(entry.first);
            if (r < bestRank) {
                best = &entry;
                bestRank = r;
            }
        }
    }
    return best->first;
}

Moment Moment::blank(const std::optional<QString> &title)
{
    // The title is stored as plain text, so a default one keeps its wording if the language
    // changes later.
    return Moment(JSONObject{
        {u"id"_s, newRecordId()},
        {u"title"_s, title ? *title : L10n::tr(u"Nouveau moment"_s)},
        {u"objectives"_s, u""_s},
        {u"intentions"_s, u""_s},
        {u"notes"_s, u""_s},
        {u"notesExpanded"_s, false},
        {u"activities"_s, JSONArray()},
    });
}

} // namespace lumetra
