// The tools the model may call during a turn.
#include "assistant/engine/AssistantTools.h"

#include "assistant/engine/AssistantToolRules.h"
#include "catalogues/BloomCategory.h"
#include "catalogues/CompetencyCatalog.h"
#include "catalogues/SchoolCatalog.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace lumetra::AssistantTools {

using AssistantToolRules::overlay;
using AssistantToolRules::text;

namespace {

// Being noreturn, it lets callers use a pointer or iterator right after the check that refused the
// bad case, and lets value-returning functions end on a refusal.
[[noreturn]] void refuse(const QString &french) { throw ScenarioError::invalid(L10n::tr(french)); }

bool isEnglish() { return L10n::language() == u"en"_s; }

// An English text that is absent or empty falls back to the French one, so an entry without
// translation still gets a label.
QString localized(const QString &french, const std::optional<QString> &english)
{
    return isEnglish() && english && !english->isEmpty() ? *english : french;
}

// Flattens a value into the text that a search looks through. Arrays and objects are walked
// recursively and their strings joined by spaces; keys are left out, and numbers, booleans and
// null add no text. {"id": "a", "verbs": ["b", "c"]} gives "a b c".
QString searchable(const JSONValue &value)
{
    if (const QString *string = value.string())
        return *string;
    QStringList parts;
    if (const JSONArray *array = value.array()) {
        for (const JSONValue &element : *array)
            parts.append(searchable(element));
    } else if (const JSONObject *object = value.object()) {
        for (const auto &[key, member] : *object)
            parts.append(searchable(member));
    }
    return parts.join(u' ');
}

// The ids listed here, of frameworks and of their groups, are the values competencyItems() expects
// as "framework" and "group".
JSONArray frameworkItems(const CompetencyCatalog &catalog)
{
    JSONArray items;
    for (const CompetencyCatalog::Framework &framework : catalog.frameworks) {
        JSONArray groups;
        for (const CompetencyCatalog::Group &group : framework.groups)
            groups.append(JSONObject{{u"id"_s, group.id},
                                     {u"label"_s, localized(group.labelFr, group.labelEn)}});
        items.append(JSONObject{{u"id"_s, framework.id},
                                {u"label"_s, localized(framework.labelFr, framework.labelEn)},
                                {u"groups"_s, std::move(groups)}});
    }
    return items;
}

JSONArray competencyItems(const CompetencyCatalog &catalog, const JSONObject &arguments,
                          const QString &search)
{
    const QString frameworkId = text(arguments, u"framework"_s);
    const QString groupId = text(arguments, u"group"_s);
    auto framework = catalog.frameworksByID.constFind(frameworkId);
    // This check must stay ahead of the group check below, which dereferences the iterator.
    if (frameworkId.isEmpty() || framework == catalog.frameworksByID.constEnd())
        refuse(u"Choisissez un référentiel du catalogue frameworks avant de chercher ses "
               "compétences."_s);
    // The group is optional. When given, it must belong to the chosen framework, so an id taken
    // from another framework is refused instead of being passed on to the search.
    if (!groupId.isEmpty() &&
        std::none_of(framework->groups.begin(), framework->groups.end(),
                     [&](const CompetencyCatalog::Group &group) { return group.id == groupId; }))
        refuse(u"Choisissez un domaine appartenant au référentiel sélectionné."_s);
    JSONArray items;
    for (const CompetencyCatalog::Competency &competency :
         catalog.matching(frameworkId, groupId, search)) {
        items.append(JSONObject{
            {u"id"_s, competency.id},
            {u"code"_s, competency.code},
            {u"label"_s, L10n::pick(competency.labelFr, competency.labelEn.value_or(QString()))},
            {u"description"_s,
             L10n::pick(competency.descriptionFr, competency.descriptionEn.value_or(QString()))},
            {u"groupId"_s, competency.groupId},
            {u"context"_s, catalog.context(competency)},
        });
    }
    return items;
}

// The "id" is the option's stored value, the same one catalog() compares with the "system"
// argument when levels are asked for.
JSONArray optionItems(const QList<SchoolCatalog::Option> &options)
{
    JSONArray items;
    for (const SchoolCatalog::Option &option : options)
        items.append(JSONObject{{u"id"_s, option.value}, {u"label"_s, option.choice().label}});
    return items;
}

JSONArray bloomItems(const QList<BloomCategory> &categories)
{
    JSONArray items;
    for (const BloomCategory &category : categories) {
        JSONArray verbs;
        for (const QString &verb : category.localizedVerbs())
            verbs.append(verb);
        // The id is localized along with the label, so in an English interface the model sees the
        // English id where there is one. addOutcome() resolves the id it receives through
        // BloomCategory::matching().
        items.append(JSONObject{{u"id"_s, localized(category.id, category.idEn)},
                                {u"label"_s, localized(category.label, category.labelEn)},
                                {u"verbs"_s, std::move(verbs)}});
    }
    return items;
}

// Builds the full list for the topic, filters it by the search text, then cuts out one page. An
// absent topic reads as an empty text and ends in the refusal for unknown catalogues.
JSONValue catalog(const JSONObject &arguments)
{
    const QString topic = text(arguments, u"topic"_s);
    const QString search = text(arguments, u"search"_s).trimmed();
    JSONArray items;
    // Set for competencies, whose search text already went to the catalogue's own matching();
    // filtering again by plain containment could drop entries that matching() accepted.
    bool searched = false;
    if (topic == u"frameworks"_s) {
        items = frameworkItems(CompetencyCatalog::shared().get());
    } else if (topic == u"competencies"_s) {
        items = competencyItems(CompetencyCatalog::shared().get(), arguments, search);
        searched = true;
    } else if (topic == u"school_systems"_s) {
        items = optionItems(SchoolCatalog::shared().get().systems);
    } else if (topic == u"school_levels"_s) {
        const SchoolCatalog &schools = SchoolCatalog::shared().get();
        const QString system = text(arguments, u"system"_s);
        // Checked before the levels are read, so that an unknown or absent system gives a refusal
        // the model can act on.
        if (std::none_of(
                schools.systems.begin(), schools.systems.end(),
                [&](const SchoolCatalog::Option &option) { return option.value == system; }))
            refuse(u"Choisissez un système scolaire du catalogue school_systems."_s);
        items = optionItems(schools.levelsOf(system));
    } else if (topic == u"bloom"_s) {
        items = bloomItems(BloomCategory::shared().get());
    } else {
        refuse(u"Catalogue inconnu. Utilisez frameworks, competencies, school_systems, "
               "school_levels ou bloom."_s);
    }

    // Filtering comes before paging, so "total" and "nextOffset" count the matches only. Both
    // sides are folded: "evaluer" finds "Évaluer", and a match within a word or an id counts too.
    if (!searched && !search.isEmpty()) {
        const QString wanted = AssistantToolRules::folded(search);
        JSONArray kept;
        for (const JSONValue &item : items) {
            if (AssistantToolRules::folded(searchable(item)).contains(wanted))
                kept.append(item);
        }
        items = std::move(kept);
    }

    // The offset is checked against the filtered list: an offset of 40 is refused once a search
    // has cut the list to 12 items.
    return AssistantToolRules::page(items, arguments.find(u"offset"_s), catalogPageSize);
}

// Appends one outcome to the "sliders" of the scenario's meta and returns its new id. All checks
// come before the first change, so a refusal leaves the scenario as it was.
JSONValue addOutcome(const JSONObject &arguments, Scenario &scenario)
{
    const QString categoryId = text(arguments, u"category"_s);
    const QString verb = text(arguments, u"verb"_s);
    const QString outcomeText = text(arguments, u"text"_s).trimmed();
    const QList<BloomCategory> &categories = BloomCategory::shared().get();
    const BloomCategory *category = BloomCategory::matching(categories, categoryId);
    // The null test comes first because the rest reads the category. The verb must equal a French
    // or English catalogue verb exactly, case and accents included; the loose comparison serves
    // only to choose the stored language.
    if (!category ||
        !(category->verbs.contains(verb) ||
          (category->verbsEn && category->verbsEn->contains(verb))) ||
        outcomeText.isEmpty())
        refuse(u"Choisissez une catégorie et un verbe du catalogue Bloom et formulez un acquis "
               "observable."_s);
    const bool english = AssistantToolRules::storesEnglish(*category, verb);
    const QString id = AssistantToolRules::freshId();
    // Meta and its list are edited as local values and put back from the inside out: the list into
    // meta, then meta into the scenario. Without both inserts the new outcome would be lost.
    JSONObject meta = scenario.meta();
    JSONArray sliders = meta.value(u"sliders"_s).toArray();
    sliders.append(JSONObject{
        {u"id"_s, id},
        {u"category"_s, AssistantToolRules::storedCategory(*category, english)},
        {u"categoryLabel"_s, AssistantToolRules::storedLabel(*category, english)},
        {u"verb"_s, verb},
        {u"text"_s, outcomeText},
    });
    meta.insert(u"sliders"_s, std::move(sliders));
    scenario.fields.insert(u"meta"_s, std::move(meta));
    return JSONObject{{u"outcome_id"_s, id}};
}

// Builds a moment with its activities from the model's fields laid over blank records, inserts it
// into a copy of the scenario and keeps the copy only if it validates. The new ids are returned so
// that later calls can name the activities.
JSONValue addMoment(const JSONObject &arguments, Scenario &scenario, const Scenario &reference)
{
    const JSONValue *given = arguments.find(u"moment"_s);
    const JSONObject *fields = given ? given->object() : nullptr;
    const JSONValue *activities = fields ? fields->find(u"activities"_s) : nullptr;
    // A title of spaces only counts as missing, and an empty activity list is refused like an
    // absent one.
    if (!fields || text(*fields, u"title"_s).trimmed().isEmpty() || !activities ||
        !activities->isArray() || activities->array()->isEmpty())
        refuse(u"Le nouveau moment doit avoir un titre et des activités complètes."_s);

    Moment moment = Moment::blank();
    overlay(moment.fields, *fields);
    // The id is set after the overlay, so an id supplied by the model is overwritten and cannot
    // collide with an existing record. The activities below follow the same order.
    moment.fields.insert(u"id"_s, AssistantToolRules::freshId());
    JSONArray built;
    JSONArray ids;
    for (const JSONValue &element : *activities->array()) {
        const JSONObject *item = element.object();
        if (!item)
            refuse(u"Activité invalide."_s);
        Activity activity = Activity::blank();
        overlay(activity.fields, *item);
        const QString id = AssistantToolRules::freshId();
        activity.fields.insert(u"id"_s, id);
        // Short AIAS forms are expanded first, so that the completeness check meets the object
        // form.
        expandAIAS(activity);
        requireComplete(activity);
        built.append(std::move(activity.fields));
        ids.append(id);
    }
    // Replaces the raw activities that the overlay copied from the model with the completed ones.
    moment.fields.insert(u"activities"_s, std::move(built));

    JSONArray sessions = scenario.fields.value(u"sessions"_s).toArray();
    const qsizetype count = sessions.size();
    // Without an index the moment goes last. With three moments, 0 inserts at the front, 3 appends
    // and 4 is refused.
    const qsizetype index = AssistantToolRules::integer(arguments.find(u"index"_s), count, count);
    sessions.insert(index, moment.fields);
    // validated() throws on a refusal; working on a copy keeps the caller's scenario unchanged in
    // that case.
    Scenario edited = scenario;
    edited.fields.insert(u"sessions"_s, std::move(sessions));
    scenario = validated(edited, reference);
    return JSONObject{{u"moment_id"_s, moment.id()},
                      {u"minutes"_s, moment.duration()},
                      {u"activity_ids"_s, std::move(ids)}};
}

// Changes one activity found by id. The merged record takes the old one's place, and the whole
// scenario is validated before it replaces the working copy.
JSONValue updateActivity(const JSONObject &arguments, Scenario &scenario, const Scenario &reference)
{
    const QString id = text(arguments, u"activity_id"_s);
    const JSONValue *changesValue = arguments.find(u"changes"_s);
    const JSONObject *changes = changesValue ? changesValue->object() : nullptr;
    const QStringList &editable = editableActivityKeys();
    // One key outside the editable list refuses the entire call, even if the others are valid:
    // {"title", "id"} changes nothing. An empty set of changes is refused as well.
    if (id.isEmpty() || !changes || changes->isEmpty() ||
        std::any_of(changes->begin(), changes->end(), [&](const JSONObject::Member &member) {
            return !editable.contains(member.first);
        }))
        refuse(u"Précisez l’activité et uniquement les champs modifiables ; son identifiant doit "
               "être conservé."_s);

    // The positions in these lists are what setActivity() needs to address the record, hence the
    // index loops. The search stops at the first activity with the id.
    const QList<Moment> moments = scenario.moments();
    for (qsizetype m = 0; m < moments.size(); ++m) {
        const QList<Activity> activities = moments[m].activities();
        for (qsizetype a = 0; a < activities.size(); ++a) {
            if (activities[a].id() != id)
                continue;
            Activity activity = activities[a];
            // The overlay is shallow: a given "tools" or "aias" replaces the old value whole,
            // while keys not mentioned keep theirs.
            overlay(activity.fields, *changes);
            expandAIAS(activity);
            Scenario edited = scenario;
            edited.setActivity(activity, m, a);
            scenario = validated(edited, reference);
            return JSONObject{{u"activity_id"_s, id}, {u"updated"_s, true}};
        }
    }
    // Reached only when no activity has the id, since a match returns from inside the loops.
    refuse(u"Cette activité n’existe pas dans le scénario préparé."_s);
}

} // namespace

const QStringList &editableActivityKeys()
{
    static const QStringList keys{
        u"title"_s,          u"description"_s, u"instructions"_s, u"notes"_s,    u"duration"_s,
        u"type"_s,           u"groupMode"_s,   u"teachingMode"_s, u"syncMode"_s, u"locationMode"_s,
        u"evaluationMode"_s, u"aias"_s,        u"tools"_s};
    return keys;
}

JSONValue run(const QString &name, const JSONObject &arguments, Scenario &scenario,
              const Scenario &reference)
{
    if (name == u"catalog"_s)
        return catalog(arguments);
    if (name == u"analyze"_s)
        return analysis(scenario);
    if (name == u"validate"_s) {
        // The returned scenario is dropped, so this tool changes nothing. A failed validation
        // leaves as an exception, which is why "valid" has no false form here.
        validated(scenario, reference);
        return JSONObject{
            {u"valid"_s, true},
            {u"scope"_s, L10n::tr(u"Structure et identifiants ; la qualité pédagogique reste à "
                                  "apprécier."_s)}};
    }
    if (name == u"add_outcome"_s)
        return addOutcome(arguments, scenario);
    if (name == u"add_moment"_s)
        return addMoment(arguments, scenario, reference);
    if (name == u"update_activity"_s)
        return updateActivity(arguments, scenario, reference);
    // Names are compared exactly; an unknown one becomes a refusal and leaves the scenario
    // untouched.
    refuse(u"Cet outil n’est pas disponible dans Lumetra."_s);
}

} // namespace lumetra::AssistantTools
