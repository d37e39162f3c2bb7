#pragma once

#include "model/Scenario.h"

#include <QList>
#include <QString>

namespace lumetra::test {

// A class named `name` of `moments` moments titled « Moment 1 », « Moment 2 »…, each of one
// 45-minute activity: reading in the first, practice in the others.
inline Scenario classScenario(const QString &name, int moments)
{
    using namespace Qt::StringLiterals;
    Scenario scenario = Scenario::blank();
    JSONObject meta = scenario.meta();
    meta.insert(u"name"_s, name);
    scenario.fields.insert(u"meta"_s, meta);
    QList<Moment> list;
    for (int i = 0; i < moments; ++i) {
        Moment moment = Moment::blank(u"Moment %1"_s.arg(i + 1));
        Activity activity = Activity::blank();
        activity.fields.insert(u"duration"_s, 45);
        activity.fields.insert(u"type"_s, i == 0 ? u"read"_s : u"practice"_s);
        moment.setActivities({activity});
        list.append(moment);
    }
    scenario.setMoments(list);
    return scenario;
}

} // namespace lumetra::test
