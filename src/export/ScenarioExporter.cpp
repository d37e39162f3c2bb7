/*
 * Decides what an export contains and hands it to the writer of the chosen format. data() first
 * calls scoped(), which filters the moments and, for students, has studentCopy() rebuild the
 * scenario from blank objects; the writers receive only that result. fileName() works separately,
 * from the scenario's name.
 */
#include "export/ScenarioExporter.h"

#include "export/ExportHTML.h"
#include "export/ExportWord.h"
#include "model/JSONValue.h"
#include "model/L10n.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioError.h"
#include "richtext/RichText.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioExporter {

namespace {

// A missing key and a value that is not a string both give an empty text.
QString stringOr(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value && value->isString() ? *value->string() : QString();
}

// Works as an allow-list: the copy starts blank and takes over five named fields, so a field added
// to activities stays out of student files until it is listed here.
Activity studentActivity(const Activity &source)
{
    Activity activity = Activity::blank();
    activity.fields.insert(u"id"_s, stringOr(source.fields, u"id"_s));
    activity.fields.insert(u"title"_s, stringOr(source.fields, u"title"_s));
    activity.fields.insert(u"duration"_s, source.duration());
    activity.fields.insert(u"type"_s, stringOr(source.fields, u"type"_s));
    activity.fields.insert(u"instructions"_s, stringOr(source.fields, u"instructions"_s));
    return activity;
}

Scenario studentCopy(const Scenario &source)
{
    Scenario scenario = Scenario::blank();
    // A local copy, so it must be inserted back once the name is set; the other metadata stay
    // those of a blank scenario.
    JSONObject meta = scenario.meta();
    meta.insert(u"name"_s, source.name());
    scenario.fields.insert(u"meta"_s, meta);
    QList<Moment> moments;
    for (const Moment &sourceMoment : source.moments()) {
        // Only title, id and activities are carried over from a moment.
        Moment moment = Moment::blank(stringOr(sourceMoment.fields, u"title"_s));
        moment.fields.insert(u"id"_s, sourceMoment.id());
        QList<Activity> activities;
        for (const Activity &activity : sourceMoment.activities())
            activities.append(studentActivity(activity));
        moment.setActivities(activities);
        moments.append(moment);
    }
    scenario.setMoments(moments);
    return scenario;
}

} // namespace

Scenario scoped(const Scenario &scenario, bool students, const QSet<QString> &moments)
{
    // Identifiers match under canonical equivalence, as everywhere in the model.
    QSet<QString> chosen;
    for (const QString &id : moments)
        chosen.insert(canonicalKey(id));
    Scenario copy = scenario;
    QList<Moment> kept;
    // Looping over the moments keeps their order, which a QSet does not have. Ids without a moment
    // have no effect, and an empty set keeps none.
    for (const Moment &moment : copy.moments()) {
        if (chosen.contains(canonicalKey(moment.id())))
            kept.append(moment);
    }
    copy.setMoments(kept);
    return students ? studentCopy(copy) : copy;
}

QByteArray data(const Scenario &scenario, ScenarioFormat format, bool students,
                const QSet<QString> &moments)
{
    const Scenario s = scoped(scenario, students, moments);
    switch (format) {
    case ScenarioFormat::json:
        return ScenarioDocument::data(s, std::nullopt, false);
    case ScenarioFormat::markdown:
        return markdown(s, students).toUtf8();
    case ScenarioFormat::excel:
        return excel(s, students);
    case ScenarioFormat::csv:
        return csv(rows(s, students), numberColumns(students)).toUtf8();
    case ScenarioFormat::html: {
        // The Markdown text is produced here only to be searched for maths.
        const bool math = RichText::containsMath(markdown(s, students));
        return ExportHTML::document(s, students, math, QDateTime::currentDateTime()).toUtf8();
    }
    case ScenarioFormat::word:
        return ExportWord::document(s, students, QDateTime::currentDateTime());
    }
    // Each case returns, and without a default label the compiler can warn about a format that has
    // no case.
    Q_UNREACHABLE();
    return {};
}

QString fileName(const Scenario &scenario, bool students, ScenarioFormat format)
{
    // The student suffix also follows the fallback name: an empty name gives "scenario — élèves"
    // in French, before the extension.
    QString base = scenario.name();
    if (base.isEmpty())
        base = u"scenario"_s;
    else
        base.replace(u'/', u'-');
    if (students)
        base += L10n::tr(u" — élèves"_s);
    return base + u'.' + ScenarioFormats::rawValue(format);
}

} // namespace lumetra::ScenarioExporter
