#pragma once

#include "export/ScenarioExporter.h"
#include "model/L10n.h"
#include "model/Scenario.h"
#include "support/export/ExportSamples.h"
#include "support/export/GoldenFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <gtest/gtest.h>

namespace lumetra::test {

// A blank activity with the fields set over it.
inline Activity activity(const JSONObject &fields)
{
    Activity a = Activity::blank();
    for (const auto &[key, value] : fields)
        a.fields.insert(key, value);
    return a;
}

// A scenario of the name with one moment per list, each of one activity per field set; moment n
// (from 1) takes title(n).
inline Scenario withActivities(const QString &name, const QList<QList<JSONObject>> &moments,
                               const std::function<QString(int)> &title)
{
    Scenario s = Scenario::blank();
    JSONObject meta = s.meta();
    meta.insert(QStringLiteral("name"), name);
    s.fields.insert(QStringLiteral("meta"), meta);
    QList<Moment> list;
    int number = 0;
    for (const QList<JSONObject> &activities : moments) {
        Moment moment = Moment::blank(title(++number));
        QList<Activity> items;
        for (const JSONObject &fields : activities)
            items.append(activity(fields));
        moment.setActivities(items);
        list.append(moment);
    }
    s.setMoments(list);
    return s;
}

// The sample scenario rendered for the teacher in French and English and for students in French
// matches the golden files teacher.fr<suffix>, students.fr<suffix> and teacher.en<suffix>.
inline void
expectGoldenRenderings(const QString &suffix,
                       const std::function<QByteArray(const Scenario &, bool students)> &render)
{
    const Scenario sample = sampleScenario();
    const QSet<QString> all = allMoments(sample);
    const struct
    {
        const char *stem;
        bool students;
        const char *language;
    } cases[] = {
        {"teacher.fr", false, "fr"}, {"students.fr", true, "fr"}, {"teacher.en", false, "en"}};
    for (const auto &c : cases) {
        const QString file = QString::fromLatin1(c.stem) + suffix;
        SCOPED_TRACE(file.toStdString());
        L10n::Scope language(QString::fromLatin1(c.language));
        const Scenario s = ScenarioExporter::scoped(sample, c.students, all);
        EXPECT_TRUE(matchesGolden(file, render(s, c.students)));
    }
}

} // namespace lumetra::test
