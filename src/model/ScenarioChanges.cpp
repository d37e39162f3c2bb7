/*
 * Compares two scenarios from the root down and sorts the differences into flags and id lists.
 * between() handles the root keys and meta, then pairs the moments by id; compareMoment()
 * separates a moment's own fields from its activities and pairs those with the same helper.
 * Records found on one side only are not listed by id: they show through momentList or
 * activityLists.
 */
#include "model/ScenarioChanges.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

const QString activitiesKey = u"activities"_s;

bool isRootViewState(const QString &key)
{
    return key == u"allNotesExpanded"_s || key == u"intentionsCollapsed"_s ||
           key == u"topPanelCollapsed"_s;
}

// Absent on both sides counts as the same; absent against an empty text or list does not, unlike
// in ProposalDiff.
bool sameMember(const JSONObject &a, const JSONObject &b, const QString &key)
{
    const JSONValue *x = a.find(key);
    const JSONValue *y = b.find(key);
    return x == y || (x && y && *x == *y);
}

QList<QString> idsOf(const JSONArray &list)
{
    QList<QString> ids;
    ids.reserve(list.size());
    for (const JSONValue &element : list)
        ids.append(recordId(element));
    return ids;
}

// Pairs the elements of two lists by id: positionally when the id sequences agree, else each
// element after with the first unused element before of the same id. Returns whether the
// sequences differ.
template <typename Pair> bool pairById(const JSONArray &before, const JSONArray &after, Pair pair)
{
    const QList<QString> idsBefore = idsOf(before);
    const QList<QString> idsAfter = idsOf(after);
    if (idsBefore == idsAfter) {
        for (qsizetype i = 0; i < after.size(); ++i)
            pair(before.at(i), after.at(i), idsAfter[i]);
        return false;
    }
    // Positions are stored backwards so that takeLast() yields the earliest unused one. With
    // before [a, b, a] and after [a, a, c], a holds {2, 0}: position 0 pairs with 0, 2 with 1, and
    // c finds no partner.
    QHash<QString, QList<qsizetype>> places;
    for (qsizetype i = idsBefore.size() - 1; i >= 0; --i)
        places[idsBefore[i]].append(i);
    for (qsizetype i = 0; i < after.size(); ++i) {
        auto found = places.find(idsAfter[i]);
        if (found == places.end() || found->isEmpty())
            continue;
        const qsizetype j = found->takeLast();
        pair(before.at(j), after.at(i), idsAfter[i]);
    }
    return true;
}

JSONObject withoutKey(JSONObject object, const QString &key)
{
    object.remove(key);
    return object;
}

// arrayMember() returns a reference, so the empty case needs an object that outlives the call.
const JSONArray &emptyArray()
{
    static const JSONArray empty;
    return empty;
}

const JSONArray &arrayMember(const JSONValue *object, const QString &key)
{
    const JSONObject *fields = object ? object->object() : nullptr;
    const JSONValue *value = fields ? fields->find(key) : nullptr;
    return value && value->array() ? *value->array() : emptyArray();
}

void compareMoment(const JSONValue &before, const JSONValue &after, const QString &momentId,
                   ScenarioChanges &changes)
{
    if (before == after)
        return;
    const JSONObject a = before.toObject();
    const JSONObject b = after.toObject();
    // toObject() reads a non-object as an empty object, so the isObject() test is what tells such
    // an element from {}.
    if (!(withoutKey(a, activitiesKey) == withoutKey(b, activitiesKey)) ||
        before.isObject() != after.isObject())
        changes.moments.append(momentId);
    if (sameMember(a, b, activitiesKey))
        return;
    const JSONArray &listBefore = arrayMember(&before, activitiesKey);
    const JSONArray &listAfter = arrayMember(&after, activitiesKey);
    const bool reordered =
        pairById(listBefore, listAfter,
                 [&](const JSONValue &x, const JSONValue &y, const QString &activityId) {
                     if (!(x == y))
                         changes.activities.append({momentId, activityId});
                 });
    // A list that appeared or went away (or changed kind) counts as a list change too.
    const JSONValue *rawBefore = a.find(activitiesKey);
    const JSONValue *rawAfter = b.find(activitiesKey);
    // Needed for an absent list against an empty one: both give no ids, so pairById() reports no
    // difference.
    const bool kindChanged = !rawBefore || !rawAfter || rawBefore->type() != rawAfter->type();
    if (reordered || kindChanged)
        changes.activityLists.append(momentId);
}

} // namespace

ScenarioChanges ScenarioChanges::between(const Scenario &before, const Scenario &after)
{
    ScenarioChanges changes;
    const JSONObject &a = before.fields;
    const JSONObject &b = after.fields;
    if (a.isSharedWith(b))
        return changes;

    // The union of both key sets, so that a root key added or removed is seen as well.
    QStringList keys = a.keys();
    for (const QString &key : b.keys()) {
        if (!a.contains(key))
            keys.append(key);
    }
    for (const QString &key : std::as_const(keys)) {
        if (key == u"sessions"_s || sameMember(a, b, key))
            continue;
        if (key == u"meta"_s) {
            const JSONObject metaBefore = a.value(key).toObject();
            const JSONObject metaAfter = b.value(key).toObject();
            const QString layout = u"boardLayout"_s;
            // One edit can set both flags: boardLayout goes to viewState, and the rest of meta is
            // compared without it.
            if (!sameMember(metaBefore, metaAfter, layout))
                changes.viewState = true;
            if (!(withoutKey(metaBefore, layout) == withoutKey(metaAfter, layout)) ||
                a.value(key).isObject() != b.value(key).isObject())
                changes.meta = true;
        } else if (isRootViewState(key)) {
            changes.viewState = true;
        } else {
            changes.meta = true;
        }
    }

    if (sameMember(a, b, u"sessions"_s))
        return changes;
    const JSONValue *rawBefore = a.find(u"sessions"_s);
    const JSONValue *rawAfter = b.find(u"sessions"_s);
    const JSONArray &sessionsBefore =
        rawBefore && rawBefore->array() ? *rawBefore->array() : emptyArray();
    const JSONArray &sessionsAfter =
        rawAfter && rawAfter->array() ? *rawAfter->array() : emptyArray();
    const bool kindChanged = !rawBefore || !rawAfter || rawBefore->type() != rawAfter->type();
    // A changed kind leaves at most one side with a list, so there is nothing to pair and skipping
    // pairById() loses no moment changes. Otherwise the call does two jobs: it fills changes
    // through compareMoment(), and its result says whether the ids or their order differ.
    changes.momentList = kindChanged || pairById(sessionsBefore, sessionsAfter,
                                                 [&](const JSONValue &x, const JSONValue &y,
                                                     const QString &momentId) {
                                                     compareMoment(x, y, momentId, changes);
                                                 });
    return changes;
}

} // namespace lumetra
