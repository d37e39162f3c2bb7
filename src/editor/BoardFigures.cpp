/*
 * Derives what the board header and the sidebar show from a scenario's raw JSON.
 * BoardFigures::from walks moments and activities in order and sums them up, whereas mayDiffer
 * looks up just the changed activities by id to tell whether that walk is needed again. The two
 * are tied: whatever from reads of an activity, sameFigureFields must compare, or the header would
 * keep outdated figures. The last functions fill a sidebar row and format a duration.
 */
#include "editor/BoardFigures.h"

#include "model/L10n.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace lumetra {

// With two elements in "sessions", one holding two activity objects of 10 and 20 minutes plus a
// stray number, the other a plain string, the result is 2 moments, 2 activities, 2 segments and 30
// minutes. Without a "sessions" array everything stays at zero.
BoardFigures BoardFigures::from(const Scenario &scenario)
{
    BoardFigures figures;
    const JSONValue *sessions = scenario.fields.find(u"sessions"_s);
    if (!sessions || !sessions->array())
        return figures;
    // Taken from the array before any element is skipped, unlike the activity count, which follows
    // the segments kept.
    figures.momentCount = sessions->array()->size();
    for (const JSONValue &moment : *sessions->array()) {
        const JSONObject *momentObject = moment.object();
        if (!momentObject)
            continue;
        const JSONValue *activities = momentObject->find(u"activities"_s);
        if (!activities || !activities->array())
            continue;
        for (const JSONValue &activity : *activities->array()) {
            const JSONObject *object = activity.object();
            if (!object)
                continue;
            Segment segment;
            segment.type = object->value(u"type"_s).toString();
            segment.minutes = Activity::durationOf(*object);
            figures.totalMinutes += segment.minutes;
            figures.segments.append(segment);
        }
    }
    figures.activityCount = figures.segments.size();
    return figures;
}

namespace {

// The element of `list` whose "id" is `id`; `ambiguous` when several are.
const JSONObject *findById(const JSONArray &list, const QString &id, bool &ambiguous)
{
    // Of several matches the last is returned. Elements that are not objects, or whose "id" is
    // missing or not a string, never match.
    const JSONObject *found = nullptr;
    for (const JSONValue &element : list) {
        const JSONObject *object = element.object();
        const JSONValue *value = object ? object->find(u"id"_s) : nullptr;
        if (value && value->string() && *value->string() == id) {
            // Tests the earlier match before it is overwritten: for "a" among "a", "b", "a", the
            // flag is set at the third element. It is never cleared here, so one flag can gather
            // the outcome of several lookups.
            ambiguous = ambiguous || found;
            found = object;
        }
    }
    return found;
}

// Null when the moment or the activity can't be found. A repeated moment id sets the flag as well,
// even if the activity is then missing.
const JSONObject *activityObject(const Scenario &scenario, const QString &momentId,
                                 const QString &activityId, bool &ambiguous)
{
    const JSONValue *sessions = scenario.fields.find(u"sessions"_s);
    const JSONObject *moment =
        sessions && sessions->array() ? findById(*sessions->array(), momentId, ambiguous) : nullptr;
    const JSONValue *activities = moment ? moment->find(u"activities"_s) : nullptr;
    return activities && activities->array() ? findById(*activities->array(), activityId, ambiguous)
                                             : nullptr;
}

// What the figures read of one activity: its type, its duration, and whether it is empty (an
// empty element counts the default duration).
bool sameFigureFields(const JSONObject *before, const JSONObject *after)
{
    // Missing on both sides counts as unchanged, missing on one side as a difference.
    if (!before || !after)
        return before == after;
    // Going from {} to an object with just a title leaves type and duration absent on both sides,
    // yet the minutes counted may change.
    if (before->isEmpty() != after->isEmpty())
        return false;
    for (const QString &key : {u"type"_s, u"duration"_s}) {
        const JSONValue *a = before->find(key);
        const JSONValue *b = after->find(key);
        // A field added or removed counts as a difference whatever its value. Once presence
        // agrees, a non-null a guarantees that b can be dereferenced.
        if (bool(a) != bool(b) || (a && !(*a == *b)))
            return false;
    }
    return true;
}

} // namespace

bool BoardFigures::mayDiffer(const Scenario &before, const Scenario &after,
                             const ScenarioChanges &changes)
{
    // Elements may have been added, removed or moved, which changes counts or segment order, so no
    // lookup is worth making.
    if (changes.momentList || !changes.activityLists.isEmpty())
        return true;
    for (const auto &[momentId, activityId] : changes.activities) {
        // Repeated ids leave unsaid which element changed.
        bool ambiguous = false;
        const JSONObject *was = activityObject(before, momentId, activityId, ambiguous);
        const JSONObject *is = activityObject(after, momentId, activityId, ambiguous);
        if (ambiguous || !sameFigureFields(was, is))
            return true;
    }
    return false;
}

SidebarMomentRow SidebarMomentRow::from(const Moment &moment, qsizetype index)
{
    SidebarMomentRow row;
    row.index = index;
    const JSONValue *title = moment.fields.find(u"title"_s);
    row.title = title && title->string() ? *title->string() : QString();
    row.duration = moment.duration();
    row.dominantType = moment.dominantType();
    return row;
}

QString formatMinutes(double minutes)
{
    // The shortest form that keeps the value: 45 gives "45", and 7.5 gives "7,5" in a French
    // locale.
    return L10n::locale().toString(minutes, 'f', QLocale::FloatingPointShortest);
}

} // namespace lumetra
