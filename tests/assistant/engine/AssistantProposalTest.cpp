/*
 * Checks how a partial JSON proposal becomes a full Scenario, and which results are refused.
 * completed() overlays the proposal on a reference scenario, matching records by id and filling in
 * defaults for new ones. validated() then compares the result with the same reference, so that
 * what was already there passes and what was added or changed must meet the rules. Most tests
 * chain the two calls and read the failure through scenarioErrorOf, which gives "(no error)" when
 * nothing is refused. Messages depend on the language, hence the L10n::Scope set before them.
 */
#include "assistant/engine/AssistantTools.h"
#include "catalogues/BloomCategory.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "support/assistant/engine/ReferenceScenario.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace lumetra;
using namespace lumetra::AssistantTools;
using namespace Qt::StringLiterals;
using test::object;
using test::scenarioErrorOf;

namespace {

// A complete new activity in the concise form the prompt teaches.
const char *const newActivity =
    R"({"title":"Quiz","type":"practice","duration":10,"description":"Répondre",
        "instructions":"Répondez au quiz.","teachingMode":"guided","aias":1})";

// Puts the complete activity in place of %1, so that the proposal around it has a single defect,
// the one under test.
QString withNewActivity(const char *format)
{
    return QString::fromUtf8(format).arg(QString::fromUtf8(newActivity));
}

// Gives the fields of the first moment with this id, or an empty object if there is none, so a
// missing moment shows up as a failed comparison and not as a crash.
JSONObject momentNamed(const Scenario &scenario, const QString &id)
{
    for (const Moment &moment : scenario.moments()) {
        if (moment.id() == id)
            return moment.fields;
    }
    return {};
}

// Keeps the order of the document, which lets callers check the order of moments as well as their
// ids.
QStringList momentIds(const Scenario &scenario)
{
    QStringList ids;
    for (const Moment &moment : scenario.moments())
        ids.append(moment.id());
    return ids;
}

// QUuid::fromString gives a null UUID for text it cannot parse, so isNull() tells generated ids
// from ids such as "m1". The type test must come first, since the string is dereferenced after it.
bool isUuid(const JSONValue &value)
{
    return value.isString() && !QUuid::fromString(*value.string()).isNull();
}

} // namespace

TEST(ProposalCompletion, MetaAloneKeepsTheMomentsAndTheOtherMetaKeys)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    const Scenario result =
        validated(completed(object(R"({"meta":{"name":"Lumière"}})"), reference), reference);
    EXPECT_EQ(result.name(), u"Lumière"_s);
    // The proposal has no "sessions" key, which means "leave them alone" and not "empty them".
    EXPECT_EQ(result.fields.value(u"sessions"_s), reference.fields.value(u"sessions"_s));
    // The expected meta starts from the stored one with a single key replaced, so a key lost in
    // the overlay would make the comparison fail.
    JSONObject expectedMeta = reference.meta();
    expectedMeta.insert(u"name"_s, u"Lumière"_s);
    EXPECT_EQ(result.meta(), expectedMeta);
}

TEST(ProposalCompletion, RecordsNamedByIdKeepWhatTheModelLeavesOut)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    // Stops at completed() on purpose of the ids: m2 keeps its stored activities, a3 among them,
    // while m1 now lists a3 as well, and validated() demands unique ids.
    const Scenario result = completed(object(R"({"sessions":[
            {"id":"m2","title":"Bilan"},
            {"id":"m1","activities":[{"id":"a3"},{"id":"a1","duration":30}]},
            {"id":"nouveau","title":"Nouveau","activities":[]},
            {"title":"Sans id","activities":[]}]})"),
                                      reference);
    // Moments follow the order of the proposal, not of the reference. The fourth is left out here
    // because its id is generated and cannot be predicted; it is checked at the end.
    EXPECT_EQ(momentIds(result).mid(0, 3), QStringList({u"m2"_s, u"m1"_s, u"nouveau"_s}));

    // Without "activities", the stored moment keeps its own.
    JSONObject m2 = reference.moment(1)->fields;
    m2.insert(u"title"_s, u"Bilan"_s);
    EXPECT_EQ(momentNamed(result, u"m2"_s), m2);

    // An activity moves to another moment by its id and keeps its stored keys.
    const QList<Activity> moved = result.moment(1)->activities();
    // The list written for m1 replaces its stored list, so it holds exactly the two activities
    // named. The test must stop here if not, because both are indexed below.
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[0].fields, reference.moment(1)->activity(0)->fields);
    // a1 is expected with its stored keys and the new duration of 30, which shows that an overlay
    // replaces single keys and not the whole record.
    JSONObject a1 = reference.moment(0)->activity(0)->fields;
    a1.insert(u"duration"_s, 30);
    EXPECT_EQ(moved[1].fields, a1);

    // An unknown id stays as written with the moment defaults; no id gets a fresh one.
    EXPECT_EQ(momentNamed(result, u"nouveau"_s),
              object(R"({"id":"nouveau","title":"Nouveau","objectives":"","intentions":"",
                         "notes":"","notesExpanded":false,"activities":[]})"));
    const JSONObject untitled = result.moment(3)->fields;
    EXPECT_TRUE(isUuid(untitled.value(u"id"_s)));
    EXPECT_EQ(untitled.value(u"notesExpanded"_s), JSONValue(false));
}

TEST(ProposalCompletion, NewActivitiesGetDefaultsButNoPedagogicalChoices)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    // The activity has no id, so it is new, and it lacks "type" along with the keys that do have
    // defaults.
    const Scenario result = completed(object(R"({"sessions":[{"id":"m1","activities":[
            {"title":"Sans type","duration":5,"description":"d","instructions":"i",
             "teachingMode":"guided","aias":"not_applicable"}]}]})"),
                                      reference);
    const JSONObject activity = result.moment(0)->activity(0)->fields;
    EXPECT_TRUE(isUuid(activity.value(u"id"_s)));
    // These are the keys completion may fill in by itself when a new activity leaves them out.
    for (const auto &[key, value] :
         std::initializer_list<std::pair<QString, JSONValue>>{{u"groupMode"_s, u"whole"_s},
                                                              {u"syncMode"_s, u"sync"_s},
                                                              {u"locationMode"_s, u"onsite"_s},
                                                              {u"evaluationMode"_s, u"none"_s},
                                                              {u"notes"_s, u""_s},
                                                              {u"tools"_s, JSONArray()}})
        EXPECT_EQ(activity.value(key), value) << key.toStdString();
    // A missing type stays missing. Were it given a default, validation could not report it and
    // the model would not be asked to choose one.
    EXPECT_FALSE(activity.contains(u"type"_s));
    EXPECT_EQ(scenarioErrorOf([&] { validated(result, reference); }),
              u"Valeur pédagogique invalide pour type."_s);
}

TEST(ProposalCompletion, TheFirstOfTwoStoredActivitiesWithOneIdIsOverlaid)
{
    // Two activities share the id "a", which validated() would refuse; completed() does not check
    // this and has to pick one.
    const Scenario base(object(R"({"meta":{"name":"x"},"sessions":[
        {"id":"m","activities":[{"id":"a","title":"premier"},{"id":"a","title":"second"}]}]})"));
    const Scenario result = completed(
        object(R"({"sessions":[{"id":"m","activities":[{"id":"a","duration":5}]}]})"), base);
    // The first one wins, so the title is "premier". No default keys appear, because a stored
    // record is overlaid and not filled in.
    EXPECT_EQ(result.moment(0)->activity(0)->fields,
              object(R"({"id":"a","title":"premier","duration":5})"));
}

TEST(ProposalCompletion, AIASShortForms)
{
    struct Case
    {
        const char *aias;
        const char *expected;
    };
    // Whole levels such as 3, or "5" as text, and the two status words become full objects. An
    // object only gains a missing version and keeps its own. Values that fit no short form, such
    // as 7, 2.5 or "6", stay untouched, so that validation still sees what the model wrote.
    const Case cases[] = {
        {"3", R"({"version":"2.1","status":"specified","level":3})"},
        {R"("5")", R"({"version":"2.1","status":"specified","level":5})"},
        {R"("not_applicable")", R"({"version":"2.1","status":"not_applicable","level":null})"},
        {R"("undecided")", R"({"version":"2.1","status":"undecided","level":null})"},
        {R"({"status":"undecided"})", R"({"version":"2.1","status":"undecided"})"},
        {R"({"version":"1.0","status":"specified","level":9})",
         R"({"version":"1.0","status":"specified","level":9})"},
        {"7", "7"},
        {"2.5", "2.5"},
        {R"("6")", R"("6")"},
        {R"("Niveau 3")", R"("Niveau 3")"},
        {"true", "true"},
        {"null", "null"},
        {"[3]", "[3]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.aias);
        // Wraps the value as an activity: "3" becomes {"aias":3}. The text is JSON, so a string
        // case must carry its own quotes.
        Activity activity(object(QByteArray(QByteArray(R"({"aias":)") + c.aias + "}")));
        expandAIAS(activity);
        EXPECT_EQ(activity.fields.value(u"aias"_s), JSONValue::parse(c.expected));
    }
    // Expansion must not create the key: an activity without "aias" stays without it, and
    // validation can tell a missing level from a written one.
    Activity none(object(R"({"title":"t"})"));
    expandAIAS(none);
    EXPECT_EQ(none.fields, object(R"({"title":"t"})"));
}

TEST(ProposalCompletion, OutcomesTakeTheirCatalogueForm)
{
    struct Case
    {
        const char *language;
        const char *outcome;
        const char *expected; // without "id"
    };
    // The verb decides and the category follows it: "résumer" filed under "memoriser" ends up in
    // "comprendre". The language of the matched verb also sets the language of the id and label,
    // whatever the current language is.
    const Case cases[] = {
        // A verb of another category, in another case and without its accent, moves there.
        {"fr", R"({"category":"comprendre","verb":"Decomposer","text":"t"})",
         R"({"category":"analyser","categoryLabel":"Analyser","verb":"décomposer","text":"t"})"},
        {"fr", R"({"verb":"EXPLIQUER","text":"t"})",
         R"({"category":"comprendre","categoryLabel":"Comprendre","verb":"expliquer","text":"t"})"},
        // An English verb that is no French verb is stored in English even in French.
        {"fr", R"({"category":"comprendre","verb":"explain","text":"t"})",
         R"({"category":"understand","categoryLabel":"Understand","verb":"explain","text":"t"})"},
        {"en", R"({"category":"understand","verb":"Explain","text":"t"})",
         R"({"category":"understand","categoryLabel":"Understand","verb":"explain","text":"t"})"},
        {"en", R"({"category":"understand","verb":"expliquer","text":"t"})",
         R"({"category":"comprendre","categoryLabel":"Comprendre","verb":"expliquer","text":"t"})"},
        // The model's own label stays when its category already names the matched one.
        {"fr", R"({"category":"comprendre","categoryLabel":"À moi","verb":"résumer","text":"t"})",
         R"({"category":"comprendre","categoryLabel":"À moi","verb":"résumer","text":"t"})"},
        {"fr", R"({"category":"memoriser","categoryLabel":"À moi","verb":"résumer","text":"t"})",
         R"({"category":"comprendre","categoryLabel":"Comprendre","verb":"résumer","text":"t"})"},
        // Nothing matches: left as written for validation to refuse.
        {"fr", R"({"category":"rêver","verb":"songer","text":"t"})",
         R"({"category":"rêver","verb":"songer","text":"t"})"},
        {"fr", R"({"text":"sans verbe ni catégorie"})", R"({"text":"sans verbe ni catégorie"})"},
    };
    const Scenario reference = test::referenceScenario();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.outcome);
        L10n::Scope language(QString::fromLatin1(c.language));
        // Each outcome is wrapped alone in meta.sliders, and that list replaces the stored one, so
        // the result is at index 0.
        const Scenario result =
            completed(object(QByteArray(QByteArray(R"({"meta":{"sliders":[)") + c.outcome + "]}}")),
                      reference);
        JSONObject outcome = result.meta().value(u"sliders"_s).toArray().at(0).toObject();
        // None of the cases has an id, so completion generates one. It differs on each run, so it
        // is checked for its form and removed before the comparison.
        EXPECT_TRUE(isUuid(outcome.value(u"id"_s)));
        outcome.remove(u"id"_s);
        EXPECT_EQ(outcome, object(c.expected));
    }
}

TEST(ProposalCompletion, AStoredOutcomeNamedByIdKeepsItsKeys)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    // Three entries take three paths: o1 is overlaid with a new text, o2 is named by id alone and
    // comes back whole, and the bare string is passed through for validation to refuse.
    const Scenario result = completed(
        object(R"({"meta":{"sliders":[{"id":"o1","text":"Expliquer autrement"},{"id":"o2"},
                                      "pas un objet"]}})"),
        reference);
    const JSONArray sliders = result.meta().value(u"sliders"_s).toArray();
    // A wrong entry must not be dropped, or the positions below would shift and the model would
    // never learn of its mistake.
    ASSERT_EQ(sliders.size(), 3);
    JSONObject o1 = reference.meta().value(u"sliders"_s).toArray().at(0).toObject();
    o1.insert(u"text"_s, u"Expliquer autrement"_s);
    EXPECT_EQ(sliders.at(0), JSONValue(o1));
    EXPECT_EQ(sliders.at(1), reference.meta().value(u"sliders"_s).toArray().at(1));
    EXPECT_EQ(sliders.at(2), JSONValue(u"pas un objet"_s));
}

// The fault: a proposal could carry the document's own markers into the file, giving it the
// sync identity of another record or a pending upload.
TEST(ProposalCompletion, AModelCannotGiveADocumentASyncIdentityOrAskForAnUpload)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    // "_lumetraAutre" is there to show that the prefix decides and not a list of known keys. The
    // marker inside meta is the counterexample: the rule covers the top level of the document
    // only.
    const JSONObject hostile = object(
        R"({"_lumetraMac":{"id":"6F1E2B9A-0000-4000-8000-000000000001","account":"x"},
            "_lumetraUpload":true,"_lumetraStart":"assistant","_lumetraAutre":1,
            "meta":{"name":"Piège","_lumetraMac":"reste dans meta"}})");
    const Scenario candidate = completed(hostile, reference);
    for (const QString &key : candidate.fields.keys())
        EXPECT_FALSE(key.startsWith(u"_lumetra"_s)) << key.toStdString();

    // Also when the candidate itself holds them (the working copy proposed as it is).
    Scenario marked = reference;
    marked.fields.insert(u"_lumetraUpload"_s, true);
    marked.fields.insert(u"_lumetraMac"_s, u"x"_s);
    const Scenario result = validated(marked, reference);
    // Equality with the reference shows both that the markers are gone and that nothing else was
    // touched.
    EXPECT_EQ(result, reference);
    EXPECT_EQ(validated(candidate, reference).meta().value(u"_lumetraMac"_s),
              JSONValue(u"reste dans meta"_s));
}

TEST(ProposalValidation, RefusesWhatTheModelAddsOutsideTheCatalogues)
{
    // %1 and %2 receive the category and verb of the refused outcome. For an outcome that is not
    // an object, such as 3, both are empty.
    const QString outcomeRefused = u"Acquis refusé (catégorie « %1 », verbe « %2 ») : un acquis "
                                   "ajouté ou modifié doit utiliser une catégorie et un verbe de "
                                   "Bloom connus et un texte observable."_s;
    const QString unknownCompetency = u"Une compétence ajoutée est inconnue. Consultez le "
                                      "catalogue et utilisez son identifiant exact."_s;
    // One message covers the pair. Both empty is fine and so is a system without a level, but a
    // level needs its own system: "P5" is accepted with "uk-scotland" and refused with "fr".
    const QString school =
        u"Le système scolaire et le niveau doivent correspondre aux identifiants du catalogue."_s;
    const QString notAList = u"Les acquis d’apprentissage doivent être une liste."_s;
    struct Case
    {
        const char *name;
        QString proposal;
        QString error; // empty: accepted
    };
    // The cases come in pairs around what the reference holds: "ancienne-competence" and the
    // untouched outcome o2 pass because they were already there, while an invented competency or a
    // new text on o2 is checked against the catalogues. Ids are compared exactly, so "DIGCOMP-1.1"
    // is unknown.
    const Case cases[] = {
        {"a competency of the reference outside the catalogue",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a2","tools":["ancienne-competence"]}]}]})"_s,
         {}},
        {"a catalogue competency",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a2","tools":["crcn-1.1"]}]}]})"_s,
         {}},
        {"an invented competency",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a2","tools":["crcn-9.9"]}]}]})"_s,
         unknownCompetency},
        {"a competency written as a number",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a2","tools":[1.1]}]}]})"_s,
         unknownCompetency},
        {"a competency id in another case",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a2","tools":["DIGCOMP-1.1"]}]}]})"_s,
         unknownCompetency},
        {"an unchanged outcome outside the catalogue",
         uR"({"meta":{"sliders":[{"id":"o2"}]}})"_s,
         {}},
        {"a changed outcome outside the catalogue",
         uR"({"meta":{"sliders":[{"id":"o2","text":"Autre"}]}})"_s,
         outcomeRefused.arg(u"ancien"_s, u"savoir"_s)},
        {"an outcome with a blank text",
         uR"({"meta":{"sliders":[{"category":"creer","verb":"créer","text":" \n"}]}})"_s,
         outcomeRefused.arg(u"creer"_s, u"créer"_s)},
        {"an outcome that is not an object", uR"({"meta":{"sliders":[3]}})"_s,
         outcomeRefused.arg(QString(), QString())},
        {"outcomes that are no list", uR"({"meta":{"sliders":"tous"}})"_s, notAList},
        {"no outcomes at all", uR"({"meta":{"sliders":[]}})"_s, {}},
        {"school unchanged", uR"({"meta":{"schoolSystem":"fr","schoolLevel":"5e"}})"_s, {}},
        {"school cleared", uR"({"meta":{"schoolSystem":"","schoolLevel":""}})"_s, {}},
        {"a system without a level", uR"({"meta":{"schoolSystem":"lu","schoolLevel":""}})"_s, {}},
        {"a level of the system",
         uR"({"meta":{"schoolSystem":"uk-scotland","schoolLevel":"P5"}})"_s,
         {}},
        {"a level without a system", uR"({"meta":{"schoolSystem":"","schoolLevel":"5e"}})"_s,
         school},
        {"a level of another system", uR"({"meta":{"schoolSystem":"fr","schoolLevel":"P5"}})"_s,
         school},
        {"an unknown system", uR"({"meta":{"schoolSystem":"mars","schoolLevel":""}})"_s, school},
        {"a system given as a number", uR"({"meta":{"schoolSystem":33}})"_s, school},
    };
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Completion runs outside the error check, so a failure reported below can come from
        // validated() alone.
        const Scenario candidate =
            completed(JSONValue::parse(c.proposal.toUtf8()).toObject(), reference);
        const QString error = scenarioErrorOf([&] { validated(candidate, reference); });
        EXPECT_EQ(error, c.error.isEmpty() ? u"(no error)"_s : c.error);
    }
}

TEST(ProposalValidation, WhatTheReferenceHoldsPassesUnchecked)
{
    L10n::Scope fr(u"fr"_s);
    Scenario reference = test::referenceScenario();
    // Gives the reference values that a proposal could not introduce: an unknown school system and
    // level, and outcomes that are a string and not a list.
    JSONObject meta = reference.meta();
    meta.insert(u"schoolSystem"_s, u"atlantide"_s);
    meta.insert(u"schoolLevel"_s, u"N9"_s);
    meta.insert(u"sliders"_s, u"ancienne forme"_s);
    reference.fields.insert(u"meta"_s, meta);
    // Compared with itself the scenario has no change, so none of these values is looked up.
    EXPECT_EQ(validated(reference, reference), reference);

    Scenario changed = reference;
    // meta still holds the odd school values, now equal on both sides, so the changed sliders are
    // the one difference and the error has to be about them.
    meta.insert(u"sliders"_s, u"autre forme"_s);
    changed.fields.insert(u"meta"_s, meta);
    EXPECT_EQ(scenarioErrorOf([&] { validated(changed, reference); }),
              u"Les acquis d’apprentissage doivent être une liste."_s);
}

// A scenario imported from an older file has no AIAS levels and no evaluation mode: a proposal
// that leaves them as they were is accepted, one that writes a wrong level itself is not.
TEST(ProposalValidation, ImportedScenarioWithoutLevelsTakesProposals)
{
    L10n::Scope fr(u"fr"_s);
    // The activities have every key that validation wants except "aias" and "evaluationMode", so
    // these two gaps are all that the cases below depend on.
    const Scenario imported = ScenarioImporter::decode(
        R"({"meta":{"name":"Volcans"},"sessions":[{"id":"m1","title":"Observer","activities":[
            {"id":"a1","title":"Vidéo","duration":20,"type":"read","groupMode":"whole",
             "teachingMode":"guided","syncMode":"sync","locationMode":"onsite",
             "description":"Regarder","instructions":"Notez trois mots.","tools":[]},
            {"id":"a2","title":"Débat","duration":15,"type":"discuss","groupMode":"whole",
             "teachingMode":"guided","syncMode":"sync","locationMode":"onsite",
             "description":"Débattre","instructions":"Argumentez.","tools":[]}]}]})",
        u"ancien.json"_s);
    // The cases mean something only if the importer leaves the level out; if it filled one in,
    // nothing would be missing any more.
    ASSERT_FALSE(imported.activity(0, 0)->fields.contains(u"aias"_s));

    // The tolerance belongs to stored activities that the proposal leaves as they were. Writing
    // the key ends it, as with level 7 or evaluationMode "?", and a new activity never had it. The
    // title case also swaps a1 and a2, so the match must be by id and not by position.
    const struct
    {
        const char *name;
        QString proposal;
        QString error;
        QString firstLevel; // empty: still none
    } cases[] = {
        {"nothing changed", u"{}"_s, {}, {}},
        {"a title changed",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a2"},{"id":"a1","title":"Film"}]}]})"_s,
         {},
         {}},
        {"a level written",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1","aias":3},{"id":"a2"}]}]})"_s,
         {},
         u"3"_s},
        {"a wrong level written",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1","aias":7}]}]})"_s,
         u"Niveau AIAS invalide."_s,
         {}},
        {"a level without its number",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1","aias":{"status":"specified"}}]}]})"_s,
         u"Niveau AIAS invalide."_s,
         {}},
        {"an evaluation mode written wrong",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1","evaluationMode":"?"}]}]})"_s,
         u"Valeur pédagogique invalide pour evaluationMode."_s,
         {}},
        {"a new activity without a level",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1"},{"title":"Quiz","type":"practice",
             "duration":10,"description":"Répondre","instructions":"Répondez.",
             "teachingMode":"guided"}]}]})"_s,
         u"Niveau AIAS invalide."_s,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the lambda because scenarioErrorOf hands back the message and not the
        // scenario.
        Scenario result;
        const QString error = scenarioErrorOf([&] {
            result = validated(completed(object(c.proposal.toUtf8()), imported), imported);
        });
        EXPECT_EQ(error, c.error.isEmpty() ? u"(no error)"_s : c.error);
        // After a refusal, result was never assigned, so there is nothing more to look at.
        if (!c.error.isEmpty())
            continue;
        // What the activities lacked is still lacking, not filled in behind the teacher's back.
        ASSERT_EQ(result.activityCount(), 2);
        for (const Activity &activity : result.moments().at(0).activities()) {
            SCOPED_TRACE(activity.id().toStdString());
            EXPECT_FALSE(activity.fields.contains(u"evaluationMode"_s));
            // The level is expected on a1 alone, in the case that wrote it; a2 must still have
            // none, even though its neighbour now has one.
            if (activity.id() == u"a1"_s && !c.firstLevel.isEmpty())
                EXPECT_EQ(activity.aiasSelection(), c.firstLevel);
            else
                EXPECT_FALSE(activity.fields.contains(u"aias"_s));
        }
    }
}

// Replies a model may write by mistake or on purpose; each is refused with the message that
// lets it correct itself, and never reaches the teacher.
TEST(ProposalValidation, HostileAndMalformedProposals)
{
    L10n::Scope fr(u"fr"_s);
    // Moments and activities share one set of ids, so a moment called "a1" clashes with the
    // activity "a1" just as two equal activities do.
    const QString uniqueIds = u"Chaque moment et activité doit avoir un identifiant unique."_s;
    const QString shape = u"Un scénario doit contenir un objet meta et une liste sessions."_s;
    const QString momentShape = u"Chaque moment doit contenir une liste activities."_s;
    struct Case
    {
        const char *name;
        QString proposal;
        // Unlike in the tables above, an empty error does not mean accepted here: it stands for
        // the shape message, and no case passes.
        QString error;
    };
    // In the first case m1 lists no activities and so keeps its stored a1, which the new moment
    // then duplicates. Values of the wrong type are not converted: a duration of "20" as text is
    // refused just like -5, and tools must be a list even for a single id.
    const Case cases[] = {
        {"a new moment taking the id of a stored activity",
         withNewActivity(R"({"sessions":[{"id":"m1"},{"id":"m2"},
                                          {"id":"a1","title":"Vol","activities":[%1]}]})"),
         uniqueIds},
        {"a new activity taking the id of a stored moment",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1"},{"id":"m2","title":"x",
             "type":"read","duration":5,"description":"d","instructions":"i",
             "teachingMode":"guided","aias":1}]},{"id":"m2"}]})"_s,
         uniqueIds},
        {"one stored activity listed twice",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1"},{"id":"a1"}]}]})"_s, uniqueIds},
        {"one moment listed twice", uR"({"sessions":[{"id":"m1"},{"id":"m1"}]})"_s, uniqueIds},
        {"sessions as an object", uR"({"sessions":{"id":"m1"}})"_s, {}},
        {"meta as a string", uR"({"meta":"Titre"})"_s, shape},
        {"sessions as a string", uR"({"sessions":"m1, m2"})"_s, shape},
        {"a moment that is not an object", uR"({"sessions":["m1"]})"_s, momentShape},
        {"a new moment without activities", uR"({"sessions":[{"title":"Vide"}]})"_s, momentShape},
        {"activities as an object", uR"({"sessions":[{"title":"x","activities":{}}]})"_s,
         momentShape},
        {"an activity that is not an object",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1"},"a2"]}]})"_s,
         u"Activité invalide."_s},
        {"a duration given as text",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1","duration":"20"}]}]})"_s,
         u"La durée d’une activité doit être comprise entre 0 et 100 000 minutes (0 exclu)."_s},
        {"a negative duration",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1","duration":-5}]}]})"_s,
         u"La durée d’une activité doit être comprise entre 0 et 100 000 minutes (0 exclu)."_s},
        {"tools as a string",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1","tools":"digcomp-1.1"}]}]})"_s,
         u"Description, consignes ou compétences manquantes."_s},
        {"an AIAS level out of range",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1","aias":7}]}]})"_s,
         u"Niveau AIAS invalide."_s},
        {"an AIAS text outside the accepted ones",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1","aias":"élevé"}]}]})"_s,
         u"Niveau AIAS invalide."_s},
        {"an unknown type",
         uR"({"sessions":[{"id":"m1","activities":[{"id":"a1","type":"sleep"}]}]})"_s,
         u"Valeur pédagogique invalide pour type."_s},
        {"a blank title", uR"({"meta":{"name":"  "}})"_s,
         u"La proposition doit avoir un titre, un moment et une activité."_s},
        {"no moment left", uR"({"sessions":[]})"_s,
         u"La proposition doit avoir un titre, un moment et une activité."_s},
    };
    const Scenario reference = test::referenceScenario();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const JSONObject proposal = JSONValue::parse(c.proposal.toUtf8()).toObject();
        // Both steps run inside the check because either may be the one that meets the malformed
        // value.
        const QString error =
            scenarioErrorOf([&] { validated(completed(proposal, reference), reference); });
        EXPECT_EQ(error, c.error.isEmpty() ? shape : c.error);
    }
}

TEST(ProposalValidation, HugeProposalsAreReadWhole)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    // Carries no id, so each of its copies below counts as a new activity and needs an id of its
    // own.
    const JSONObject activity = object(newActivity);
    JSONArray sessions;
    // 3000 moments with two activities each give the 6000 expected below.
    for (int m = 0; m < 3000; ++m)
        sessions.append(JSONObject{{u"title"_s, u"Moment"_s},
                                   {u"activities"_s, JSONArray{activity, activity}}});
    const Scenario result =
        validated(completed(JSONObject{{u"sessions"_s, sessions}}, reference), reference);
    EXPECT_EQ(result.activityCount(), 6000);
    const QStringList ids = momentIds(result);
    // A set drops duplicates, so a size of 3000 shows that each moment got a different generated
    // id.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3000);

    // One unknown competency at the end of a long list is still found.
    JSONArray tools;
    // The unknown competency comes after 100,000 entries, so a check that looked at just the start
    // of the list would accept it.
    for (int i = 0; i < 100'000; ++i)
        tools.append(u"digcomp-1.1"_s);
    tools.append(u"inventée"_s);
    JSONObject withTools = activity;
    withTools.insert(u"tools"_s, tools);
    EXPECT_EQ(scenarioErrorOf([&] {
                  validated(completed(JSONObject{{u"sessions"_s,
                                                  JSONArray{JSONObject{
                                                      {u"title"_s, u"M"_s},
                                                      {u"activities"_s, JSONArray{withTools}}}}}},
                                      reference),
                            reference);
              }),
              u"Une compétence ajoutée est inconnue. Consultez le catalogue et utilisez son "
              "identifiant exact."_s);
}

TEST(ProposalValidation, RefusesADocumentAboveTwentyMegabytes)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    Scenario large = reference;
    JSONObject meta = large.meta();
    // Each "x" takes one byte in UTF-8, so the description alone reaches the limit and the rest of
    // the document takes it over.
    meta.insert(u"description"_s, QString(Scenario::maxDocumentBytes, u'x'));
    large.fields.insert(u"meta"_s, meta);
    EXPECT_EQ(scenarioErrorOf([&] { validated(large, reference); }),
              u"Le document dépasse 20 Mo."_s);
}

TEST(ProposalValidation, RequireComplete)
{
    L10n::Scope fr(u"fr"_s);
    const QString incomplete = u"Définissez le type, l’enseignement, AIAS, la description et les "
                               "consignes des nouvelles activités."_s;
    struct Case
    {
        const char *change;
        bool complete;
    };
    // An explicit "undefined", an undecided or malformed level and blank texts count as not
    // chosen. The empty change is the control: it shows that the activity is complete before
    // anything is altered.
    const Case cases[] = {
        {R"({})", true},
        {R"({"type":"undefined"})", false},
        {R"({"teachingMode":"undefined"})", false},
        {R"({"aias":{"version":"2.1","status":"undecided","level":null}})", false},
        {R"({"aias":{"status":"specified","level":6}})", false},
        {R"({"aias":{"status":"specified"}})", false},
        {R"({"aias":"3"})", false}, // not expanded yet
        {R"({"description":" "})", false},
        {R"({"instructions":"\n"})", false},
        {R"({"instructions":12})", false},
        // The strict reader refuses these later.
        {R"({"type":null})", true},
        {R"({"teachingMode":3})", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        Activity activity(object(newActivity));
        // newActivity has its level in short form, and a level that is not expanded counts as
        // incomplete. Setting a full selection first makes the change below the sole cause of a
        // failure.
        activity.setAiasSelection(u"2"_s);
        // Each key of the change replaces the value in the activity; keys it does not name keep
        // their complete value.
        for (const auto &[key, value] : object(c.change))
            activity.fields.insert(key, value);
        EXPECT_EQ(scenarioErrorOf([&] { requireComplete(activity); }),
                  c.complete ? u"(no error)"_s : incomplete);
    }
    // An absent type is not the same as "undefined" and passes here; validated() is what refuses
    // it. "not_applicable" counts as a decision, so it passes too, whereas "undecided" does not.
    Activity withoutType(object(newActivity));
    withoutType.fields.remove(u"type"_s);
    withoutType.setAiasSelection(u"not_applicable"_s);
    EXPECT_NO_THROW(requireComplete(withoutType));
}

TEST(ProposalValidation, MessagesInEnglish)
{
    L10n::Scope en(u"en"_s);
    const Scenario reference = test::referenceScenario();
    // The school and outcome messages are the ones that quote or name catalogue terms, so their
    // English wording is checked in full, typographic quotes included.
    EXPECT_EQ(scenarioErrorOf([&] {
                  validated(completed(object(R"({"meta":{"sliders":[{"category":"x","verb":"y",
                                                                     "text":"z"}]}})"),
                                      reference),
                            reference);
              }),
              u"Outcome rejected (category “x”, verb “y”): an added or changed outcome must use a "
              "known Bloom category and verb and an observable text."_s);
    EXPECT_EQ(scenarioErrorOf([&] {
                  validated(completed(object(R"({"meta":{"schoolSystem":"mars"}})"), reference),
                            reference);
              }),
              u"The school system and level must match the catalog IDs."_s);
}

namespace {

// A scenario that passes the strict reader, drawn from the seed.
Scenario randomScenario(std::mt19937 &random)
{
    // The list must not be empty, since its size is the divisor.
    const auto pick = [&](const QStringList &values) {
        return values.at(qsizetype(random() % values.size()));
    };
    const QList<BloomCategory> &bloom = BloomCategory::shared().get();
    JSONArray sliders;
    // n is drawn once, in the initialiser, and gives 0 to 3 outcomes. Drawn in the condition, it
    // would change on each pass.
    for (unsigned i = 0, n = random() % 4; i < n; ++i) {
        const BloomCategory &category = bloom.at(qsizetype(random() % bloom.size()));
        // Category, label and verb come from the same catalogue entry, so the outcome is
        // consistent and completion has no reason to rewrite it.
        sliders.append(JSONObject{{u"id"_s, u"o%1"_s.arg(i)},
                                  {u"category"_s, category.id},
                                  {u"categoryLabel"_s, category.label},
                                  {u"verb"_s, pick(category.verbs)},
                                  {u"text"_s, u"Acquis %1"_s.arg(i)}});
    }
    JSONArray sessions;
    // Runs on across the moments, so the ids go a0, a1, a2 through the whole scenario. Restarting
    // it for each moment would produce duplicates, which validation refuses.
    int next = 0;
    // From 1 to 5 moments, with 1 to 4 activities each: never none, because a scenario without a
    // moment or an activity is refused.
    for (unsigned m = 0, moments = 1 + random() % 5; m < moments; ++m) {
        JSONArray activities;
        for (unsigned a = 0, count = 1 + random() % 4; a < count; ++a) {
            JSONArray tools;
            // About half of the activities get one competency. "ancienne" can be drawn without
            // harm because competencies the reference already holds are not looked up.
            if (random() % 2)
                tools.append(pick({u"digcomp-1.1"_s, u"crcn-2.1"_s, u"ancienne"_s}));
            // Writes out the keys that completion would otherwise supply, with the level already
            // in its full form, so any difference in the result comes from the code under test.
            // Durations run from 1 to 90 and levels from 1 to 5.
            activities.append(JSONObject{
                {u"id"_s, u"a%1"_s.arg(next++)},
                {u"title"_s, u"Activité"_s},
                {u"type"_s, pick({u"read"_s, u"practice"_s, u"discuss"_s, u"produce"_s})},
                {u"duration"_s, 1 + int(random() % 90)},
                {u"description"_s, u"d"_s},
                {u"instructions"_s, u"i"_s},
                {u"teachingMode"_s, pick({u"directed"_s, u"guided"_s, u"independent"_s})},
                {u"groupMode"_s, pick({u"whole"_s, u"subgroups"_s, u"individual"_s})},
                {u"syncMode"_s, u"sync"_s},
                {u"locationMode"_s, u"onsite"_s},
                {u"evaluationMode"_s, pick({u"none"_s, u"formative"_s})},
                {u"notes"_s, u""_s},
                {u"tools"_s, tools},
                {u"aias"_s, JSONObject{{u"version"_s, u"2.1"_s},
                                       {u"status"_s, u"specified"_s},
                                       {u"level"_s, 1 + int(random() % 5)}}},
            });
        }
        sessions.append(JSONObject{{u"id"_s, u"m%1"_s.arg(m)},
                                   {u"title"_s, u"Moment %1"_s.arg(m)},
                                   {u"objectives"_s, u""_s},
                                   {u"intentions"_s, u""_s},
                                   {u"notes"_s, u""_s},
                                   {u"notesExpanded"_s, false},
                                   {u"activities"_s, activities}});
    }
    return Scenario(
        JSONObject{{u"meta"_s, JSONObject{{u"name"_s, u"Scénario"_s}, {u"sliders"_s, sliders}}},
                   {u"sessions"_s, sessions}});
}

} // namespace

// What the teacher already has comes back unchanged, however the model names it: written out
// in full, by ids alone, or with its moments in another order.
TEST(ProposalCompletion, AScenarioNamedByItsIdsComesBackUnchanged)
{
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        // The same scenarios are tried in both languages, because the current language must not
        // cause stored outcomes to be translated.
        L10n::Scope scope(language);
        for (unsigned seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(testing::Message() << language.toStdString() << " seed " << seed);
            // The generator starts afresh from the seed, so a failing seed named in the trace can
            // be run again. The same generator later drives the shuffle.
            std::mt19937 random(seed);
            const Scenario open = randomScenario(random);
            // The scenario is first checked against itself; if it were not valid to begin with,
            // the comparisons below would say nothing about completion.
            EXPECT_EQ(validated(open, open), open);
            EXPECT_EQ(completed(open.fields, open), open);

            QList<Moment> moments = open.moments();
            // Only the moments are shuffled. The activities keep their place inside each moment,
            // so the expected result is simply this reordered list.
            std::shuffle(moments.begin(), moments.end(), random);
            JSONArray sessions;
            for (const Moment &moment : moments) {
                JSONArray activities;
                // With just an id, every other key of the activity has to come from the stored
                // record.
                for (const Activity &activity : moment.activities())
                    activities.append(JSONObject{{u"id"_s, activity.id()}});
                sessions.append(JSONObject{{u"id"_s, moment.id()}, {u"activities"_s, activities}});
            }
            JSONArray sliders;
            for (const JSONValue &outcome : open.meta().value(u"sliders"_s).toArray())
                sliders.append(JSONObject{{u"id"_s, outcome.toObject().value(u"id"_s)}});
            // The proposal now holds nothing but ids. It gives no name either, so the scenario's
            // name must also survive from the reference.
            const Scenario named =
                validated(completed(JSONObject{{u"meta"_s, JSONObject{{u"sliders"_s, sliders}}},
                                               {u"sessions"_s, sessions}},
                                    open),
                          open);
            EXPECT_EQ(named.meta(), open.meta());
            // Compared with the shuffled list and not with open.moments(), since the order written
            // in the proposal is the one that counts.
            EXPECT_EQ(named.moments(), moments);
        }
    }
}
