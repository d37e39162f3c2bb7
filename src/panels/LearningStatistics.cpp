/*
 * Sums activity durations per choice and turns the sums into chart slices. slices() groups by the
 * field that key names, aias() by the AIAS selection; both hand their hash of minutes to build().
 * That walks the choice list, so slices follow its order, not the hash's, and minutes whose key
 * matches no choice are left out.
 */
#include "panels/LearningStatistics.h"

#include "model/L10n.h"
#include "model/LearningTypeColors.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace lumetra::LearningStatistics {

namespace {

QColor typeColor(const QString &type) { return QColor(QRgb(LearningTypeColors::hex(type))); }

QList<LearningSlice> build(const QHash<QString, double> &minutes, const QList<Choice> &choices,
                           bool typeColors)
{
    QList<LearningSlice> result;
    // The palette repeats after six positions: index 6 gives 6 % 6 = 0, the first colour again.
    const QList<QColor> &colors = palette();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const Choice &choice = choices[i];
        const auto found = minutes.constFind(canonicalKey(choice.id));
        // Written as a negation so that a NaN sum is skipped too, like zero and negative ones.
        if (found == minutes.cend() || !(*found > 0))
            continue;
        // By position in the whole list, so a value keeps its colour whatever else
        // is present.
        const QColor color = typeColors ? typeColor(choice.id) : colors[i % colors.size()];
        result.append({choice.id, choice.label, *found, color});
    }
    return result;
}

} // namespace

const QList<QColor> &palette()
{
    static const QList<QColor> colors = {QColor(0x477E99), QColor(0x91B6A0), QColor(0xB997A5),
                                         QColor(0xC2C795), QColor(0xACA6BE), QColor(0xD7BD95)};
    return colors;
}

QList<LearningSlice> slices(const QList<Activity> &activities, const QString &key,
                            const QList<Choice> &choices)
{
    QHash<QString, double> minutes;
    // The same canonicalKey() as in build()'s lookup, so equivalent spellings add up in one entry,
    // which starts at 0.
    for (const Activity &activity : activities)
        minutes[canonicalKey(activity[key])] += activity.duration();
    return build(minutes, choices, key == u"type"_s);
}

QList<LearningSlice> aias(const QList<Activity> &activities)
{
    QHash<QString, double> minutes;
    // The selection is the key unchanged, so it counts only if it equals the canonical form of an
    // id below.
    for (const Activity &activity : activities)
        minutes[activity.aiasSelection()] += activity.duration();
    const QList<Choice> levels = {
        {u"undecided"_s, L10n::tr(u"À définir"_s)},
        {u"not_applicable"_s, L10n::tr(u"Non pertinent"_s)},
        {u"1"_s, u"AIAS 1"_s},
        {u"2"_s, u"AIAS 2"_s},
        {u"3"_s, u"AIAS 3"_s},
        {u"4"_s, u"AIAS 4"_s},
        {u"5"_s, u"AIAS 5"_s},
    };
    return build(minutes, levels, false);
}

} // namespace lumetra::LearningStatistics
