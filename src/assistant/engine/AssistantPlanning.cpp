/*
 * Assembles the part of the system prompt that tells the model what to ask before it creates a
 * scenario, and the greeting the teacher sees first. instructions() looks up a school name with
 * school() and passes it to the overload, which joins two introductions, two question lists and
 * the text of closing(). Every sentence exists in French and English, and in() picks one when a
 * function runs, not when the constants are built. welcome() stands apart and depends only on
 * whether a profile has been saved.
 */
#include "assistant/engine/AssistantPlanning.h"

#include "assistant/engine/Bilingual.h"
#include "catalogues/CompetencyCatalog.h"
#include "model/L10n.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace lumetra::AssistantPlanning {

namespace {

using Text = Bilingual<QString>;
using QuestionList = Bilingual<QStringList>;

// clang-format off
const Text introduction{
    u"Pour créer un scénario, couvre au fil de l’échange ces questions indispensables, sans reposer celles auxquelles le scénario, les documents ou l’enseignant répondent déjà :"_s,
    u"To create a scenario, cover these essential questions during the conversation, without re-asking anything already answered by the scenario, attached documents or the teacher:"_s};

// Heads the second list and marks its questions as optional, so the model does not treat them like
// those of the first.
const Text secondIntroduction{
    u"Questions complémentaires, seulement si elles sont utiles :"_s,
    u"Optional questions, only when useful:"_s};

// The two languages hold the same ten questions in the same order. Nothing compares the lists, so
// a question added to one has to be added to the other by hand.
const QuestionList essentialQuestions{
    {
        u"Sujet ou thème de la séance/séquence"_s,
        u"Système scolaire ou classification, puis niveau et public cible"_s,
        u"Durée totale"_s,
        u"Modalité : présentiel, distanciel ou hybride"_s,
        u"Taille du groupe"_s,
        u"Objectifs d’enseignement : ce que l’enseignant veut faire travailler, transmettre ou entraîner"_s,
        u"Acquis d’apprentissage attendus : ce que les élèves devront être capables de faire à la fin"_s,
        u"Contraintes matérielles, pédagogiques ou institutionnelles"_s,
        u"Niveau de détail souhaité"_s,
        u"Référentiel ou référentiels de compétences lorsque des compétences sont mobilisées"_s,
    },
    {
        u"Subject or topic of the lesson/unit"_s,
        u"School system or classification, then level and target audience"_s,
        u"Total duration"_s,
        u"Delivery mode: onsite, online or hybrid"_s,
        u"Group size"_s,
        u"Teaching objectives: what the teacher wants to cover, convey or practise"_s,
        u"Expected learning outcomes: what learners should be able to do at the end"_s,
        u"Material, pedagogical or institutional constraints"_s,
        u"Desired level of detail"_s,
        u"Competency framework(s) when competencies are used"_s,
    }};

// Written without bullets, like the list above, because questions() adds them.
const QuestionList optionalQuestions{
    {
        u"Niveau Bloom souhaité pour chaque acquis, si l’enseignant le connaît"_s,
        u"Compétences à mobiliser, si elles sont déjà connues"_s,
        u"Supports, œuvres, ressources ou outils imposés"_s,
    },
    {
        u"Desired Bloom level for each learning outcome, if known by the teacher"_s,
        u"Competencies to target, if already known"_s,
        u"Required materials, works, resources or tools"_s,
    }};

// closing() may append one more sentence to the last line of this text, so it ends with a full
// stop and no line break.
const Text closingFirstLines{
    u"S’il a déjà décrit son projet, exploite cette description et demande seulement les précisions qui changeraient réellement la conception.\n"
    "Si seuls les objectifs sont donnés, propose des acquis de Bloom adaptés plutôt que d’exiger leur rédaction par l’enseignant.\n"
    "Si des compétences sont pertinentes, demande le référentiel et consulte ses libellés avant de retenir des codes."_s,
    u"If the teacher has already described their plan, use that description and ask only for details that would genuinely change the design.\n"
    "If only teaching objectives are provided, propose suitable Bloom learning outcomes rather than requiring the teacher to write them.\n"
    "If competencies are relevant, ask which framework to use and check its labels before selecting IDs."_s};

// Ends with a comma on purpose: closing() either adds the school as the last entry or takes the
// comma off. An entry added at the end has to keep that comma.
const Text closingFrameworks{
    u"Référentiels à proposer selon le contexte : CRCN/Pix ou Socle commun en France, Pix IA pour la culture de l’IA, DigComp en Europe, GreenComp pour la durabilité, PER romand en Suisse romande,"_s,
    u"Frameworks to suggest depending on context: CRCN/Pix or Socle commun in France, Pix IA for AI literacy, DigComp in Europe, GreenComp for sustainability, PER romand in French-speaking Switzerland,"_s};

// Does not depend on the school name, so closing() appends it unchanged. The 55 minutes per day
// are a default that the model has to announce as an assumption.
const Text closingRest{
    u"Clarifie un système scolaire ambigu à l’aide de la liste des systèmes et niveaux : distingue les communautés en Belgique et les nations au Royaume-Uni ; les Écoles européennes sont transnationales et ISCED 2011 est une classification internationale.\n"
    "Si la durée est donnée en jours, propose ou demande une durée par séance avant de générer (au collège, 55 minutes par jour par défaut, hypothèse à annoncer). Convertis la durée en minutes dans les métadonnées, sans confondre un jour de formation et la valeur technique dayHours.\n"
    "Avec une proposition complète ou un plan, limite message à trois phrases : hypothèses retenues (public, système, niveau, durée, référentiels) et points à vérifier. Moments, objectifs et acquis figurent déjà dans la proposition : ne les récapitule pas. N’exige pas de confirmation supplémentaire si la demande est claire.\n"
    "Pour une simple adaptation d’un scénario existant, limite le cadrage aux informations utiles à cette adaptation."_s,
    u"Clarify any ambiguous school system using the systems and levels list: distinguish communities in Belgium and nations in the United Kingdom; European Schools are transnational and ISCED 2011 is an international classification.\n"
    "If duration is given in days, suggest or ask for a duration per session before generating (in middle school, 55 minutes per day by default, clearly stated as an assumption). Convert the duration to minutes in metadata, without confusing a training day with the technical dayHours value.\n"
    "With a complete proposal or plan, limit message to three sentences: assumptions made (learners, system, level, duration, frameworks) and points to review. Moments, objectives and outcomes are already in the proposal: do not recap them. Do not ask for extra confirmation when the request is clear.\n"
    "For a simple adaptation of an existing scenario, limit scoping to details needed for that adaptation."_s};

// Asks only whether learners or level differ from the usual, since the saved context already
// describes them.
const Text welcomeWithProfile{
    u"Créons votre scénario ensemble. Je tiens compte de votre contexte d’enseignement enregistré dans les réglages. Pour commencer :\n"
    "\n"
    "• Quel sujet ou thème souhaitez-vous travailler ?\n"
    "• De combien de temps disposez-vous ?\n"
    "• Le public ou le niveau diffère-t-il de votre contexte habituel ?"_s,
    u"Let’s design your learning scenario together. I will take into account your teaching context saved in Settings. To get started:\n"
    "\n"
    "• What subject or topic would you like to work on?\n"
    "• How much time do you have?\n"
    "• Do the learners or level differ from your usual context?"_s};

// Without a saved context, learners, level and school system have to be asked for in full.
const Text welcomeWithoutProfile{
    u"Créons votre scénario ensemble. Pour commencer :\n"
    "\n"
    "• Quel sujet ou thème souhaitez-vous travailler ?\n"
    "• Pour quel public, niveau et système scolaire ?\n"
    "• De combien de temps disposez-vous ?"_s,
    u"Let’s design your learning scenario together. To get started:\n"
    "\n"
    "• What subject or topic would you like to work on?\n"
    "• For which learners, level and school system?\n"
    "• How much time do you have?"_s};

const Text neverAssume{u"Ne suppose jamais"_s, u"Never assume"_s};
// Brings its own full stop, as it ends a sentence; internalProgression has none and gets it from
// closing().
const Text byDefault{u"par défaut."_s, u"by default."_s};
const Text internalProgression{u"pour sa progression interne"_s, u"for its internal progression"_s};
// clang-format on

// The school whose own progression the competency catalogue carries, under its catalogue label;
// empty when the catalogue has none (or failed to load), and the sentences leave it out.
QString school()
{
    // The pointer is null when there is no catalogue to read; the empty name returned then selects
    // the shorter wording in closing().
    const CompetencyCatalog *catalog = CompetencyCatalog::shared().value();
    if (!catalog)
        return {};
    auto found =
        catalog->frameworksByID.constFind(CompetencyCatalog::domainLabelledFramework.toString());
    if (found == catalog->frameworksByID.constEnd())
        return {};
    return L10n::pick(found->labelFr, found->labelEn.value_or(QString()));
}

// Puts one question on each line with a dash in front and no line break after the last, so the
// caller decides what follows.
QString questions(const QuestionList &list)
{
    QStringList lines;
    for (const QString &question : in(list))
        lines.append(u"- "_s + question);
    return lines.join(u'\n');
}

// Fits the two sentences that name a school to the name given. With the name X, the English text
// gains "Never assume X by default." and its list of frameworks ends with "Switzerland, X for its
// internal progression."; with an empty name the first sentence is absent and the list ends with
// "Switzerland."
QString closing(const QString &name)
{
    QString first = in(closingFirstLines);
    QString frameworks = in(closingFrameworks);
    if (name.isEmpty()) {
        // The list ends on the school's entry: without it, it ends on the one before.
        if (frameworks.endsWith(u','))
            frameworks.chop(1);
        frameworks += u'.';
    } else {
        first += u' ' + in(neverAssume) + u' ' + name + u' ' + in(byDefault);
        frameworks += u' ' + name + u' ' + in(internalProgression) + u'.';
    }
    return first + u'\n' + frameworks + u'\n' + in(closingRest);
}

} // namespace

QString instructions() { return instructions(school()); }

// Puts the essential questions before the optional ones, each list under its own heading, and the
// rules for using the answers last.
QString instructions(const QString &school)
{
    return in(introduction) + u'\n' + questions(essentialQuestions) + u'\n' +
           in(secondIntroduction) + u'\n' + questions(optionalQuestions) + u'\n' + closing(school);
}

QString welcome(const QString &profile)
{
    // A profile of spaces alone counts as none, in line with AssistantPrompt::profile(), which
    // adds nothing to the prompt in that case.
    return in(profile.trimmed().isEmpty() ? welcomeWithoutProfile : welcomeWithProfile);
}

} // namespace lumetra::AssistantPlanning
