/*
 * Turns the scenario, moment and activity around a field into the JSON context for a model.
 * payload() calls one helper for each part that is set; the helpers select fields and replace
 * stored codes with labels in the interface language. Lookups in the school catalogue and the
 * teaching lists only shape the output, and the records themselves are not changed.
 */
#include "assistant/engine/FieldAIContext.h"

#include "catalogues/SchoolCatalog.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

const Pedagogy::Lists &lists()
{
    return L10n::language() == u"en"_s ? Pedagogy::english() : Pedagogy::french();
}

// Gives an empty text for a missing member or one that is not a string, so callers need no
// separate check.
QString stringAt(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value && value->string() ? *value->string() : QString();
}

// Copies a fixed selection of meta keys, then overwrites the school codes with labels. Meta keys
// outside the selection stay out of the payload, apart from the outcomes drawn from "sliders".
JSONObject scenarioPayload(const Scenario &scenario)
{
    static const QStringList kept{
        u"name"_s,          u"description"_s,     u"personas"_s,     u"schoolSystem"_s,
        u"schoolLevel"_s,   u"sizeClass"_s,       u"modeDelivery"_s, u"learningDays"_s,
        u"learningHours"_s, u"learningMinutes"_s, u"dayHours"_s,     u"teacherMaterials"_s};
    const JSONObject meta = scenario.meta();
    JSONObject payload;
    for (const QString &key : kept) {
        if (const JSONValue *value = meta.find(key))
            payload.insert(key, *value);
    }
    // Without a loaded catalogue, or for a code it does not list, the value copied above stays in
    // place.
    if (const SchoolCatalog *catalog = SchoolCatalog::shared().value()) {
        // The code is read from meta, not from the payload, where the label replaces it; the level
        // lookup below still needs the code.
        const QString system = stringAt(meta, u"schoolSystem"_s);
        for (const SchoolCatalog::Option &option : catalog->systems) {
            if (option.value == system) {
                payload.insert(u"schoolSystem"_s, option.choice().label);
                break;
            }
        }
        if (const JSONValue *level = meta.find(u"schoolLevel"_s); level && level->string()) {
            for (const SchoolCatalog::Option &option : catalog->levelsOf(system)) {
                if (option.value == *level->string()) {
                    payload.insert(u"schoolLevel"_s, option.choice().label);
                    break;
                }
            }
        }
    }
    JSONArray outcomes;
    if (const JSONValue *sliders = meta.find(u"sliders"_s); sliders && sliders->array()) {
        for (const JSONValue &slider : *sliders->array()) {
            JSONObject outcome;
            // An entry that is not an object still adds an empty outcome, so the list keeps the
            // length of "sliders".
            if (const JSONObject *fields = slider.object()) {
                for (const QString &key : {u"text"_s, u"categoryLabel"_s, u"verb"_s}) {
                    if (const JSONValue *value = fields->find(key))
                        outcome.insert(key, *value);
                }
            }
            outcomes.append(outcome);
        }
    }
    payload.insert(u"outcomes"_s, outcomes);
    return payload;
}

JSONObject momentPayload(const Moment &moment, bool withActivities)
{
    JSONObject payload;
    for (const QString &key : {u"title"_s, u"objectives"_s, u"intentions"_s}) {
        if (const JSONValue *value = moment.fields.find(key))
            payload.insert(key, *value);
    }
    // Taken from the moment's duration() and not copied from its fields like the texts above.
    payload.insert(u"duration"_s, moment.duration());
    if (withActivities) {
        JSONArray activities;
        for (const Activity &activity : moment.activities()) {
            activities.append(JSONObject{
                {u"title"_s, activity[u"title"_s]},
                {u"description"_s, activity[u"description"_s]},
                {u"duration"_s, activity.duration()},
                {u"type"_s, Pedagogy::label(activity[u"type"_s], lists().type)},
            });
        }
        payload.insert(u"activities"_s, activities);
    }
    return payload;
}

// Mode fields go out as labels from the current language's lists, while title, description and
// instructions are passed as they are written.
JSONObject activityPayload(const Activity &activity)
{
    const Pedagogy::Lists &l = lists();
    return JSONObject{
        {u"title"_s, activity[u"title"_s]},
        {u"description"_s, activity[u"description"_s]},
        {u"instructions"_s, activity[u"instructions"_s]},
        {u"duration"_s, activity.duration()},
        {u"type"_s, Pedagogy::label(activity[u"type"_s], l.type)},
        {u"groupMode"_s, Pedagogy::label(activity[u"groupMode"_s], l.groupMode)},
        {u"teachingMode"_s, Pedagogy::label(activity[u"teachingMode"_s], l.teachingMode)},
        {u"locationMode"_s, Pedagogy::label(activity[u"locationMode"_s], l.locationMode)},
        {u"syncMode"_s, Pedagogy::label(activity[u"syncMode"_s], l.syncMode)},
        {u"evaluationMode"_s, Pedagogy::label(activity[u"evaluationMode"_s], l.evaluationMode)},
    };
}

} // namespace

JSONObject FieldAIContext::payload() const
{
    JSONObject payload;
    if (scenario)
        payload.insert(u"scenario"_s, scenarioPayload(*scenario));
    // The moment lists its activities only when no single activity is set; with one set, that
    // activity is described in detail on its own and its siblings are left out.
    if (moment)
        payload.insert(u"moment"_s, momentPayload(*moment, !activity));
    if (activity)
        payload.insert(u"activity"_s, activityPayload(*activity));
    return payload;
}

} // namespace lumetra
