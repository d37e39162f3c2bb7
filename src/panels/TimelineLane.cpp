/*
 * Decides which lanes the chronology shows, how wide its blocks are and what they say, and edits
 * the lane configuration. The configuration is a list of entries under the root field
 * "partitionLineConfig", each naming a dimension, a choice, a label and a visibility. lanes()
 * turns it into what is drawn, while stored(), isShown() and setShown() serve the configuration
 * sheet. Both sides start from the location modes when the field is absent, so they agree before
 * anything has been saved.
 */
#include "panels/TimelineLane.h"

#include "editor/BoardFigures.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "model/ScenarioEdits.h"
#include "panels/PanelFigures.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

const QString configKey = u"partitionLineConfig"_s;

QString textOf(const JSONObject &entry, const QString &key)
{
    const JSONValue *value = entry.find(key);
    return value && value->string() ? *value->string() : QString();
}

JSONArray defaultEntries()
{
    JSONArray entries;
    for (const Choice &choice : Pedagogy::current().locationMode)
        entries.append(JSONObject{{u"type"_s, u"locationMode"_s},
                                  {u"value"_s, choice.id},
                                  {u"label"_s, choice.label},
                                  {u"visible"_s, true}});
    return entries;
}

bool visible(const JSONObject &entry)
{
    const JSONValue *value = entry.find(u"visible"_s);
    // A missing "visible", or one that is not a boolean, counts as shown; only an explicit false
    // hides the entry.
    return !value || value->boolean().value_or(true);
}

bool sameEntry(const JSONObject &entry, const QString &category, const QString &choiceId)
{
    // textOf() gives an empty string for a missing key too, so presence is checked separately.
    // Otherwise an entry without "type" would match an empty category.
    return entry.contains(u"type"_s) && entry.contains(u"value"_s) &&
           textOf(entry, u"type"_s) == category && textOf(entry, u"value"_s) == choiceId;
}

} // namespace

QList<TimelineLane> TimelineLane::lanes(const Scenario &scenario)
{
    QList<TimelineLane> result;
    const JSONValue *config = scenario.fields.find(configKey);
    // Absent and unusable are different cases: no field gives the default lanes, a field that is
    // not an array gives none.
    if (!config) {
        for (const Choice &choice : Pedagogy::current().locationMode)
            result.append({u"locationMode"_s, choice.id, choice.label});
        return result;
    }
    const JSONArray *entries = config->array();
    if (!entries)
        return result;
    for (const JSONValue &element : *entries) {
        const JSONObject entry = element.toObject();
        if (!visible(entry) || !entry.contains(u"type"_s) || !entry.contains(u"value"_s))
            continue;
        TimelineLane lane{textOf(entry, u"type"_s), textOf(entry, u"value"_s), {}};
        // The value stands in only when there is no "label" key; a label that is present but not a
        // string comes out empty.
        lane.label = entry.contains(u"label"_s) ? textOf(entry, u"label"_s) : lane.value;
        result.append(lane);
    }
    return result;
}

QList<double> timelineBlockWidths(const QList<Activity> &activities, double width)
{
    double total = 0;
    for (const Activity &activity : activities)
        total += activity.duration();
    // Durations 30, 60 and 60 on a width of 300 give 60, 120 and 120. With a total of 0 the
    // divisor is 1 and the widths are 0, which avoids a division by zero.
    const double divisor = std::max(total, 1.0);
    QList<double> widths;
    widths.reserve(activities.size());
    for (const Activity &activity : activities)
        widths.append(width * activity.duration() / divisor);
    return widths;
}

QString timelineBlockText(const Activity &activity, const QList<Choice> &types)
{
    const QString label = Pedagogy::label(activity[u"type"_s], types);
    return L10n::fmt(u"%@ %@m"_s, label.left(3).toUpper(), formatMinutes(activity.duration()));
}

namespace TimelineConfiguration {

QList<Group> groups()
{
    const Pedagogy::Lists &lists = Pedagogy::current();
    return {
        {u"locationMode"_s, L10n::tr(u"Modalité"_s), lists.locationMode},
        {u"groupMode"_s, L10n::tr(u"Groupe"_s), lists.groupMode},
        {u"teachingMode"_s, L10n::tr(u"Enseignement"_s), lists.teachingMode},
        {u"syncMode"_s, L10n::tr(u"Rythme"_s), lists.syncMode},
        {u"evaluationMode"_s, L10n::tr(u"Évaluation"_s), lists.evaluationMode},
    };
}

JSONArray stored(const Scenario &scenario)
{
    const JSONValue *config = scenario.fields.find(configKey);
    // Starting from the defaults matters for the first change: setShown() then writes the other
    // location modes along with the one being switched.
    if (!config)
        return defaultEntries();
    return config->toArray();
}

bool isShown(const JSONArray &stored, const QString &category, const QString &choiceId)
{
    // With duplicate entries for a choice, one visible entry is enough.
    return std::any_of(stored.begin(), stored.end(), [&](const JSONValue &element) {
        const JSONObject *entry = element.object();
        return entry && sameEntry(*entry, category, choiceId) && visible(*entry);
    });
}

Scenario setShown(const Scenario &scenario, const QString &category, const Choice &choice,
                  bool shown)
{
    JSONArray next;
    for (const JSONValue &element : stored(scenario)) {
        const JSONObject *entry = element.object();
        // Matching entries are dropped, duplicates included, so one entry states the choice's
        // visibility afterwards. Other elements are carried over unchanged, even those that are
        // not objects.
        if (entry && sameEntry(*entry, category, choice.id))
            continue;
        next.append(element);
    }
    // The entry goes to the end, also when hidden. Hiding B in A, B, C stores A, C, B; showing it
    // again draws the lanes as A, C, B, because lanes() keeps the stored order.
    next.append(JSONObject{{u"type"_s, category},
                           {u"value"_s, choice.id},
                           {u"label"_s, choice.label},
                           {u"visible"_s, shown}});
    return ScenarioEdits::setRootField(scenario, configKey, next);
}

} // namespace TimelineConfiguration

} // namespace lumetra
