#include "import/ScenarioTableReader.h"

#include "import/ImportValues.h"
#include "model/L10n.h"
#include "model/Scenario.h"
#include "model/ScenarioError.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioTableReader {

namespace {

struct Column
{
    QString id;
    QString french;
    QString english;
};

// Shared with the table export: ids, then its French and English headers.
const std::vector<Column> &columns()
{
    static const std::vector<Column> table{
        {u"session_index"_s, u"N° de séance"_s, u"Session #"_s},
        {u"session_title"_s, u"Titre de la séance"_s, u"Session title"_s},
        {u"session_objectives"_s, u"Objectifs de la séance"_s, u"Session objectives"_s},
        {u"session_intentions"_s, u"Choix pédagogiques de la séance"_s,
         u"Session pedagogical choices"_s},
        {u"session_notes"_s, u"Notes de la séance"_s, u"Session notes"_s},
        {u"activity_index"_s, u"N° d'activité"_s, u"Activity #"_s},
        {u"activity_title"_s, u"Titre de l'activité"_s, u"Activity title"_s},
        {u"learning_type"_s, u"Type d'apprentissage"_s, u"Learning type"_s},
        {u"duration_minutes"_s, u"Durée (minutes)"_s, u"Duration (minutes)"_s},
        {u"group_size"_s, u"Organisation du groupe"_s, u"Group mode"_s},
        {u"teaching_mode"_s, u"Enseignement"_s, u"Teaching"_s},
        {u"pacing"_s, u"Rythme"_s, u"Pacing"_s},
        {u"delivery_mode"_s, u"Modalité"_s, u"Mode of delivery"_s},
        {u"assessment"_s, u"Évaluation"_s, u"Assessment"_s},
        {u"aias"_s, u"AIAS"_s, u"AIAS"_s},
        {u"activity_description"_s, u"Description de l'activité"_s, u"Activity description"_s},
        {u"activity_instructions"_s, u"Consignes pour les élèves"_s,
         u"Instructions for students"_s},
        {u"activity_notes"_s, u"Notes de l'activité"_s, u"Activity notes"_s},
        {u"activity_competencies"_s, u"Compétences"_s, u"Competencies"_s},
        {u"design_title"_s, u"Titre du scénario"_s, u"Scenario title"_s},
        {u"design_mode"_s, u"Mode du scénario"_s, u"Scenario mode"_s},
        {u"design_school_system"_s, u"Système scolaire"_s, u"School system"_s},
        {u"design_level"_s, u"Niveau"_s, u"Level"_s},
        {u"design_group_size"_s, u"Taille du groupe"_s, u"Group size"_s},
        {u"design_designers"_s, u"Concepteur(s)"_s, u"Designer(s)"_s},
        {u"design_trainers"_s, u"Enseignant(s)"_s, u"Teacher(s)"_s},
        {u"design_learning_time"_s, u"Durée prévue"_s, u"Learning time"_s},
        {u"design_designed_time"_s, u"Durée conçue"_s, u"Designed time"_s},
        {u"design_day_hours"_s, u"Heures par jour"_s, u"Hours per day"_s},
        {u"design_description"_s, u"Description du scénario"_s, u"Scenario description"_s},
        {u"design_institutional_brief"_s, u"Commande institutionnelle"_s,
         u"Institutional brief"_s},
        {u"design_teacher_materials"_s, u"Matériel enseignant"_s, u"Teacher materials"_s},
        {u"design_personas"_s, u"Personas"_s, u"Objectives"_s},
        {u"design_sliders"_s, u"Objectifs / curseurs"_s, u"Learning outcomes"_s},
    };
    return table;
}

// Folded header name -> column id; later entries win, so English labels override French ones.
const QHash<QString, QString> &headerNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        for (const Column &c : columns()) {
            map.insert(ImportValues::token(c.id), c.id);
            map.insert(ImportValues::token(c.french), c.id);
        }
        for (const Column &c : columns())
            map.insert(ImportValues::token(c.english), c.id);
        const std::pair<QString, QString> aliases[] = {
            {u"trainer_presence"_s, u"teaching_mode"_s},
            {u"Présence de l’enseignant"_s, u"teaching_mode"_s},
            {u"Teacher presence"_s, u"teaching_mode"_s},
            {u"activity_tools"_s, u"activity_competencies"_s},
            {u"Titre de l’activité"_s, u"activity_title"_s},
        };
        for (const auto &[alias, id] : aliases)
            map.insert(ImportValues::token(alias), id);
        return map;
    }();
    return names;
}

const QString activityColumns[] = {
    u"activity_index"_s,        u"activity_title"_s, u"learning_type"_s, u"duration_minutes"_s,
    u"group_size"_s,            u"teaching_mode"_s,  u"pacing"_s,        u"delivery_mode"_s,
    u"assessment"_s,            u"aias"_s,           u"activity_description"_s,
    u"activity_instructions"_s, u"activity_notes"_s, u"activity_competencies"_s,
};

bool holdsValue(QStringView cell)
{
    const QStringView t = cell.trimmed();
    return !t.isEmpty() && t != u"-";
}

struct PendingActivity
{
    double sort = 0;
    Activity activity;
};

struct PendingMoment
{
    double sort = 0;
    Moment moment;
    std::vector<PendingActivity> activities;
};

class Table
{
public:
    explicit Table(const QStringList &header)
    {
        const auto &names = headerNames();
        for (qsizetype i = 0; i < header.size(); ++i) {
            const auto it = names.constFind(ImportValues::token(header[i]));
            if (it == names.constEnd())
                continue;
            if (m_index.contains(*it))
                throw ScenarioError::invalid(
                    L10n::fmt(u"La colonne « %@ » apparaît plusieurs fois."_s, header[i]));
            m_index.insert(*it, i);
        }
    }

    bool names(const QString &id) const { return m_index.contains(id); }

    QString read(const QStringList &row, const QString &id) const
    {
        const qsizetype i = m_index.value(id, -1);
        return i >= 0 && i < row.size() ? row[i] : QString();
    }

private:
    QHash<QString, qsizetype> m_index;
};

void readMeta(const Table &table, const QStringList &row, Scenario &scenario)
{
    JSONObject meta = scenario.meta();
    const std::pair<QString, QString> texts[] = {
        {u"design_title"_s, u"name"_s},
        {u"design_group_size"_s, u"sizeClass"_s},
        {u"design_designers"_s, u"designers"_s},
        {u"design_trainers"_s, u"trainers"_s},
        {u"design_description"_s, u"description"_s},
        {u"design_institutional_brief"_s, u"command"_s},
        {u"design_teacher_materials"_s, u"teacherMaterials"_s},
        {u"design_personas"_s, u"personas"_s},
    };
    for (const auto &[column, key] : texts) {
        if (table.names(column))
            meta.insert(key, table.read(row, column));
    }
    meta.insert(u"modeDelivery"_s,
                ImportValues::choice(table.read(row, u"design_mode"_s), u"locationMode"_s));
    const QString system =
        ImportValues::school(table.read(row, u"design_school_system"_s), std::nullopt);
    meta.insert(u"schoolSystem"_s, system);
    meta.insert(u"schoolLevel"_s, ImportValues::school(table.read(row, u"design_level"_s), system));
    QString dayHours = table.read(row, u"design_day_hours"_s);
    dayHours.replace(u',', u'.');
    if (const auto hours = ImportValues::number(dayHours); hours && *hours > 0 && *hours <= 24)
        meta.insert(u"dayHours"_s, *hours);
    ImportValues::learningTime(table.read(row, u"design_learning_time"_s), meta);
    meta.insert(u"sliders"_s, ImportValues::outcomes(table.read(row, u"design_sliders"_s)));
    scenario.fields.insert(u"meta"_s, std::move(meta));
}

Activity readActivity(const Table &table, const QStringList &row)
{
    Activity activity = Activity::blank();
    JSONObject &f = activity.fields;
    f.insert(u"duration"_s, ImportValues::duration(table.read(row, u"duration_minutes"_s)));
    const std::pair<QString, QString> choices[] = {
        {u"learning_type"_s, u"type"_s},         {u"group_size"_s, u"groupMode"_s},
        {u"teaching_mode"_s, u"teachingMode"_s}, {u"pacing"_s, u"syncMode"_s},
        {u"delivery_mode"_s, u"locationMode"_s}, {u"assessment"_s, u"evaluationMode"_s},
    };
    for (const auto &[column, key] : choices)
        f.insert(key, ImportValues::choice(table.read(row, column), key));
    const std::pair<QString, QString> texts[] = {
        {u"activity_title"_s, u"title"_s},
        {u"activity_description"_s, u"description"_s},
        {u"activity_instructions"_s, u"instructions"_s},
        {u"activity_notes"_s, u"notes"_s},
    };
    for (const auto &[column, key] : texts)
        f.insert(key, table.read(row, column));
    ImportValues::aias(table.read(row, u"aias"_s), activity);
    activity.fields.insert(u"tools"_s,
                           ImportValues::tools(table.read(row, u"activity_competencies"_s)));
    return activity;
}

std::optional<double> activityNumber(const QString &cell)
{
    const QStringList pieces = cell.split(u'.', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return ImportValues::number(pieces.back());
}

} // namespace

const QStringList &keys()
{
    static const QStringList ids = [] {
        QStringList out;
        for (const Column &c : columns())
            out << c.id;
        return out;
    }();
    return ids;
}

Scenario scenario(const Rows &rows)
{
    if (rows.isEmpty())
        throw ScenarioError::invalid(L10n::tr(u"Le tableau est vide."_s));
    const QStringList &header = rows.front();
    const Table table(header);
    if (!table.names(u"session_index"_s) || !table.names(u"session_title"_s))
        throw ScenarioError::invalid(L10n::tr(
            u"Le tableau doit contenir les colonnes « N° de séance » et « Titre de la séance »."_s));

    std::vector<const QStringList *> kept;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        if (std::any_of(rows[i].begin(), rows[i].end(), holdsValue))
            kept.push_back(&rows[i]);
    }
    if (kept.empty())
        throw ScenarioError::invalid(L10n::tr(u"Le tableau ne contient aucune séance."_s));

    Scenario result = Scenario::blank();
    readMeta(table, *kept.front(), result);

    std::vector<PendingMoment> moments;
    QHash<QString, size_t> momentOfKey;
    for (size_t k = 0; k < kept.size(); ++k) {
        const QStringList &row = *kept[k];
        const qint64 line = qint64(k) + 2;
        if (row.size() > header.size())
            throw ScenarioError::invalid(
                L10n::fmt(u"La ligne %lld contient plus de cellules que l’en-tête."_s, line));
        const QString key = ImportValues::cleaned(table.read(row, u"session_index"_s));
        if (key.isEmpty())
            throw ScenarioError::invalid(
                L10n::fmt(u"Le numéro de séance manque à la ligne %lld."_s, line));

        auto found = momentOfKey.constFind(key);
        if (found == momentOfKey.constEnd()) {
            QString title = ImportValues::cleaned(table.read(row, u"session_title"_s));
            if (title.isEmpty())
                title = L10n::fmt(u"Séance %@"_s, key);
            PendingMoment pending;
            pending.moment = Moment::blank(title);
            pending.moment.fields.insert(u"objectives"_s, table.read(row, u"session_objectives"_s));
            pending.moment.fields.insert(u"intentions"_s, table.read(row, u"session_intentions"_s));
            pending.moment.fields.insert(u"notes"_s, table.read(row, u"session_notes"_s));
            pending.sort = ImportValues::number(key).value_or(double(moments.size() + 1));
            moments.push_back(std::move(pending));
            found = momentOfKey.insert(key, moments.size() - 1);
        }
        PendingMoment &moment = moments[*found];

        const bool hasActivity = std::any_of(
            std::begin(activityColumns), std::end(activityColumns),
            [&](const QString &column) { return holdsValue(table.read(row, column)); });
        if (!hasActivity)
            continue;
        PendingActivity pending{0, readActivity(table, row)};
        pending.sort = activityNumber(table.read(row, u"activity_index"_s))
                           .value_or(double(moment.activities.size() + 1));
        moment.activities.push_back(std::move(pending));
    }

    const auto bySort = [](const auto &a, const auto &b) { return a.sort < b.sort; };
    std::stable_sort(moments.begin(), moments.end(), bySort);
    QList<Moment> sorted;
    sorted.reserve(qsizetype(moments.size()));
    for (PendingMoment &pending : moments) {
        std::stable_sort(pending.activities.begin(), pending.activities.end(), bySort);
        QList<Activity> activities;
        activities.reserve(qsizetype(pending.activities.size()));
        for (PendingActivity &a : pending.activities)
            activities.append(std::move(a.activity));
        pending.moment.setActivities(activities);
        sorted.append(std::move(pending.moment));
    }
    result.setMoments(sorted);
    return result;
}

} // namespace lumetra::ScenarioTableReader
