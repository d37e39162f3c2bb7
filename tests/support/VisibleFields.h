#pragma once

#include "model/Scenario.h"

#include <QStringList>

#include <string>

namespace lumetra::test {

// What the visible text of a file carries; each format leaves some of it out.
struct Carried
{
    // The scenario's facts: mode, school, people, learning time, hours per day.
    bool facts = true;
    bool syncMode = true;
    bool competencies = true;
};

// The fields of a scenario that its visible text carries, one line each, to compare a scenario
// with what a reader made of a file that lost its embedded copy. Missing learning times are 0
// and missing hours per day 7, as a reader leaves them.
inline std::string visibleFields(const Scenario &s, Carried carried = {})
{
    using namespace Qt::StringLiterals;
    const JSONObject meta = s.meta();
    const auto shown = [&](const QString &key, const QString &missing = {}) {
        const JSONValue *value = meta.find(key);
        if (!value || value->isNull())
            return missing;
        if (const auto number = value->number())
            return QString::number(*number, 'g', 17);
        return value->toString();
    };
    QStringList out;
    out << u"name: "_s + s.name();
    for (const char16_t *key : {u"description", u"command", u"teacherMaterials", u"personas"})
        out << QString::fromUtf16(key) + u": "_s + shown(QString::fromUtf16(key));
    for (const JSONValue &slider : meta.value(u"sliders"_s).toArray()) {
        const JSONObject object = slider.toObject();
        out << u"outcome: "_s + object.value(u"verb"_s).toString() + u" / "_s +
                   object.value(u"text"_s).toString();
    }
    if (carried.facts) {
        for (const char16_t *key : {u"modeDelivery", u"schoolSystem", u"schoolLevel", u"sizeClass",
                                    u"designers", u"trainers"})
            out << QString::fromUtf16(key) + u": "_s + shown(QString::fromUtf16(key));
        for (const char16_t *key : {u"learningDays", u"learningHours", u"learningMinutes"})
            out << QString::fromUtf16(key) + u": "_s + shown(QString::fromUtf16(key), u"0"_s);
        out << u"dayHours: "_s + shown(u"dayHours"_s, u"7"_s);
    }
    for (const Moment &moment : s.moments()) {
        out << u"moment: "_s + moment[u"title"_s];
        for (const char16_t *key : {u"objectives", u"intentions", u"notes"})
            out << u"  "_s + QString::fromUtf16(key) + u": "_s + moment[QString::fromUtf16(key)];
        for (const Activity &activity : moment.activities()) {
            out << u"  activity: "_s + activity[u"title"_s] + u" / "_s +
                       QString::number(activity.duration(), 'g', 17);
            QStringList modes;
            for (const char16_t *key : {u"type", u"groupMode", u"teachingMode", u"syncMode",
                                        u"locationMode", u"evaluationMode"}) {
                if (carried.syncMode || QStringView(key) != u"syncMode")
                    modes << activity[QString::fromUtf16(key)];
            }
            out << u"    modes: "_s + modes.join(u", "_s) + u" / AIAS "_s +
                       activity.aiasSelection();
            if (carried.competencies) {
                QStringList tools;
                for (const JSONValue &tool : activity.fields.value(u"tools"_s).toArray())
                    tools << tool.toString();
                out << u"    tools: "_s + tools.join(u", "_s);
            }
            for (const char16_t *key : {u"description", u"instructions", u"notes"})
                out << u"    "_s + QString::fromUtf16(key) + u": "_s +
                           activity[QString::fromUtf16(key)];
        }
    }
    return out.join(u'\n').toStdString();
}

} // namespace lumetra::test
