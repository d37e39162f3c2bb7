/*
 * The constructor does the reduction in one pass: title and general facts first, then one Part per
 * moment with its steps, then the minutes per learning type. The students flag decides what is
 * filled in, so the fields meant for teachers stay empty and a writer can simply test for
 * emptiness. The anonymous helpers read the loosely typed JSON fields and turn missing or mistyped
 * values into defaults. number() and clock() shape the figures for these facts and for the
 * writers, and follow the interface language at the time of the call.
 */
#include "export/ExportContent.h"

#include "catalogues/CompetencyCatalog.h"
#include "catalogues/SchoolCatalog.h"
#include "export/ScenarioExporter.h"
#include "formats/ScenarioTextLines.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// A lone CR would not survive a reader's line-end folding, so texts carry LF only.
QString stringAt(const JSONObject &object, const QString &key)
{
    // A missing key and a value that is not a string both give an empty text, so callers have one
    // case to test.
    const JSONValue *value = object.find(key);
    return value && value->isString() ? ScenarioExporter::withLineFeeds(*value->string())
                                      : QString();
}

QString text(const JSONObject &object, const QString &key)
{
    // A lone "-" counts as blank: " - " is trimmed to "-" and comes back empty, and the fact or
    // section is then left out.
    const QString trimmed = stringAt(object, key).trimmed();
    return trimmed == u"-"_s ? QString() : trimmed;
}

double numberAt(const JSONObject &object, const QString &key, double missing, double other)
{
    // The two defaults differ on purpose: `missing` answers for an absent key, `other` for a value
    // that holds no number. For dayHours these are 7 and 0.
    const JSONValue *value = object.find(key);
    if (!value)
        return missing;
    return value->number().value_or(other);
}

QString titleOr(const JSONObject &object, const QString &key, const QString &label)
{
    // Reads the text untrimmed, unlike text(), so the label replaces an empty title only and a
    // title of "-" is kept.
    const QString title = stringAt(object, key);
    return title.isEmpty() ? label : title;
}

QString schoolLabel(const QList<SchoolCatalog::Option> &options, const QString &value)
{
    for (const SchoolCatalog::Option &option : options) {
        if (option.value == value)
            return option.choice().label;
    }
    // A value the catalogue does not list is shown as it was stored rather than dropped.
    return value;
}

QList<ExportContent::Fact> teacherFacts(const Scenario &scenario, const Pedagogy::Lists &lists)
{
    using ScenarioTextLines::MetaFact;
    using ScenarioTextLines::metaLabel;
    const JSONObject meta = scenario.meta();
    QList<ExportContent::Fact> facts;
    // The facts below are appended in display order. A mode that neither source knows adds no
    // fact.
    const QString mode = text(meta, u"modeDelivery"_s);
    if (const auto label = ScenarioTextLines::scenarioModeLabel(mode)) {
        facts.append({metaLabel(MetaFact::Mode), *label});
    } else {
        // The modes the parameters do not offer still come back from the visible text.
        for (const Choice &choice : lists.locationMode) {
            if (choice.id == mode)
                facts.append({metaLabel(MetaFact::Mode), choice.label});
        }
    }

    // Without a catalogue both school facts are left out, even when the scenario has values for
    // them.
    if (const SchoolCatalog *schools = SchoolCatalog::shared().value()) {
        const QString system = text(meta, u"schoolSystem"_s);
        if (!system.isEmpty())
            facts.append(
                {metaLabel(MetaFact::SchoolSystem), schoolLabel(schools->systems, system)});
        // Levels are listed under their system. With an empty or unknown system the option list is
        // empty and schoolLabel() returns the stored level.
        const QString level = text(meta, u"schoolLevel"_s);
        if (!level.isEmpty())
            facts.append(
                {metaLabel(MetaFact::Level), schoolLabel(schools->levels.value(system), level)});
    }

    const std::pair<QString, MetaFact> plain[] = {{u"sizeClass"_s, MetaFact::GroupSize},
                                                  {u"designers"_s, MetaFact::Designers},
                                                  {u"trainers"_s, MetaFact::Teachers}};
    for (const auto &[key, fact] : plain) {
        if (const QString value = text(meta, key); !value.isEmpty())
            facts.append({metaLabel(fact), value});
    }

    // Kept apart from the table because the hours per day below depend on it too.
    const double days = numberAt(meta, u"learningDays"_s, 0, 0);
    const std::pair<double, QString> planned[] = {
        {days, L10n::tr(u"j"_s)},
        {numberAt(meta, u"learningHours"_s, 0, 0), u"h"_s},
        {numberAt(meta, u"learningMinutes"_s, 0, 0), u"min"_s}};
    QStringList pieces;
    for (const auto &[value, unit] : planned) {
        // Units at zero or below are skipped: 2 days, 0 hours and 30 minutes give "2 j 30 min" in
        // French. With no unit left the whole fact is omitted.
        if (value > 0)
            pieces.append(ExportContent::number(value) + u' ' + unit);
    }
    if (!pieces.isEmpty())
        facts.append({metaLabel(MetaFact::PlannedTime), pieces.join(u' ')});
    // Computed from the scenario's content, unlike the planned time typed into its parameters, and
    // written even when it is zero.
    facts.append({metaLabel(MetaFact::DesignedTime), ExportContent::clock(scenario.duration())});
    // Without learning days the hours per day are shown only when they are not the usual 7, which
    // a reader takes when the fact is missing.
    const double dayHours = numberAt(meta, u"dayHours"_s, 7, 0);
    if (days > 0 || dayHours != 7)
        facts.append({metaLabel(MetaFact::DayHours), ExportContent::number(dayHours) + u" h"_s});
    return facts;
}

QStringList outcomesOf(const JSONObject &meta)
{
    QStringList outcomes;
    // A missing or mistyped list simply means no outcomes.
    const JSONValue *sliders = meta.find(u"sliders"_s);
    if (!sliders || !sliders->array())
        return outcomes;
    // French typography puts a space before the colon, English does not.
    const QString separator = L10n::language() == u"en"_s ? u": "_s : u" : "_s;
    for (const JSONValue &slider : *sliders->array()) {
        // An entry that is not an object gives two empty texts and is skipped below like a blank
        // one.
        const JSONObject *object = slider.object();
        const QString verb = object ? text(*object, u"verb"_s) : QString();
        const QString body = object ? text(*object, u"text"_s) : QString();
        if (verb.isEmpty() && body.isEmpty())
            continue;
        // The verb is set in bold only when a text follows it: "Analyser" with "un corpus" gives
        // "**Analyser** : un corpus" in French. The asterisks are markup, so a writer has to
        // render outcomes as inline rich text.
        if (body.isEmpty())
            outcomes.append(verb);
        else if (verb.isEmpty())
            outcomes.append(body);
        else
            outcomes.append(u"**"_s + verb + u"**"_s + separator + body);
    }
    return outcomes;
}

// Competencies that share their code and a label with one of another framework (the CRCN
// follows DigComp) are written with their framework, so that a reader can tell them apart.
const QSet<QString> &sharedNames(const CompetencyCatalog &catalog)
{
    // Built on the first call and kept for the life of the program, so every call has to pass the
    // same catalogue. The one caller passes the shared one.
    static const QSet<QString> shared = [&] {
        QHash<QString, QStringList> owners;
        for (const CompetencyCatalog::Competency &c : catalog.competencies) {
            // A set, so that a competency whose French and English names fold to the same text is
            // counted once. In a list it would appear twice under that name and look shared with
            // itself.
            QSet<QString> names{CompetencyCatalog::folded(c.code + u' ' + c.labelFr)};
            if (c.labelEn)
                names.insert(CompetencyCatalog::folded(c.code + u' ' + *c.labelEn));
            for (const QString &name : names)
                owners[name].append(c.id);
        }
        QSet<QString> ids;
        for (const QStringList &list : std::as_const(owners)) {
            // Each holder of a shared name is marked, not only the later ones, so all of them get
            // their framework written.
            if (list.size() > 1)
                ids.unite(QSet<QString>(list.cbegin(), list.cend()));
        }
        return ids;
    }();
    return shared;
}

QStringList competenciesOf(const Activity &activity)
{
    QStringList result;
    // The tools field holds competency ids. Their order is kept in the result.
    const JSONValue *tools = activity.fields.find(u"tools"_s);
    if (!tools || !tools->array())
        return result;
    const CompetencyCatalog *catalog = CompetencyCatalog::shared().value();
    for (const JSONValue &tool : *tools->array()) {
        const QString id =
            tool.isString() ? ScenarioExporter::withLineFeeds(*tool.string()) : QString();
        // Without a catalogue this is a default-constructed iterator that must not be read, hence
        // the test of `catalog` ahead of any use of it.
        const auto found = catalog
                               ? catalog->competenciesByID.constFind(id)
                               : QHash<QString, CompetencyCatalog::Competency>::const_iterator();
        if (catalog && found != catalog->competenciesByID.cend()) {
            // The French label serves both languages when no English one exists.
            const QString label =
                found->labelEn ? L10n::pick(found->labelFr, *found->labelEn) : found->labelFr;
            QString name = found->code + u" · "_s + label;
            const auto framework = catalog->frameworksByID.constFind(found->frameworkId);
            // The framework is added only where the name alone is ambiguous, and only if the
            // catalogue knows that framework.
            if (framework != catalog->frameworksByID.cend() &&
                sharedNames(*catalog).contains(found->id))
                name += u" ("_s +
                        (framework->labelEn ? L10n::pick(framework->labelFr, *framework->labelEn)
                                            : framework->labelFr) +
                        u')';
            result.append(name);
        } else {
            // An id the catalogue does not know is shown as it is, so the entry is not lost from
            // the export.
            result.append(id);
        }
    }
    return result;
}

ExportContent::Step stepOf(const Activity &activity, int moment, int position, bool students,
                           const Pedagogy::Lists &lists)
{
    ExportContent::Step step;
    step.number = QString::number(moment) + u'.' + QString::number(position);
    step.title = text(activity.fields, u"title"_s);
    // The raw type is kept beside its label because writers derive the colours from it.
    step.type = activity[u"type"_s];
    step.typeLabel = ScenarioExporter::withLineFeeds(Pedagogy::label(step.type, lists.type));
    step.minutes = activity.duration();
    step.facts.append({L10n::tr(u"Durée"_s), ExportContent::number(step.minutes) + u" min"_s});
    step.instructions = text(activity.fields, u"instructions"_s);
    // Everything set below this return is for teachers. A field that students should see has to be
    // filled in above it.
    if (students)
        return step;
    // Each entry refers to its choice list instead of copying it, so the table must not outlive
    // `lists`. The order here is the order of the facts.
    const struct
    {
        QString key;
        QString label;
        const QList<Choice> &list;
    } coded[] = {{u"groupMode"_s, L10n::tr(u"Groupe"_s), lists.groupMode},
                 {u"teachingMode"_s, L10n::tr(u"Enseignement"_s), lists.teachingMode},
                 {u"syncMode"_s, L10n::tr(u"Rythme"_s), lists.syncMode},
                 {u"locationMode"_s, L10n::tr(u"Modalité"_s), lists.locationMode},
                 {u"evaluationMode"_s, L10n::tr(u"Évaluation"_s), lists.evaluationMode}};
    for (const auto &field : coded) {
        // An unset code adds no fact, so the number of facts varies from step to step.
        if (const QString value = stringAt(activity.fields, field.key); !value.isEmpty())
            step.facts.append({field.label, Pedagogy::label(value, field.list)});
    }
    const QString selection = activity.aiasSelection();
    // Always written. A selection without a label in the table is shown as its own code.
    step.facts.append({u"AIAS"_s, ExportContent::aias().value(selection, selection)});
    step.competencies = competenciesOf(activity);
    step.description = text(activity.fields, u"description"_s);
    step.notes = text(activity.fields, u"notes"_s);
    return step;
}

} // namespace

ExportContent::ExportContent(const Scenario &scenario, bool students)
    : students(students)
{
    const Pedagogy::Lists &lists = Pedagogy::current();
    const JSONObject meta = scenario.meta();
    // Read from the parameters before the split, so both kinds of export carry the same title.
    title = titleOr(meta, u"name"_s, L10n::tr(u"Scénario sans titre"_s));

    // Students get two facts and neither the introduction sections nor the outcomes, which stay
    // empty.
    if (students) {
        facts.append({L10n::tr(u"Durée totale"_s), clock(scenario.duration())});
        facts.append({L10n::tr(u"Séances"_s), QString::number(scenario.moments().size())});
    } else {
        facts = teacherFacts(scenario, lists);
        const struct
        {
            QString key;
            QString label;
        } intro[] = {{u"description"_s, L10n::tr(u"Description"_s)},
                     {u"command"_s, L10n::tr(u"Commande institutionnelle"_s)},
                     {u"teacherMaterials"_s, L10n::tr(u"Matériel enseignant"_s)},
                     {u"personas"_s, L10n::tr(u"Objectifs"_s)}};
        // Sections follow the order of the table, and a blank one leaves no heading behind.
        for (const auto &section : intro) {
            if (const QString markdown = text(meta, section.key); !markdown.isEmpty())
                sections.append({section.label, markdown});
        }
        outcomes = outcomesOf(meta);
    }

    // Gathers the activities of all moments for the shares computed after the loop.
    QList<Activity> all;
    int momentNumber = 0;
    for (const Moment &moment : scenario.moments()) {
        // Counts from 1 and goes into the step numbers: the second activity of the third moment
        // becomes "3.2".
        ++momentNumber;
        Part part;
        part.number = momentNumber;
        part.title = titleOr(moment.fields, u"title"_s, L10n::tr(u"Sans titre"_s));
        part.minutes = moment.duration();
        // These three stay empty for students, which keeps them out of whatever a writer prints.
        if (!students) {
            part.objectives = text(moment.fields, u"objectives"_s);
            part.intentions = text(moment.fields, u"intentions"_s);
            part.notes = text(moment.fields, u"notes"_s);
        }
        int position = 0;
        for (const Activity &activity : moment.activities()) {
            part.steps.append(stepOf(activity, momentNumber, ++position, students, lists));
            all.append(activity);
        }
        parts.append(part);
    }

    // Shares follow the order of the type list, not that of the scenario. An activity whose type
    // is not in the list adds to no share, so the shares can add up to less than the total
    // duration.
    for (const Choice &choice : lists.type) {
        double minutes = 0;
        for (const Activity &activity : all) {
            const QString type = activity[u"type"_s];
            // An activity without a type is counted under "undefined", the same choice
            // ExportColors::type() makes for its colour.
            const bool undefined = choice.id == u"undefined"_s && type.isEmpty();
            if (undefined || (!type.isEmpty() && type == choice.id))
                minutes += activity.duration();
        }
        // Types without any time are left out, so the legend has no entries at zero.
        if (minutes > 0)
            shares.append({choice.id, choice.label, minutes});
    }
}

QStringList ExportContent::summary() const
{
    // Adds up the parts, so the figures match the parts that are listed.
    double minutes = 0;
    qint64 steps = 0;
    for (const Part &part : parts) {
        minutes += part.minutes;
        steps += part.steps.size();
    }
    const qint64 count = parts.size();
    // Both 0 and 1 take the singular, as French does: "0 séance", "1 séance", "2 séances".
    return {clock(minutes),
            QString::number(count) + u' ' +
                (count < 2 ? L10n::tr(u"séance"_s) : L10n::tr(u"séances"_s)),
            QString::number(steps) + u' ' +
                (steps < 2 ? L10n::tr(u"activité"_s) : L10n::tr(u"activités"_s))};
}

QString ExportContent::partSummary(const Part &part) const
{
    const qsizetype steps = part.steps.size();
    QString count;
    // Unlike summary(), an empty part is told in words instead of with a 0.
    if (steps == 0)
        count = L10n::tr(u"aucune activité"_s);
    else if (steps == 1)
        count = u"1 "_s + L10n::tr(u"activité"_s);
    else
        count = QString::number(steps) + u' ' + L10n::tr(u"activités"_s);
    return L10n::fmt(u"Durée : %@ · %@"_s, clock(part.minutes), count);
}

QString ExportContent::number(double value)
{
    QString written;
    if (value == std::round(value)) {
        // 'f' with no decimals writes any magnitude; -0 is still zero.
        written = value == 0 ? u"0"_s : QString::number(value, 'f', 0);
    } else {
        // Two decimals, then the trailing zeros go: 2.5 is written "2.50" and cut to "2.5", and
        // 1.999 becomes "2.00", then "2". The point stops the loop, so zeros before it are kept.
        written = QString::asprintf("%.2f", value);
        // A NaN is written without a point and must not lose characters here.
        if (written.contains(u'.')) {
            while (written.endsWith(u'0'))
                written.chop(1);
            if (written.endsWith(u'.'))
                written.chop(1);
        }
    }
    // Runs last, because the trimming above looks for a point.
    if (L10n::language() != u"en"_s)
        written.replace(u'.', u',');
    return written;
}

QString ExportContent::clock(double minutes)
{
    // Rounded to the two decimals that number() shows, so 119.999 is 2 h and never "1 h 60".
    const double value = std::isfinite(minutes) ? std::round(minutes * 100.0) / 100.0 : minutes;
    // Written as a negation so that NaN, which fails every comparison, takes this branch and is
    // not split into hours.
    if (!(value >= 60))
        return number(value) + u" min"_s;
    const double hours = std::trunc(value / 60.0);
    // 65 minutes leave 5 and give "1 h 05"; 90 leave 30 and give "1 h 30".
    const double rest = value - 60.0 * hours;
    const QString whole = QString::number(hours, 'f', 0);
    // Half of the smallest step shown: a remainder below it comes from floating-point error and
    // would print as "00".
    if (rest < 0.005)
        return whole + u" h"_s;
    return whole + u" h "_s + (rest < 10 ? u"0"_s : QString()) + number(rest);
}

QString ExportContent::exportedOn(const QDateTime &date)
{
    const bool english = L10n::language() == u"en"_s;
    // The month name has to match the language of the sentence around it, so the system locale is
    // not used.
    const QLocale locale = english ? L10n::englishLocale() : L10n::frenchLocale();
    const QString day =
        locale.toString(date.toLocalTime().date(), english ? u"MMMM d, yyyy"_s : u"d MMMM yyyy"_s);
    return L10n::fmt(u"Exporté depuis Lumetra le %@"_s, day);
}

QHash<QString, QString> ExportContent::aias()
{
    return {{u"undecided"_s, L10n::tr(u"À définir"_s)},
            {u"not_applicable"_s, L10n::tr(u"Non pertinent"_s)},
            {u"1"_s, L10n::tr(u"1 · Sans IA"_s)},
            {u"2"_s, L10n::tr(u"2 · Planification"_s)},
            {u"3"_s, L10n::tr(u"3 · Collaboration"_s)},
            {u"4"_s, L10n::tr(u"4 · IA intégrale"_s)},
            {u"5"_s, L10n::tr(u"5 · Exploration"_s)}};
}

} // namespace lumetra
