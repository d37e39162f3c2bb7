/*
 * Reads and writes the fields of an activity held as a JSON object. The readers do not fail on a
 * missing or mistyped value but return a fallback, and which one depends on the method.
 * aiasSelection() and setAiasSelection() translate between a single string and the nested "aias"
 * object, which blank() also fills in for a new activity.
 */
#include "model/Activity.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// A decimal integer with an optional sign, in the 64-bit range.
std::optional<qint64> decimalInteger(const QString &text)
{
    qsizetype start = 0;
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        start = 1;
    // Empty text or a lone sign has no digits.
    if (start == text.size())
        return std::nullopt;
    // toLongLong() by itself ignores surrounding spaces, so " 3" has to be refused here. Its ok
    // flag then catches values out of range.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QString newRecordId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Gives an empty string when the element is not an object or its id is missing or not a string.
QString recordId(const JSONValue &element)
{
    const JSONObject *object = element.object();
    const JSONValue *id = object ? object->find(u"id"_s) : nullptr;
    return id && id->string() ? *id->string() : QString();
}

QString Activity::id() const { return (*this)[u"id"_s]; }

// A missing duration gives the default, but one that is present and not a number gives 0.
double Activity::durationOf(const JSONObject &fields)
{
    const JSONValue *value = fields.find(u"duration"_s);
    if (!value)
        return defaultDuration;
    return value->number().value_or(0);
}

// Unlike durationOf(), this also gives the default for a duration that is not a number: with the
// text "x" the result is defaultDuration here and 0 there.
double Activity::countedDuration(const JSONValue &element)
{
    const JSONObject *object = element.object();
    if (!object || object->isEmpty())
        return defaultDuration;
    const JSONValue *duration = object->find(u"duration"_s);
    const std::optional<double> minutes = duration ? duration->number() : std::nullopt;
    return minutes.value_or(defaultDuration);
}

QString Activity::aiasSelection() const
{
    const JSONValue *aias = fields.find(u"aias"_s);
    const JSONObject *object = aias ? aias->object() : nullptr;
    if (!object)
        return u"undecided"_s;
    const JSONValue *statusValue = object->find(u"status"_s);
    const QString *status = statusValue ? statusValue->string() : nullptr;
    if (!status)
        return u"undecided"_s;
    if (*status == u"specified"_s) {
        const JSONValue *levelValue = object->find(u"level"_s);
        const std::optional<double> level = levelValue ? levelValue->number() : std::nullopt;
        // Only whole levels from 1 to 5 are recognised: 3 gives "3", while 2.5 or 6 matches
        // nothing and ends as "undecided".
        for (int n = 1; n <= 5; ++n) {
            if (level && *level == n)
                return QString::number(n);
        }
    }
    if (*status == u"not_applicable"_s)
        return u"not_applicable"_s;
    return u"undecided"_s;
}

void Activity::setAiasSelection(const QString &selection)
{
    const JSONValue *existing = fields.find(u"aias"_s);
    // Works on a copy of the existing object, so its other keys and a version already set are
    // kept. "3" stores the status "specified" with level 3; "not_applicable" stores that status
    // with a null level.
    JSONObject aias = existing && existing->isObject() ? *existing->object() : JSONObject();
    if (!aias.contains(u"version"_s))
        aias.insert(u"version"_s, u"2.1"_s);
    if (const std::optional<qint64> level = decimalInteger(selection)) {
        aias.insert(u"status"_s, u"specified"_s);
        aias.insert(u"level"_s, *level);
    } else {
        aias.insert(u"status"_s, selection);
        aias.insert(u"level"_s, nullptr);
    }
    fields.insert(u"aias"_s, std::move(aias));
}

// Each call makes a new id. The duration is written out, and the "aias" object is one that
// aiasSelection() reads as "undecided".
Activity Activity::blank()
{
    return Activity(JSONObject{
        {u"id"_s, newRecordId()},
        {u"title"_s, u""_s},
        {u"type"_s, u"undefined"_s},
        {u"duration"_s, defaultDuration},
        {u"groupMode"_s, u"whole"_s},
        {u"teachingMode"_s, u"undefined"_s},
        {u"syncMode"_s, u"sync"_s},
        {u"locationMode"_s, u"onsite"_s},
        {u"evaluationMode"_s, u"none"_s},
        {u"description"_s, u""_s},
        {u"instructions"_s, u""_s},
        {u"notes"_s, u""_s},
        {u"tools"_s, JSONArray()},
        {u"aias"_s, JSONObject{{u"version"_s, u"2.1"_s},
                               {u"status"_s, u"undecided"_s},
                               {u"level"_s, nullptr}}},
    });
}

} // namespace lumetra
