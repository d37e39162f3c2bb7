#pragma once

#include "export/ScenarioExporter.h"
#include "model/L10n.h"
#include "model/Scenario.h"

#include <QSet>
#include <QStringList>

#include <string>

namespace lumetra::test {

// The ids of every moment: the choice that exports the whole scenario.
inline QSet<QString> allMoments(const Scenario &scenario)
{
    QSet<QString> ids;
    for (const Moment &moment : scenario.moments())
        ids.insert(moment.id());
    return ids;
}

// The teacher's export of the whole scenario.
inline QByteArray exported(const Scenario &scenario, ScenarioFormat format)
{
    return ScenarioExporter::data(scenario, format, false, allMoments(scenario));
}

// What the Markdown and CSV exports promise to bring back, one line per value. The table reader
// names an untitled session after its number.
inline std::string roundTripContent(const Scenario &s, bool csv)
{
    using namespace Qt::StringLiterals;
    QStringList out;
    const JSONObject meta = s.meta();
    out << u"name: "_s + s.name();
    for (const char16_t *key : {u"description", u"command", u"teacherMaterials", u"personas"})
        out << QString::fromUtf16(key) + u": "_s + meta.value(QString::fromUtf16(key)).toString();
    for (const JSONValue &slider : meta.value(u"sliders"_s).toArray()) {
        const JSONObject object = slider.toObject();
        out << u"outcome: "_s + object.value(u"verb"_s).toString() + u" / "_s +
                   object.value(u"text"_s).toString();
    }
    qsizetype number = 0;
    for (const Moment &moment : s.moments()) {
        ++number;
        QString title = moment[u"title"_s];
        if (csv && title.isEmpty())
            title = L10n::fmt(u"Séance %@"_s, QString::number(number));
        out << u"moment: "_s + title;
        for (const char16_t *key : {u"objectives", u"intentions", u"notes"})
            out << u"  "_s + QString::fromUtf16(key) + u": "_s + moment[QString::fromUtf16(key)];
        for (const Activity &activity : moment.activities()) {
            out << u"  activity: "_s + activity[u"title"_s] + u" / "_s +
                       QString::number(activity.duration(), 'g', 17);
            for (const char16_t *key : {u"description", u"instructions", u"notes"})
                out << u"    "_s + QString::fromUtf16(key) + u": "_s +
                           activity[QString::fromUtf16(key)];
        }
    }
    return out.join(u'\n').toStdString();
}

} // namespace lumetra::test
