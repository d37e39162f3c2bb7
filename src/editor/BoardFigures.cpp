#include "editor/BoardFigures.h"

#include "model/L10n.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace lumetra {

BoardFigures BoardFigures::from(const Scenario &scenario)
{
    BoardFigures figures;
    const JSONValue *sessions = scenario.fields.find(u"sessions"_s);
    if (!sessions || !sessions->array())
        return figures;
    figures.momentCount = sessions->array()->size();
    for (const JSONValue &moment : *sessions->array()) {
        const JSONObject *momentObject = moment.object();
        if (!momentObject)
            continue;
        const JSONValue *activities = momentObject->find(u"activities"_s);
        if (!activities || !activities->array())
            continue;
        for (const JSONValue &activity : *activities->array()) {
            const JSONObject *object = activity.object();
            if (!object)
                continue;
            Segment segment;
            segment.type = object->value(u"type"_s).toString();
            segment.minutes = Activity::durationOf(*object);
            figures.totalMinutes += segment.minutes;
            figures.segments.append(segment);
        }
    }
    figures.activityCount = figures.segments.size();
    return figures;
}

SidebarMomentRow SidebarMomentRow::from(const Moment &moment, qsizetype index)
{
    SidebarMomentRow row;
    row.index = index;
    const JSONValue *title = moment.fields.find(u"title"_s);
    row.title = title && title->string() ? *title->string() : QString();
    row.duration = moment.duration();
    row.dominantType = moment.dominantType();
    return row;
}

QString formatMinutes(double minutes)
{
    return L10n::locale().toString(minutes, 'f', QLocale::FloatingPointShortest);
}

} // namespace lumetra
