#include "export/ScenarioExporter.h"

#include "model/L10n.h"
#include "model/Pedagogy.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioExporter {

namespace {

// A metadata text is written only when it is a non-empty string.
QString metaText(const JSONObject &meta, const QString &key)
{
    const JSONValue *value = meta.find(key);
    return value && value->isString() ? *value->string() : QString();
}

QString heading(const QString &marks, const QString &label, const QString &text)
{
    return marks + u' ' + label + u"\n\n"_s + text;
}

} // namespace

QString durationText(double minutes)
{
    // The system locale's decimal separator, which the reader takes either way, but never digit
    // groups: "1,500" would read back as 1.5 and "1 500" not at all.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const double rounded = std::nearbyint(minutes * 1000.0) / 1000.0;
    return locale.toString(rounded, 'f', QLocale::FloatingPointShortest);
}

QString markdown(const Scenario &scenario, bool students)
{
    const Pedagogy::Lists &lists = Pedagogy::current();
    const JSONObject meta = scenario.meta();
    QStringList blocks;
    blocks.append(u"# "_s + scenario.name());

    if (!students) {
        const struct
        {
            QString key;
            QString label;
        } sections[] = {
            {u"description"_s, L10n::tr(u"Description"_s)},
            {u"command"_s, L10n::tr(u"Commande institutionnelle"_s)},
            {u"teacherMaterials"_s, L10n::tr(u"Matériel enseignant"_s)},
            {u"personas"_s, L10n::tr(u"Objectifs"_s)},
        };
        for (const auto &section : sections) {
            const QString text = metaText(meta, section.key);
            if (!text.isEmpty())
                blocks.append(heading(u"##"_s, section.label, text));
        }
        const JSONArray sliders = meta.value(u"sliders"_s).toArray();
        if (!sliders.isEmpty()) {
            QStringList lines;
            for (const JSONValue &slider : sliders) {
                const JSONObject *object = slider.object();
                lines.append(u"- "_s + (object ? metaText(*object, u"text"_s) : QString()));
            }
            blocks.append(heading(u"##"_s, L10n::tr(u"Acquis d’apprentissage"_s),
                                  lines.join(u'\n')));
        }
    }

    for (const Moment &moment : scenario.moments()) {
        blocks.append(u"## "_s + moment[u"title"_s] + u"\n\n"_s
                      + L10n::fmt(u"Durée\u00A0: %@ min"_s, durationText(moment.duration())));
        if (!students) {
            if (const QString text = moment[u"objectives"_s]; !text.isEmpty())
                blocks.append(heading(u"###"_s, L10n::tr(u"Objectifs"_s), text));
            if (const QString text = moment[u"intentions"_s]; !text.isEmpty())
                blocks.append(heading(u"###"_s, L10n::tr(u"Intentions pédagogiques"_s), text));
        }
        qint64 number = 0;
        for (const Activity &activity : moment.activities()) {
            ++number;
            blocks.append(u"### "_s
                          + L10n::fmt(u"Activité %lld — %@ min"_s, number,
                                      durationText(activity.duration())));
            if (const QString title = activity[u"title"_s]; !title.isEmpty())
                blocks.append(u"- "_s + L10n::tr(u"Titre"_s) + u": "_s + title);
            if (!students) {
                const QStringList facts = {
                    Pedagogy::label(activity[u"type"_s], lists.type),
                    Pedagogy::label(activity[u"groupMode"_s], lists.groupMode),
                    Pedagogy::label(activity[u"teachingMode"_s], lists.teachingMode),
                    Pedagogy::label(activity[u"locationMode"_s], lists.locationMode),
                    Pedagogy::label(activity[u"evaluationMode"_s], lists.evaluationMode),
                    L10n::fmt(u"AIAS\u00A0: %@"_s, activity.aiasSelection()),
                };
                blocks.append(facts.join(u" · "_s));
                blocks.append(activity[u"description"_s]);
            }
            blocks.append(u"**"_s + L10n::tr(u"Consignes pour les élèves"_s) + u"**\n\n"_s
                          + activity[u"instructions"_s]);
            if (!students) {
                if (const QString notes = activity[u"notes"_s]; !notes.isEmpty())
                    blocks.append(u"**"_s + L10n::tr(u"Notes"_s) + u"**\n\n"_s + notes);
            }
        }
        if (!students) {
            if (const QString notes = moment[u"notes"_s]; !notes.isEmpty())
                blocks.append(heading(u"###"_s, L10n::tr(u"Notes de l’enseignant"_s), notes));
        }
    }
    // The layout itself holds no CR, so mending the whole text mends only the field texts.
    return withLineFeeds(blocks.join(u"\n\n"_s) + u'\n');
}

} // namespace lumetra::ScenarioExporter
