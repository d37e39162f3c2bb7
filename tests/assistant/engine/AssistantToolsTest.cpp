/*
 * Runs the assistant's tools by name on a scenario and checks their results, their localized
 * refusals and what they leave in the scenario. Arguments are written as JSON text, parsed, and
 * passed with two scenarios: a working copy that editing tools change, and a reference that stays
 * as it was and serves for validation. Refusals are read as error texts, and the editing tests
 * also check that a refused call leaves the working copy equal to the reference. Messages and
 * catalogue entries follow the language scope in force, so a scope must be opened before the call
 * whose text is compared.
 */
#include "assistant/engine/AssistantTools.h"

#include "assistant/engine/AssistantToolRules.h"
#include "model/L10n.h"
#include "support/assistant/engine/ReferenceScenario.h"

#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using test::object;
using test::scenarioErrorOf;

namespace {

// Shared by two checks: the offset of a catalogue page and the index at which a moment is added.
const QString badPosition = u"La position demandée est invalide."_s;

// The scenario is passed by reference and edited in place. A test that compares before and after
// has to keep its own copy.
JSONValue runTool(const QString &name, const char *arguments, Scenario &scenario,
                  const Scenario &reference)
{
    return AssistantTools::run(name, object(arguments), scenario, reference);
}

// Passes one empty scenario as both copy and reference, since the catalogue answers checked here
// do not come from the scenario.
JSONValue catalog(const char *arguments)
{
    Scenario scenario;
    return runTool(u"catalog"_s, arguments, scenario, scenario);
}

QStringList itemIds(const JSONValue &result)
{
    QStringList ids;
    for (const JSONValue &item : result.toObject().value(u"items"_s).toArray())
        ids.append(item.toObject().value(u"id"_s).toString());
    return ids;
}

// A missing or non-numeric total becomes -1, which no case expects, so it shows up as a failed
// comparison and not as a count of zero.
double total(const JSONValue &result)
{
    return result.toObject().value(u"total"_s).number().value_or(-1);
}

} // namespace

TEST(AssistantTools, UnknownToolsAreRefused)
{
    L10n::Scope fr(u"fr"_s);
    Scenario scenario = test::referenceScenario();
    // Names are matched exactly: a capital letter or a trailing space is enough to make a known
    // tool unknown.
    for (const QString &name : {u"Catalog"_s, u"catalog "_s, u""_s, u"delete_moment"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(scenarioErrorOf([&] { runTool(name, "{}", scenario, scenario); }),
                  u"Cet outil n’est pas disponible dans Lumetra."_s);
    }
    // Opened while the French scope is still alive; the innermost scope decides the language of
    // the message.
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(scenarioErrorOf([&] { runTool(u"x"_s, "{}", scenario, scenario); }),
              u"This tool is not available in Lumetra."_s);
}

// A table of requests for each catalogue topic. Filters such as framework, group and system are
// compared as exact ids, whereas search is a loose match that ignores case, accents and blank
// input.
TEST(AssistantTools, CatalogTopicsAndTheirChecks)
{
    L10n::Scope fr(u"fr"_s);
    struct Case
    {
        const char *arguments;
        // Only a prefix is listed, so long catalogues stay readable here; the total below covers
        // the rest.
        QStringList ids; // the first ids, or the error in `error`
        int total;
        QString error;
    };
    const QString unknown = u"Catalogue inconnu. Utilisez frameworks, competencies, "
                            "school_systems, school_levels ou bloom."_s;
    // "Decrire" finds the category "comprendre", so search looks beyond the id. An empty group
    // means the same as no group and gives all 21 competencies, but an unknown one such as "d1" is
    // refused. "France" and "DigComp" are refused because the ids are "fr" and "digcomp", and a
    // missing id gets the same message as a wrong one.
    const Case cases[] = {
        {R"({"topic":"frameworks"})",
         {u"digcomp"_s, u"crcn"_s, u"socle"_s, u"greencomp"_s, u"digcompedu"_s},
         5,
         {}},
        // A framework is found by the label of one of its domains, without its accents.
        {R"({"topic":"frameworks","search":"SECURITE"})", {u"digcomp"_s, u"crcn"_s}, 2, {}},
        {R"({"topic":"frameworks","search":"  \n "})", {u"digcomp"_s}, 5, {}},
        {R"({"topic":"bloom","search":"Decrire"})", {u"comprendre"_s}, 1, {}},
        {R"({"topic":"bloom"})", {u"memoriser"_s, u"comprendre"_s}, 6, {}},
        {R"({"topic":"school_systems"})", {u"fr"_s, u"be-fwb"_s}, 13, {}},
        {R"({"topic":"school_systems","search":"royaume"})", {u"uk-england"_s}, 4, {}},
        {R"({"topic":"school_levels","system":"fr"})", {u"PS"_s, u"MS"_s}, 20, {}},
        {R"({"topic":"school_levels","system":"fr","search":"cm"})", {u"CM1"_s, u"CM2"_s}, 2, {}},
        {R"({"topic":"competencies","framework":"digcomp"})", {u"digcomp-1.1"_s}, 21, {}},
        {R"({"topic":"competencies","framework":"digcomp","group":""})",
         {u"digcomp-1.1"_s},
         21,
         {}},
        {R"({"topic":"competencies","framework":"digcomp","group":"4"})",
         {u"digcomp-4.1"_s, u"digcomp-4.2"_s, u"digcomp-4.3"_s, u"digcomp-4.4"_s},
         4,
         {}},
        {R"({"topic":"Bloom"})", {}, 0, unknown},
        {R"({"topic":""})", {}, 0, unknown},
        {R"({"topic":["bloom"]})", {}, 0, unknown},
        {R"({"topic":"competencies"})",
         {},
         0,
         u"Choisissez un référentiel du catalogue frameworks avant de chercher ses compétences."_s},
        {R"({"topic":"competencies","framework":"DigComp"})",
         {},
         0,
         u"Choisissez un référentiel du catalogue frameworks avant de chercher ses compétences."_s},
        {R"({"topic":"competencies","framework":"digcomp","group":"d1"})",
         {},
         0,
         u"Choisissez un domaine appartenant au référentiel sélectionné."_s},
        {R"({"topic":"school_levels"})",
         {},
         0,
         u"Choisissez un système scolaire du catalogue school_systems."_s},
        {R"({"topic":"school_levels","system":"France"})",
         {},
         0,
         u"Choisissez un système scolaire du catalogue school_systems."_s},
        // The topic is checked before the offset.
        {R"({"topic":"nope","offset":-1})", {}, 0, unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        // A row with an error text is a refusal. Its ids and total are fillers that are not
        // compared.
        if (!c.error.isEmpty()) {
            EXPECT_EQ(scenarioErrorOf([&] { catalog(c.arguments); }), c.error);
            continue;
        }
        const JSONValue result = catalog(c.arguments);
        // If fewer items come back than are listed, mid returns a shorter list and the comparison
        // fails, so the index cannot run past the end.
        EXPECT_EQ(itemIds(result).mid(0, c.ids.size()), c.ids);
        EXPECT_EQ(total(result), c.total);
    }
}

TEST(AssistantTools, CatalogItemsInTheInterfaceLanguage)
{
    {
        // This scope ends with the enclosing braces, before the English one is opened.
        L10n::Scope fr(u"fr"_s);
        const JSONArray items =
            catalog(R"({"topic":"bloom"})").toObject().value(u"items"_s).toArray();
        EXPECT_EQ(items.at(0).toObject().value(u"label"_s), JSONValue(u"Mémoriser"_s));
        EXPECT_EQ(items.at(0).toObject().value(u"verbs"_s).toArray().at(0), JSONValue(u"citer"_s));
        const JSONObject competency = catalog(R"({"topic":"competencies","framework":"digcomp"})")
                                          .toObject()
                                          .value(u"items"_s)
                                          .toArray()
                                          .at(0)
                                          .toObject();
        // The whole key list is compared, in alphabetical order, so adding or removing a field in
        // a competency item fails here.
        EXPECT_EQ(competency.keys(), QStringList({u"code"_s, u"context"_s, u"description"_s,
                                                  u"groupId"_s, u"id"_s, u"label"_s}));
        // The context joins the framework's label and that of the domain, which lets an item be
        // understood without a second lookup.
        EXPECT_EQ(competency.value(u"context"_s),
                  JSONValue(u"DigComp 2.2 · Culture de l’information et des données"_s));
        // This short form is what the "group" argument takes: "4" is accepted as a filter in the
        // test above, "d1" is not.
        EXPECT_EQ(competency.value(u"groupId"_s), JSONValue(u"1"_s));
    }
    L10n::Scope en(u"en"_s);
    const JSONObject bloom = catalog(R"({"topic":"bloom","search":"explain"})")
                                 .toObject()
                                 .value(u"items"_s)
                                 .toArray()
                                 .at(0)
                                 .toObject();
    // For Bloom categories the id changes with the language as well: "understand" here,
    // "comprendre" in French. School systems keep theirs, as "be-fwb" shows below.
    EXPECT_EQ(bloom.value(u"id"_s), JSONValue(u"understand"_s));
    EXPECT_EQ(bloom.value(u"label"_s), JSONValue(u"Understand"_s));
    const JSONObject socle = catalog(R"({"topic":"frameworks","search":"common core"})")
                                 .toObject()
                                 .value(u"items"_s)
                                 .toArray()
                                 .at(0)
                                 .toObject();
    EXPECT_EQ(socle.value(u"label"_s), JSONValue(u"Common core (France)"_s));
    EXPECT_EQ(socle.value(u"groups"_s).toArray().at(0).toObject().value(u"label"_s),
              JSONValue(u"Languages for thinking and communicating"_s));
    EXPECT_EQ(catalog(R"({"topic":"school_systems"})").toObject().value(u"items"_s).toArray().at(1),
              JSONValue(object(R"({"id":"be-fwb","label":"Belgium – French Community"})")));
}

TEST(AssistantTools, CatalogOffsets)
{
    L10n::Scope fr(u"fr"_s);
    // digcompedu has 22 competencies: one page.
    struct Case
    {
        // Raw JSON text, so that a row can hold a string, a fraction or null; nullptr leaves the
        // key out altogether.
        const char *offset;
        int items; // -1: refused
    };
    // The accepted range is 0 to 22 inclusive. Offset 21 leaves 22 - 21 = 1 item, and 22 gives an
    // empty page instead of an error, while 23 is refused. 22.0 passes because it is a whole
    // number. An explicit null is refused and does not count as an absent offset.
    const Case cases[] = {
        {nullptr, 22},  {"0", 22},   {"21", 1},  {"22", 0},    {"22.0", 0},  {"23", -1},
        {R"("0")", -1}, {"2.5", -1}, {"-1", -1}, {"null", -1}, {"true", -1}, {"1e300", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset ? c.offset : "absent");
        const QByteArray arguments =
            QByteArray(R"({"topic":"competencies","framework":"digcompedu")") +
            (c.offset ? QByteArray(R"(,"offset":)") + c.offset : QByteArray()) + "}";
        if (c.items < 0) {
            EXPECT_EQ(scenarioErrorOf([&] { catalog(arguments.constData()); }), badPosition);
            continue;
        }
        const JSONObject result = catalog(arguments.constData()).toObject();
        EXPECT_EQ(result.value(u"items"_s).toArray().size(), c.items);
        // The total counts the whole list whatever the offset, so an empty page still reports 22.
        EXPECT_EQ(result.value(u"total"_s), JSONValue(22));
        EXPECT_TRUE(result.value(u"nextOffset"_s).isNull());
    }
}

// Calls the paging rule directly with lists of chosen length, because the limits around 40 and 80
// need exact sizes.
TEST(AssistantTools, PagesOfForty)
{
    L10n::Scope fr(u"fr"_s);
    // Each item equals its own index, so the first item of a page tells where that page starts.
    const auto items = [](int count) {
        JSONArray list;
        for (int i = 0; i < count; ++i)
            list.append(i);
        return list;
    };
    struct Case
    {
        int count;
        std::optional<int> offset;
        int first;
        int size;
        JSONValue next;
    };
    // The next offset is offset plus page size as long as items remain. With 81 items from 40, the
    // page holds 40 to 79 and the next starts at 80; with 80 items from 40, the page ends exactly
    // at the end and next is null. An empty list gives an empty page, not an error.
    const Case cases[] = {
        {41, std::nullopt, 0, 40, 40}, {41, 40, 40, 1, nullptr}, {80, 0, 0, 40, 40},
        {80, 40, 40, 40, nullptr},     {80, 79, 79, 1, nullptr}, {81, 40, 40, 40, 80},
        {40, 0, 0, 40, nullptr},       {0, 0, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " from " << c.offset.value_or(-1));
        // Kept in a named variable because page takes a pointer to it. When a row has no offset,
        // nullptr is passed, which is how page learns that none was given.
        const JSONValue offset = c.offset ? JSONValue(*c.offset) : JSONValue();
        const JSONObject page =
            AssistantToolRules::page(items(c.count), c.offset ? &offset : nullptr,
                                     AssistantTools::catalogPageSize)
                .toObject();
        const JSONArray got = page.value(u"items"_s).toArray();
        ASSERT_EQ(got.size(), c.size);
        // An empty page has no first item to read.
        if (c.size > 0) {
            EXPECT_EQ(got.at(0), JSONValue(c.first));
        }
        EXPECT_EQ(page.value(u"total"_s), JSONValue(c.count));
        EXPECT_EQ(page.value(u"nextOffset"_s), c.next);
    }
}

TEST(AssistantTools, Analysis)
{
    // Deliberately irregular input: text where numbers, objects or lists are expected, and missing
    // keys. The analysis has to count what it can without refusing.
    const Scenario scenario(object(R"({
        "meta":{"learningDays":2,"learningHours":1,"learningMinutes":5},
        "sessions":[
          {"id":"m1","objectives":"  ","activities":[
             {"type":"read","duration":"30","evaluationMode":"none"},
             {"type":"read","duration":20,"groupMode":"whole"},
             {"type":"practice"},
             "pas une activité"]},
          {"id":"m2","activities":[{"type":3,"duration":5}]},
          {"objectives":"","activities":"aucune"},
          "pas un moment"]})"));
    // In the groupings, a missing duration counts 10, the text "30" counts 0, and a non-object
    // activity counts 10 under the empty key: 10 + 5 = 15 there by type. Each grouping adds up to
    // 45, while the overall total is 55. Planned time is 2 days of 7 hours plus 1 h 5 min: 840 +
    // 65 = 905. Objectives made of spaces count as present, so m1 is not listed, and moments
    // without an id appear as empty strings.
    const JSONValue expected = JSONValue::parse(R"({
        "minutes":55, "planned_minutes":905, "activities":5, "moments":4,
        "minutes_by_type":{"read":20,"practice":10,"":15},
        "minutes_by_evaluation":{"none":0,"":45},
        "minutes_by_group":{"whole":20,"":25},
        "moments_without_objectives":["m2","",""]})");
    Scenario working = scenario;
    EXPECT_EQ(AssistantTools::run(u"analyze"_s, {}, working, working), expected);
    // Analysis only reads: the working copy must come out equal to what went in.
    EXPECT_EQ(working, scenario);

    // Many distinct values: the sums stay right past the short list.
    JSONArray many;
    // Durations equal the index and types repeat every 40, so each sum can be predicted.
    for (int i = 0; i < 100; ++i)
        many.append(JSONObject{{u"type"_s, u"t%1"_s.arg(i % 40)}, {u"duration"_s, i}});
    const JSONObject byType =
        AssistantTools::analysis(
            Scenario(JSONObject{{u"sessions"_s, JSONArray{JSONObject{{u"activities"_s, many}}}}}))
            .toObject()
            .value(u"minutes_by_type"_s)
            .toObject();
    ASSERT_EQ(byType.size(), 40);
    // Type t collects the indexes t and t + 40, and also t + 80 when that is below 100. For t5
    // this is 5 + 45 + 85 = 135, for t25 it is 25 + 65 = 90.
    for (int t = 0; t < 40; ++t)
        EXPECT_EQ(byType.value(u"t%1"_s.arg(t)), JSONValue(t + (t + 40) + (t < 20 ? t + 80 : 0)))
            << t;

    struct Planned
    {
        const char *meta;
        double minutes;
    };
    // A day lasts 7 hours when dayHours is absent: 2 × 420 = 840. Given as text, dayHours counts
    // as zero and does not fall back to 7. With 6 hours, 2 × 360 + 30 = 750. Days given as text
    // are ignored, while the 3 hours beside them still give 180.
    const Planned planned[] = {
        {R"({"learningDays":2})", 840},
        {R"({"learningDays":2,"dayHours":"6"})", 0},
        {R"({"learningDays":2,"dayHours":6,"learningMinutes":30})", 750},
        {R"({"learningDays":"2","learningHours":3})", 180},
        {R"({})", 0},
    };
    for (const Planned &p : planned) {
        SCOPED_TRACE(p.meta);
        const Scenario s(JSONObject{{u"meta"_s, object(p.meta)}, {u"sessions"_s, JSONArray()}});
        EXPECT_EQ(AssistantTools::analysis(s).toObject().value(u"planned_minutes"_s),
                  JSONValue(p.minutes));
    }
}

TEST(AssistantTools, ValidateReportsWithoutChangingTheCopy)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    Scenario working = reference;
    // A field unknown to the reference must neither make the scenario invalid nor be removed by
    // validation.
    working.fields.insert(u"_lumetraUpload"_s, true);
    // Taken after the insertion, because the working copy already differs from the reference at
    // this point.
    const Scenario before = working;
    EXPECT_EQ(
        runTool(u"validate"_s, "{}", working, reference),
        JSONValue(object(
            R"({"valid":true,"scope":"Structure et identifiants ; la qualité pédagogique reste à apprécier."})")));
    EXPECT_EQ(working, before);

    // Replaces the first activity of the first moment. A zero duration is the lower bound that the
    // rule excludes.
    working.setActivity(Activity(object(R"({"id":"a9","duration":0})")), 0, 0);
    EXPECT_EQ(
        scenarioErrorOf([&] { runTool(u"validate"_s, "{}", working, reference); }),
        u"La durée d’une activité doit être comprise entre 0 et 100 000 minutes (0 exclu)."_s);
}

TEST(AssistantTools, AddOutcome)
{
    // The French text doubles as the translation key, so the expected message is obtained through
    // L10n::tr in the language of the row.
    const QString refused = u"Choisissez une catégorie et un verbe du catalogue Bloom et formulez "
                            "un acquis observable."_s;
    struct Case
    {
        const char *language;
        const char *arguments;
        const char *stored; // without "id"; nullptr: refused
    };
    // The category may be given by its French or English id, but the verb decides which language
    // is stored, whatever the interface language. Verbs and ids are matched exactly: "Expliquer"
    // and "Comprendre" are refused, as is a verb belonging to another category. The text is
    // trimmed before it is stored, and blank text is refused.
    const Case cases[] = {
        {"fr",
         R"({"category":"comprendre","verb":"expliquer","text":"  Expliquer la photosynthèse\n"})",
         R"({"category":"comprendre","categoryLabel":"Comprendre","verb":"expliquer",
             "text":"Expliquer la photosynthèse"})"},
        // The English id finds the category; a French verb stores the French form.
        {"en", R"({"category":"understand","verb":"expliquer","text":"t"})",
         R"({"category":"comprendre","categoryLabel":"Comprendre","verb":"expliquer","text":"t"})"},
        {"fr", R"({"category":"comprendre","verb":"explain","text":"t"})",
         R"({"category":"understand","categoryLabel":"Understand","verb":"explain","text":"t"})"},
        {"en", R"({"category":"creer","verb":"design","text":"t"})",
         R"({"category":"create","categoryLabel":"Create","verb":"design","text":"t"})"},
        {"fr", R"({"category":"comprendre","verb":"Expliquer","text":"t"})", nullptr},
        {"fr", R"({"category":"comprendre","verb":"analyser","text":"t"})", nullptr},
        {"fr", R"({"category":"Comprendre","verb":"expliquer","text":"t"})", nullptr},
        {"fr", R"({"category":"comprendre","verb":"expliquer","text":" \n "})", nullptr},
        {"fr", R"({"category":"comprendre","verb":"expliquer"})", nullptr},
        {"fr", R"({"verb":"expliquer","text":"t"})", nullptr},
    };
    const Scenario reference = test::referenceScenario();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        // Opened inside the loop so that each row runs, and has its error translated, in its own
        // language.
        L10n::Scope language(QString::fromLatin1(c.language));
        Scenario working = reference;
        if (!c.stored) {
            EXPECT_EQ(scenarioErrorOf(
                          [&] { runTool(u"add_outcome"_s, c.arguments, working, reference); }),
                      L10n::tr(refused));
            EXPECT_EQ(working, reference);
            continue;
        }
        const JSONValue result = runTool(u"add_outcome"_s, c.arguments, working, reference);
        const JSONArray sliders = working.meta().value(u"sliders"_s).toArray();
        // The reference holds two outcomes, so the new one is expected last, at index 2, with the
        // first left as it was.
        ASSERT_EQ(sliders.size(), 3);
        EXPECT_EQ(sliders.at(0), reference.meta().value(u"sliders"_s).toArray().at(0));
        JSONObject added = sliders.at(2).toObject();
        EXPECT_EQ(result, JSONValue(JSONObject{{u"outcome_id"_s, added.value(u"id"_s)}}));
        EXPECT_FALSE(QUuid::fromString(added.value(u"id"_s).toString()).isNull());
        // The id is generated and differs on each run, so it is checked on its own above and
        // removed before comparing the rest.
        added.remove(u"id"_s);
        EXPECT_EQ(added, object(c.stored));
    }

    // Without a list, the outcome starts one; the other meta keys stay.
    L10n::Scope fr(u"fr"_s);
    // "sliders" holds text here, not a list. It is replaced by a new list of one outcome instead
    // of causing a refusal.
    Scenario bare(object(R"({"meta":{"name":"x","sliders":"ancien"},"sessions":[]})"));
    runTool(u"add_outcome"_s, R"({"category":"creer","verb":"créer","text":"Créer"})", bare, bare);
    EXPECT_EQ(bare.meta().value(u"sliders"_s).toArray().size(), 1);
    EXPECT_EQ(bare.meta().value(u"name"_s), JSONValue(u"x"_s));
}

TEST(AssistantTools, AddMoment)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    // The same activity is inserted twice with the same id, so the tool must give each copy an id
    // of its own. The AIAS level is given as text to check that it is accepted and converted.
    const char *const activity =
        R"({"id":"a1","title":"Quiz","type":"practice","duration":12,"description":"Répondre",
            "instructions":"Répondez.","teachingMode":"guided","aias":"3"})";
    // Builds the arguments around the index as raw JSON; nullptr leaves the key out.
    const auto arguments = [&](const char *index) {
        QByteArray json = QByteArray(R"({"moment":{"id":"m1","title":" Bilan ","objectives":"o",
                                      "activities":[)") +
                          activity + "," + activity + "]}";
        if (index)
            json += QByteArray(R"(,"index":)") + index;
        return QByteArray(json + "}");
    };
    struct Case
    {
        const char *index;
        int position;
    };
    // The reference has two moments. An absent index appends at 2, and an index equal to the count
    // is allowed and does the same.
    for (const Case &c : {Case{nullptr, 2}, Case{"2", 2}, Case{"0", 0}, Case{"1", 1}}) {
        SCOPED_TRACE(c.index ? c.index : "absent");
        Scenario working = reference;
        const JSONObject result =
            runTool(u"add_moment"_s, arguments(c.index).constData(), working, reference).toObject();
        ASSERT_EQ(working.moments().size(), 3);
        // Safe to dereference only because the size was asserted just above and every position in
        // the table is at most 2.
        const Moment added = *working.moment(c.position);
        EXPECT_EQ(result.value(u"moment_id"_s), JSONValue(added.id()));
        // Ids supplied by the caller are dropped and replaced, for the moment as for its
        // activities, so they cannot collide with those already in the scenario.
        EXPECT_NE(added.id(), u"m1"_s);
        // The title is stored with its spaces, although a title made only of spaces is refused
        // further down.
        EXPECT_EQ(added[u"title"_s], u" Bilan "_s);
        EXPECT_EQ(added.fields.value(u"notesExpanded"_s), JSONValue(false));
        // Two activities of 12 minutes each.
        EXPECT_EQ(result.value(u"minutes"_s), JSONValue(24));
        const QList<Activity> activities = added.activities();
        ASSERT_EQ(activities.size(), 2);
        EXPECT_EQ(result.value(u"activity_ids"_s),
                  JSONValue(JSONArray{activities[0].id(), activities[1].id()}));
        // Compared with the supplied id and then with each other, since the same source activity
        // was sent twice.
        EXPECT_NE(activities[0].id(), u"a1"_s);
        EXPECT_NE(activities[0].id(), activities[1].id());
        EXPECT_EQ(activities[0].fields.value(u"aias"_s),
                  JSONValue(object(R"({"version":"2.1","status":"specified","level":3})")));
        // No group mode was supplied, so this value was filled in by the tool.
        EXPECT_EQ(activities[0][u"groupMode"_s], u"whole"_s);
    }

    struct Refusal
    {
        const char *arguments;
        QString error;
    };
    const QString shape = u"Le nouveau moment doit avoir un titre et des activités complètes."_s;
    const QString incomplete = u"Définissez le type, l’enseignement, AIAS, la description et les "
                               "consignes des nouvelles activités."_s;
    // The type "undefined" is treated like a missing one. The two index rows lie just outside the
    // accepted range of 0 to 2. Most rows about activities differ from a valid call in one point,
    // so the message can be tied to that point.
    const Refusal refusals[] = {
        {R"({})", shape},
        {R"({"moment":"Bilan"})", shape},
        {R"({"moment":{"title":"  ","activities":[{}]}})", shape},
        {R"({"moment":{"title":"Bilan","activities":[]}})", shape},
        {R"({"moment":{"title":"Bilan","activities":{"a":{}}}})", shape},
        {R"({"moment":{"title":"Bilan","activities":[3]}})", u"Activité invalide."_s},
        {R"({"moment":{"title":"Bilan","activities":[{"type":"practice","description":"d",
             "instructions":"i","teachingMode":"guided"}]}})",
         incomplete},
        {R"({"moment":{"title":"Bilan","activities":[{"type":"undefined","description":"d",
             "instructions":"i","teachingMode":"guided","aias":2}]}})",
         incomplete},
        {R"({"moment":{"title":"Bilan","activities":[{"type":"practice","description":"d",
             "instructions":"i","teachingMode":"guided","aias":2}]},"index":-1})",
         badPosition},
        {R"({"moment":{"title":"Bilan","activities":[{"type":"practice","description":"d",
             "instructions":"i","teachingMode":"guided","aias":2}]},"index":3})",
         badPosition},
        {R"({"moment":{"title":"Bilan","activities":[{"type":"practice","description":"d",
             "instructions":"i","teachingMode":"guided","aias":2,"tools":["inventée"]}]}})",
         u"Une compétence ajoutée est inconnue. Consultez le catalogue et utilisez son "
         "identifiant exact."_s},
        {R"({"moment":{"title":"Bilan","activities":[{"type":"practice","description":"d",
             "instructions":"i","teachingMode":"guided","aias":2,"duration":0}]}})",
         u"La durée d’une activité doit être comprise entre 0 et 100 000 minutes (0 exclu)."_s},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.arguments);
        Scenario working = reference;
        EXPECT_EQ(
            scenarioErrorOf([&] { runTool(u"add_moment"_s, r.arguments, working, reference); }),
            r.error);
        // A refusal must leave nothing behind, even when the fault lies in the index or in a
        // single activity.
        EXPECT_EQ(working, reference);
    }
}

TEST(AssistantTools, UpdateActivity)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    {
        Scenario working = reference;
        // The named fields are replaced as a whole, including the list of tools, and the others
        // are kept. An empty description is a valid change that clears the field.
        EXPECT_EQ(runTool(u"update_activity"_s,
                          R"({"activity_id":"a3","changes":{"aias":3,"description":"",
                              "tools":["ancienne-competence","crcn-2.1"],"title":"Nouveau"}})",
                          working, reference),
                  JSONValue(object(R"({"activity_id":"a3","updated":true})")));
        // The expected value starts from the reference's own fields, so losing a field that was
        // not named in the changes would fail the comparison.
        JSONObject expected = reference.moment(1)->activity(0)->fields;
        expected.insert(u"aias"_s, object(R"({"version":"2.1","status":"specified","level":3})"));
        expected.insert(u"description"_s, u""_s);
        expected.insert(u"tools"_s, JSONArray{u"ancienne-competence"_s, u"crcn-2.1"_s});
        expected.insert(u"title"_s, u"Nouveau"_s);
        EXPECT_EQ(working.moment(1)->activity(0)->fields, expected);
        // The moment that does not hold a3 must come out untouched.
        EXPECT_EQ(working.moment(0), reference.moment(0));
    }

    const QString shape = u"Précisez l’activité et uniquement les champs modifiables ; son "
                          "identifiant doit être conservé."_s;
    struct Refusal
    {
        const char *arguments;
        QString error;
    };
    // One forbidden key refuses the whole call, even next to a valid title. A moment's id does not
    // designate an activity, and "A1" is not "a1". The duration 100001 is the first whole number
    // above the limit, and a tool entry that is not text counts as an unknown competency.
    const Refusal refusals[] = {
        {R"({"activity_id":"a1","changes":{"id":"a9"}})", shape},
        {R"({"activity_id":"a1","changes":{"title":"x","objectives":"o"}})", shape},
        {R"({"activity_id":"a1","changes":{}})", shape},
        {R"({"activity_id":"a1","changes":"title=x"})", shape},
        {R"({"activity_id":"a1"})", shape},
        {R"({"activity_id":"","changes":{"title":"x"}})", shape},
        {R"({"activity_id":1,"changes":{"title":"x"}})", shape},
        {R"({"activity_id":"m1","changes":{"title":"x"}})",
         u"Cette activité n’existe pas dans le scénario préparé."_s},
        {R"({"activity_id":"A1","changes":{"title":"x"}})",
         u"Cette activité n’existe pas dans le scénario préparé."_s},
        {R"({"activity_id":"a1","changes":{"duration":100001}})",
         u"La durée d’une activité doit être comprise entre 0 et 100 000 minutes (0 exclu)."_s},
        {R"({"activity_id":"a1","changes":{"type":"dormir"}})",
         u"Valeur pédagogique invalide pour type."_s},
        {R"({"activity_id":"a1","changes":{"aias":"6"}})", u"Niveau AIAS invalide."_s},
        {R"({"activity_id":"a1","changes":{"tools":["digcomp-1.1", 2]}})",
         u"Une compétence ajoutée est inconnue. Consultez le catalogue et utilisez son "
         "identifiant exact."_s},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.arguments);
        Scenario working = reference;
        EXPECT_EQ(scenarioErrorOf(
                      [&] { runTool(u"update_activity"_s, r.arguments, working, reference); }),
                  r.error);
        // The changes are all applied or not at all: no refused row may leave a partly edited
        // activity.
        EXPECT_EQ(working, reference);
    }
}

// Validation compares with the reference, not with the copy the tools already changed: a
// competency that an earlier call added is checked again against the catalogue.
TEST(AssistantTools, EditsBuildOnEachOtherInOneTurn)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    Scenario working = reference;
    // Holds the id of the new activity, read from activity_ids, and not the id of the moment.
    const QString momentId =
        runTool(u"add_moment"_s,
                R"({"moment":{"title":"Bilan","activities":[{"type":"practice","description":"d",
                    "instructions":"i","teachingMode":"guided","aias":2}]}})",
                working, reference)
            .toObject()
            .value(u"activity_ids"_s)
            .toArray()
            .at(0)
            .toString();
    // Assembled at run time because the activity's id is generated by the call above.
    const QByteArray change = R"({"activity_id":")" + momentId.toUtf8() +
                              R"(","changes":{"duration":45,"tools":["socle-d2"]}})";
    const JSONObject result =
        runTool(u"update_activity"_s, change.constData(), working, reference).toObject();
    EXPECT_EQ(result.value(u"updated"_s), JSONValue(true));
    // The moment was added without an index, so it follows the reference's two moments and sits at
    // position 2.
    EXPECT_EQ(working.moment(2)->activity(0)->fields.value(u"duration"_s), JSONValue(45));
    // 45 minutes from the edited activity and 60 from the rest of the scenario, which shows that
    // both calls worked on the same copy.
    EXPECT_EQ(AssistantTools::analysis(working).toObject().value(u"minutes"_s), JSONValue(105));
}

TEST(AssistantTools, FreshIdsAreDistinctVersionFourUuids)
{
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = AssistantToolRules::freshId();
        const QUuid uuid = QUuid::fromString(id);
        // Fatal, because the version and variant of a null id would say nothing.
        ASSERT_FALSE(uuid.isNull()) << id.toStdString();
        EXPECT_EQ(uuid.version(), QUuid::Random);
        EXPECT_EQ(uuid.variant(), QUuid::DCE);
        EXPECT_EQ(id, id.toUpper());
        // 32 hexadecimal digits and 4 hyphens: the form without the braces that QUuid::toString
        // adds by default.
        EXPECT_EQ(id.size(), 36);
        seen.insert(id);
    }
    // A set drops duplicates, so a single repeated id would leave fewer than 1000.
    EXPECT_EQ(seen.size(), 1000);
}
