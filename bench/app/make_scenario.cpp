// Writes a scenario file of a given number of activities, spread over moments of 20, for the
// start-up benchmarks, stored with the board layout given (list, columns or grid; columns when
// not given). Usage: bench_make_scenario FILE ACTIVITIES [LAYOUT]
#include "model/JSONValue.h"
#include "model/Scenario.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace lumetra;

// Builds a scenario in memory by inserting raw JSON fields into blank model objects, then
// serialises it to the file in one write. Content depends only on the arguments and the blank
// objects, since titles, types and durations all derive from the running activity number. Exit
// code 2 means bad arguments, 1 a file that could not be written.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    // `ok` stays false unless `toInt` runs and succeeds, so a wrong number of arguments and a
    // non-numeric count both end in the usage message. Zero is accepted and gives no moments.
    const int count = args.size() == 3 || args.size() == 4 ? args[2].toInt(&ok) : 0;
    if (!ok || count < 0) {
        std::fprintf(stderr, "usage: bench_make_scenario FILE ACTIVITIES [LAYOUT]\n");
        return 2;
    }
    constexpr int perMoment = 20;
    const QStringList types{u"read"_s,    u"investigate"_s, u"practice"_s, u"produce"_s,
                            u"discuss"_s, u"collaborate"_s, u"undefined"_s};
    Scenario scenario = Scenario::blank();
    JSONObject meta = scenario.meta();
    meta.insert(u"name"_s, u"Scénario de 500 activités"_s);
    if (args.size() == 4)
        meta.insert(u"boardLayout"_s, args[3]);
    scenario.fields.insert(u"meta"_s, meta);
    QList<Moment> moments;
    // No increment here: the inner loop advances `made`, so 45 activities give moments of 20, 20
    // and 5.
    for (int made = 0; made < count;) {
        Moment moment = Moment::blank(u"Moment %1"_s.arg(moments.size() + 1));
        QList<Activity> activities;
        for (int i = 0; i < perMoment && made < count; ++i, ++made) {
            Activity activity = Activity::blank();
            activity.fields.insert(u"title"_s, u"Activité %1"_s.arg(made + 1));
            activity.fields.insert(u"type"_s, types[made % types.size()]);
            // `%` and `*` bind left to right: durations cycle through 5, 10, 15 and 20.
            activity.fields.insert(u"duration"_s, 5 + made % 4 * 5);
            activity.fields.insert(u"instructions"_s,
                                   u"Lire le document, puis répondre aux questions en binôme."_s);
            activities.append(activity);
        }
        moment.setActivities(activities);
        moments.append(moment);
    }
    scenario.setMoments(moments);
    QFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly) || file.write(JSONValue(scenario.fields).toJson()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
