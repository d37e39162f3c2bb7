#include "export/ScenarioExporter.h"
#include "formats/ScenarioTextLines.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioExporter {

namespace {

// Field texts go in with lone CRs as LF; a CR next to the layout's own LF would pair with it.
// Their lines that the reader would take for structure are escaped.
QString field(const JSONRecord &record, const QString &key)
{
    return ScenarioTextLines::escaped(withLineFeeds(record[key]));
}

// A heading or a list item holds one line.
QString oneLine(const QString &text)
{
    QString line = withLineFeeds(text);
    line.replace(u'\n', u' ');
    return line;
}

// A metadata text is written only when it is a non-empty string.
QString metaText(const JSONObject &meta, const QString &key)
{
    const JSONValue *value = meta.find(key);
    return value && value->isString() ? ScenarioTextLines::escaped(withLineFeeds(*value->string()))
                                      : QString();
}

QString metaString(const JSONObject &meta, const QString &key)
{
    const JSONValue *value = meta.find(key);
    return value && value->isString() ? *value->string() : QString();
}

// A title the reader would take for a section, or would shorten, goes behind the moment's
// number, which the reader removes.
QString momentHeading(qint64 number, const QString &title)
{
    if (ScenarioTextLines::isPlainMomentTitle(title))
        return u"## "_s + title;
    return u"## "_s + QString::number(number) + u". "_s + title;
}

QString heading(const QString &marks, const QString &label, const QString &text)
{
    return marks + u' ' + label + u"\n\n"_s + text;
}

} // namespace

QString durationText(double minutes)
{
    // The reader takes a point or a comma and ASCII digits only: no digit groups ("1,500" would
    // read back as 1.5), no native digits, no exponent.
    QString text = plainDecimal(minutes);
    if (QLocale().decimalPoint() == u","_s)
        text.replace(u'.', u',');
    return text;
}

QString outcomeText(const QString &verb, const QString &text)
{
    // The reader takes what stands before the first colon for the verb; an empty outcome is
    // skipped either way.
    if (verb.isEmpty() && !text.contains(u':'))
        return text;
    if (verb.isEmpty())
        return u": "_s + text;
    return verb + (L10n::language() == u"en" ? u": "_s : u" : "_s) + text;
}

QString markdown(const Scenario &scenario, bool students)
{
    const Pedagogy::Lists &lists = Pedagogy::current();
    const JSONObject meta = scenario.meta();
    QStringList blocks;
    blocks.append(u"# "_s + oneLine(scenario.name()));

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
                const QString line = object ? outcomeText(oneLine(metaString(*object, u"verb"_s)),
                                                          oneLine(metaString(*object, u"text"_s)))
                                            : QString();
                lines.append(ScenarioTextLines::escaped(u"- "_s + line));
            }
            blocks.append(
                heading(u"##"_s, L10n::tr(u"Acquis d’apprentissage"_s), lines.join(u'\n')));
        }
    }

    qint64 momentNumber = 0;
    for (const Moment &moment : scenario.moments()) {
        blocks.append(momentHeading(++momentNumber, oneLine(moment[u"title"_s])) + u"\n\n"_s +
                      L10n::fmt(u"Durée\u00A0: %@ min"_s, durationText(moment.duration())));
        if (!students) {
            if (const QString text = field(moment, u"objectives"_s); !text.isEmpty())
                blocks.append(heading(u"###"_s, L10n::tr(u"Objectifs"_s), text));
            if (const QString text = field(moment, u"intentions"_s); !text.isEmpty())
                blocks.append(heading(u"###"_s, L10n::tr(u"Intentions pédagogiques"_s), text));
        }
        qint64 number = 0;
        for (const Activity &activity : moment.activities()) {
            ++number;
            blocks.append(u"### "_s + L10n::fmt(u"Activité %lld — %@ min"_s, number,
                                                durationText(activity.duration())));
            if (const QString title = oneLine(activity[u"title"_s]); !title.isEmpty())
                blocks.append(u"- "_s + L10n::tr(u"Titre"_s) + u": "_s + title);
            if (!students) {
                const QStringList facts = {
                    Pedagogy::label(oneLine(activity[u"type"_s]), lists.type),
                    Pedagogy::label(oneLine(activity[u"groupMode"_s]), lists.groupMode),
                    Pedagogy::label(oneLine(activity[u"teachingMode"_s]), lists.teachingMode),
                    Pedagogy::label(oneLine(activity[u"locationMode"_s]), lists.locationMode),
                    Pedagogy::label(oneLine(activity[u"evaluationMode"_s]), lists.evaluationMode),
                    L10n::fmt(u"AIAS\u00A0: %@"_s, activity.aiasSelection()),
                };
                blocks.append(facts.join(u" · "_s));
                blocks.append(field(activity, u"description"_s));
            }
            blocks.append(u"**"_s + L10n::tr(u"Consignes pour les élèves"_s) + u"**\n\n"_s +
                          field(activity, u"instructions"_s));
            if (!students) {
                if (const QString notes = field(activity, u"notes"_s); !notes.isEmpty())
                    blocks.append(u"**"_s + L10n::tr(u"Notes"_s) + u"**\n\n"_s + notes);
            }
        }
        if (!students) {
            if (const QString notes = field(moment, u"notes"_s); !notes.isEmpty())
                blocks.append(heading(u"###"_s, L10n::tr(u"Notes de l’enseignant"_s), notes));
        }
    }
    return blocks.join(u"\n\n"_s) + u'\n';
}

} // namespace lumetra::ScenarioExporter
