/*
 * Turns JSON bytes into a scenario by recognising one of three root shapes. json() parses once,
 * then tests the root in a fixed order: a native scenario goes to the model's own decoder, while
 * the two foreign exports are rebuilt field by field on top of Scenario::blank(). In both rebuilds
 * meta is a working copy, filled first and put back at the end. A session or activity that is not
 * an object stops the import with a translated ScenarioError.
 */
#include "import/ImportValues.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/Scenario.h"
#include "model/ScenarioError.h"

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioImporter {

namespace {

QString textOf(const JSONObject &object, const QString &key)
{
    return ImportValues::text(object.value(key));
}

// Compares the text form, so only an exact lower-case "true" counts; "True" or "1" is false.
bool isTrue(const JSONObject &object, const QString &key) { return textOf(object, key) == u"true"; }

// A missing key and a value of another type both answer false.
bool hasArray(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value && value->isArray();
}

ScenarioError invalid(const QString &french) { return ScenarioError::invalid(L10n::tr(french)); }

// Needs a root whose sessions is an array, which json() checks before calling. Only titles and
// instructions are carried over; the other fields keep what the blank objects give them.
Scenario studentInstructions(const JSONObject &root)
{
    Scenario scenario = Scenario::blank();
    JSONObject meta = scenario.meta();
    // The default name is for a missing key only: a title that is present goes in as the JSON
    // value it is, even when empty.
    if (const JSONValue *title = root.find(u"title"_s))
        meta.insert(u"name"_s, *title);
    else
        meta.insert(u"name"_s, L10n::tr(u"Sans titre"_s));

    QList<Moment> moments;
    for (const JSONValue &element : root.value(u"sessions"_s).toArray()) {
        const JSONObject *session = element.object();
        if (!session || !hasArray(*session, u"activities"_s))
            throw invalid(u"Le fichier de consignes contient une séance invalide."_s);
        QString title;
        if (const JSONValue *value = session->find(u"title"_s))
            title = value->toString();
        else
            title = L10n::tr(u"Sans titre"_s);
        Moment moment = Moment::blank(title);
        QList<Activity> activities;
        for (const JSONValue &item : session->value(u"activities"_s).toArray()) {
            const JSONObject *source = item.object();
            if (!source)
                throw invalid(u"Activité invalide."_s);
            Activity activity = Activity::blank();
            activity.fields.insert(u"instructions"_s, source->value(u"instructions"_s).toString());
            activities.append(std::move(activity));
        }
        moment.setActivities(activities);
        moments.append(std::move(moment));
    }
    scenario.fields.insert(u"meta"_s, std::move(meta));
    scenario.setMoments(moments);
    return scenario;
}

// Compares the activity's size with its session's: 4 in a session of 24 gives subgroups, 24 in 24
// gives whole. An activity flagged as having the session's size never has its own groupSize read.
QString groupMode(const JSONObject &activity, double sessionSize)
{
    if (isTrue(activity, u"groupSizeSameAsSession"_s))
        return sessionSize > 1 ? u"whole"_s : u"individual"_s;
    // A size that number() cannot read becomes 0 and so ends as individual.
    const double size = ImportValues::number(textOf(activity, u"groupSize"_s)).value_or(0);
    if (size <= 1)
        return u"individual"_s;
    if (sessionSize >= 2)
        return size < sessionSize ? u"subgroups"_s : u"whole"_s;
    // Reached when the session's size is below 2, as when it is unknown and counted as 0. Sizes up
    // to 1 have already returned, so only a fraction such as 1.5 gives subgroups here, and 4 gives
    // whole.
    return size < 2 ? u"subgroups"_s : u"whole"_s;
}

QStringList resourceTexts(const JSONObject &object)
{
    QStringList texts;
    for (const JSONValue &item : object.value(u"resources"_s).toArray())
        texts << item.toString();
    return texts;
}

Activity ldjActivity(const JSONObject &source, double sessionSize)
{
    Activity activity = Activity::blank();
    JSONObject &f = activity.fields;
    f.insert(u"type"_s, ImportValues::choice(textOf(source, u"type"_s), u"type"_s));
    f.insert(u"duration"_s, ImportValues::duration(textOf(source, u"duration"_s)));
    f.insert(u"groupMode"_s, groupMode(source, sessionSize));
    f.insert(u"teachingMode"_s,
             isTrue(source, u"tutorAvailable"_s) ? u"undefined"_s : u"independent"_s);
    f.insert(u"syncMode"_s, isTrue(source, u"syncActivity"_s) ? u"sync"_s : u"async"_s);
    f.insert(u"locationMode"_s, isTrue(source, u"onlineActivity"_s) ? u"online"_s : u"onsite"_s);
    f.insert(u"evaluationMode"_s,
             ImportValues::choice(textOf(source, u"assessmentType"_s), u"evaluationMode"_s));
    f.insert(u"description"_s, textOf(source, u"description"_s));
    // The key's presence decides, not its content: an empty instructions still keeps
    // studentInstructions from being used.
    f.insert(u"instructions"_s, source.contains(u"instructions"_s)
                                    ? textOf(source, u"instructions"_s)
                                    : textOf(source, u"studentInstructions"_s));
    if (hasArray(source, u"resources"_s))
        f.insert(u"notes"_s, resourceTexts(source).join(u'\n'));
    return activity;
}

// The root's activities become moments, and the slas inside each become that moment's activities.
Scenario ldj(const JSONObject &root)
{
    Scenario scenario = Scenario::blank();
    JSONObject meta = scenario.meta();
    // Each pair is the LDJ key, then the meta key that receives it. groupSize is kept here as text
    // and read again below as a number for the group modes.
    const std::pair<QString, QString> pairs[] = {
        {u"name"_s, u"name"_s},        {u"description"_s, u"description"_s},
        {u"topic"_s, u"command"_s},    {u"aims"_s, u"personas"_s},
        {u"author"_s, u"designers"_s}, {u"groupSize"_s, u"sizeClass"_s},
    };
    for (const auto &[from, to] : pairs)
        meta.insert(to, textOf(root, from));
    meta.insert(u"modeDelivery"_s,
                ImportValues::choice(textOf(root, u"modeOfDelivery"_s), u"locationMode"_s));
    ImportValues::learningTime(textOf(root, u"learningTime"_s), meta);
    JSONArray sliders;
    for (const JSONValue &item : root.value(u"outcomes"_s).toArray()) {
        const JSONObject outcome = item.toObject();
        sliders.append(
            ImportValues::outcome(textOf(outcome, u"details"_s), textOf(outcome, u"verb"_s)));
    }
    meta.insert(u"sliders"_s, std::move(sliders));

    const double rootSize = ImportValues::number(textOf(root, u"groupSize"_s)).value_or(0);
    QList<Moment> moments;
    qint64 position = 0;
    for (const JSONValue &element : root.value(u"activities"_s).toArray()) {
        // Titled sessions are counted too, so an untitled one after two titled ones is named with
        // the number 3.
        ++position;
        const JSONObject *session = element.object();
        if (!session)
            throw invalid(u"Séance LDJ invalide."_s);
        // A session without the key passes; one whose slas is anything but a list is refused.
        if (session->contains(u"slas"_s) && !hasArray(*session, u"slas"_s))
            throw invalid(u"La séance LDJ doit contenir une liste d’activités."_s);
        QString title = textOf(*session, u"title"_s);
        if (title.isEmpty())
            title = L10n::fmt(u"Séance %lld"_s, position);
        Moment moment = Moment::blank(title);
        moment.fields.insert(u"intentions"_s, textOf(*session, u"teachingMethod"_s));
        QStringList notes{textOf(*session, u"notes"_s)};
        notes += resourceTexts(*session);
        // A null QString equals an empty one, so this removes each empty entry before the join.
        // Notes "A" with resources "" and "B" give A, one blank line, then B.
        notes.removeAll(QString());
        moment.fields.insert(u"notes"_s, notes.join(u"\n\n"_s));

        // The session's own size wins whenever it reads as a number, even 0; otherwise the
        // scenario's size applies.
        const double sessionSize =
            ImportValues::number(textOf(*session, u"groupSize"_s)).value_or(rootSize);
        QList<Activity> activities;
        for (const JSONValue &item : session->value(u"slas"_s).toArray()) {
            const JSONObject *source = item.object();
            if (!source)
                throw invalid(u"Activité LDJ invalide."_s);
            activities.append(ldjActivity(*source, sessionSize));
        }
        moment.setActivities(activities);
        moments.append(std::move(moment));
    }
    // meta is a copy, so nothing written to it above reaches the scenario before this insert.
    scenario.fields.insert(u"meta"_s, std::move(meta));
    scenario.setMoments(moments);
    return scenario;
}

} // namespace

Scenario json(QByteArrayView bytes, bool *native) { return json(bytes, native, nullptr); }

Scenario json(QByteArrayView bytes, bool *native, qsizetype *prettySize)
{
    // Both results are set before parsing, so they hold defined values even when an error is
    // thrown.
    if (native)
        *native = false;
    if (prettySize)
        *prettySize = -1;
    qsizetype parsedSize = -1;
    const JSONValue value = JSONValue::parse(bytes, &parsedSize);
    const JSONObject root = value.toObject();
    // Tested first, so a root with both keys is native whatever else it holds, an exportType
    // included. Only the keys' presence is checked; their contents are left to the decoder, and
    // native is already true if that throws.
    if (root.contains(u"meta"_s) && root.contains(u"sessions"_s)) {
        if (native)
            *native = true;
        Scenario scenario = Scenario::decode(value, false);
        // Still the parsed tree unless ids were repaired.
        if (prettySize && scenario.fields.isSharedWith(root))
            *prettySize = parsedSize;
        return scenario;
    }
    if (root.value(u"exportType"_s) == JSONValue(u"student_instructions"_s) &&
        hasArray(root, u"sessions"_s)) {
        return studentInstructions(root);
    }
    if (hasArray(root, u"activities"_s))
        return ldj(root);
    throw invalid(u"Ce fichier ne contient pas de scénario JSON ou LDJ reconnu."_s);
}

} // namespace lumetra::ScenarioImporter
