/*
 * Holds the wording that tells the model which kind of field it is filling. The purpose is a case
 * plus two strings, and guidance() turns them into one passage in the interface language. Only the
 * outcome case puts the strings into its text, so makeOutcome() is the way to build that case; the
 * others are made from the bare case.
 */
#include "assistant/engine/FieldAIPurpose.h"

#include "assistant/engine/Bilingual.h"
#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

// The constructor sets only the case and leaves both strings empty, so they are filled in here
// afterwards.
FieldAIPurpose FieldAIPurpose::makeOutcome(QString category, QString verb)
{
    FieldAIPurpose purpose(outcome);
    purpose.m_category = std::move(category);
    purpose.m_verb = std::move(verb);
    return purpose;
}

QString FieldAIPurpose::guidance() const
{
    // Read at each call, so the text follows the interface language of the moment.
    const bool en = englishInterface();
    switch (m_case) {
    case outcome:
        // A verb of blanks is the teacher's choice too; only the empty verb is unspecified.
        if (en)
            return u"Write a single observable learning outcome. Bloom level: "_s + m_category +
                   u". Selected verb: "_s + (m_verb.isEmpty() ? u"to be specified"_s : m_verb) +
                   u". Use that verb when provided."_s;
        // With an empty verb this line reads "Verbe choisi : à préciser", so the model is told the
        // choice is open and the closing sentence about respecting the verb does not bind it.
        return u"Rédige un seul acquis observable. Niveau de Bloom : "_s + m_category +
               u". Verbe choisi : "_s + (m_verb.isEmpty() ? u"à préciser"_s : m_verb) +
               u". Respecte ce verbe lorsqu’il est renseigné."_s;
    case activityDescription:
        return en ? u"Briefly describe the activity and what students do, matching its learning "
                    "type and duration."_s
                  : u"Décris brièvement l’activité et ce que font les élèves, en respectant son "
                    "type et sa durée."_s;
    case instructions:
        return en ? u"Write clear instructions addressed directly to students, with a task and "
                    "expected output suited to the duration."_s
                  : u"Rédige des consignes claires directement adressées aux élèves, avec une "
                    "tâche et une production attendue adaptées à la durée."_s;
    case objectives:
        return en ? u"Write precise objectives suited to the learners. For learning outcomes, use "
                    "observable actions and Bloom verbs; distinguish them from teaching "
                    "intentions."_s
                  : u"Rédige des objectifs précis adaptés au public. Pour des acquis, utilise des "
                    "actions observables et des verbes de Bloom ; distingue-les des intentions "
                    "d’enseignement."_s;
    }
    // Reached only if m_case holds a value outside the enum, since each case above returns.
    return {};
}

} // namespace lumetra
