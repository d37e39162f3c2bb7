/*
 * Ties each scenario column id to its French and English headers, and recognises the cells that a
 * spreadsheet could take for a formula. The id list is derived from the column table, so both keep
 * one order. Each is built on the first call and then handed out by reference for the rest of the
 * program. The step that removes a guard apostrophe asks the formula test first, so an apostrophe
 * that belongs to ordinary text stays.
 */
#include "formats/ScenarioTableColumns.h"

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioTableColumns {

const std::vector<ScenarioTableColumn> &columns()
{
    // The order of these rows is the table order, and keys() follows it, so moving or adding a row
    // here changes both.
    static const std::vector<ScenarioTableColumn> table{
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
        {u"design_institutional_brief"_s, u"Commande institutionnelle"_s, u"Institutional brief"_s},
        {u"design_teacher_materials"_s, u"Matériel enseignant"_s, u"Teacher materials"_s},
        {u"design_personas"_s, u"Personas"_s, u"Objectives"_s},
        {u"design_sliders"_s, u"Objectifs / curseurs"_s, u"Learning outcomes"_s},
    };
    return table;
}

const QStringList &keys()
{
    // Runs once and calls columns() itself, so the table exists before its ids are read.
    static const QStringList ids = [] {
        QStringList out;
        for (const ScenarioTableColumn &c : columns())
            out << c.id;
        return out;
    }();
    return ids;
}

bool startsFormula(QStringView cell)
{
    // Leading apostrophes are skipped, however many there are, so "''=A1" counts like "=A1". A
    // cell of nothing but apostrophes ends up empty and is no formula.
    while (cell.startsWith(u'\''))
        cell = cell.mid(1);
    if (cell.isEmpty())
        return false;
    switch (cell.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

QString unguarded(QString cell)
{
    // Takes off one apostrophe at most, and only before a formula: "'=1+1" becomes "=1+1", "''=1"
    // becomes "'=1", and "'hello" is returned unchanged.
    if (cell.startsWith(u'\'') && startsFormula(QStringView(cell).mid(1)))
        cell.remove(0, 1);
    return cell;
}

} // namespace lumetra::ScenarioTableColumns
