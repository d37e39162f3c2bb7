// Completion and validation of the scenarios a model writes.
#include "assistant/engine/AssistantToolRules.h"
#include "assistant/engine/AssistantTools.h"
#include "catalogues/BloomCategory.h"
#include "catalogues/CompetencyCatalog.h"
#include "catalogues/SchoolCatalog.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "model/ScenarioError.h"

#include <QHash>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace lumetra::AssistantTools {

using AssistantToolRules::overlay;
using AssistantToolRules::text;

namespace {

// Root keys that the document turns into its sync identity, start and upload flags.
bool isMarkerKey(const QString &key) { return key.startsWith(u"_lumetra"_s); }

// Views into the base scenario, which outlives the index.
using RecordIndex = QHash<QStringView, const JSONObject *>;

// Records with a non-empty string id, by id; the first of a repeated id wins.
void indexRecords(const JSONValue *array, RecordIndex &index)
{
    // Callers pass the result of `find` directly, so a missing key or a value that is not a list
    // simply adds nothing to the index.
    if (!array || !array->isArray())
        return;
    for (const JSONValue &element : *array->array()) {
        const JSONObject *record = element.object();
        const JSONValue *id = record ? record->find(u"id"_s) : nullptr;
        const QString *text = id ? id->string() : nullptr;
        // The key is a view of the id inside the tree, not a copy, so the indexed tree must stay
        // alive and unmodified for as long as the index is read.
        if (text && !text->isEmpty() && !index.contains(QStringView(*text)))
            index.insert(QStringView(*text), record);
    }
}

// The stored record of the same id overlaid with the model's, or the defaults overlaid with it.
JSONObject record(const JSONObject &value, const RecordIndex &index, const JSONObject &defaults)
{
    const QString id = text(value, u"id"_s);
    if (!id.isEmpty()) {
        auto found = index.constFind(QStringView(id));
        if (found != index.constEnd()) {
            // Starting from a copy of the stored record lets the model send only what it changes:
            // {id: "a", notes: "x"} keeps the title and modes stored under "a".
            JSONObject merged = **found;
            overlay(merged, value);
            return merged;
        }
    }
    // Reached without an id, or with one the index lacks. An unknown id is kept as the model wrote
    // it, and only an empty one is replaced by a fresh id below.
    JSONObject merged = defaults;
    overlay(merged, value);
    if (id.isEmpty())
        merged.insert(u"id"_s, AssistantToolRules::freshId());
    return merged;
}

// One shared object handed out by reference; `record` copies it before overlaying, so the defaults
// never change. There is no "activities" default, so a new moment has that key only if the model
// sends it.
const JSONObject &momentDefaults()
{
    static const JSONObject defaults{{u"objectives"_s, u""_s},
                                     {u"intentions"_s, u""_s},
                                     {u"notes"_s, u""_s},
                                     {u"notesExpanded"_s, false}};
    return defaults;
}

// Type, teachingMode, description, instructions and aias have no default here, so a new activity
// holds them only when the model wrote them; `requireComplete` looks at these same fields.
const JSONObject &activityDefaults()
{
    static const JSONObject defaults{
        {u"title"_s, u""_s},
        {u"groupMode"_s, u"whole"_s},
        {u"syncMode"_s, u"sync"_s},
        {u"locationMode"_s, u"onsite"_s},
        {u"evaluationMode"_s, u"none"_s},
        {u"notes"_s, u""_s},
        {u"tools"_s, JSONArray()},
    };
    return defaults;
}

// The category points into the list given to `bloomMatch`, so a match must not outlive that list.
struct BloomMatch
{
    const BloomCategory *category = nullptr;
    QString verb; // as the catalogue spells it
};

// Finds the verb by its folded form but returns the catalogue's own spelling, because
// `checkOutcomes` later compares verbs exactly. The interface language is searched first, then
// French, then English, so a verb written in the other language is still recognised.
std::optional<QString> canonicalVerb(const BloomCategory &category, const QString &verb)
{
    const QString wanted = AssistantToolRules::folded(verb);
    const auto search = [&](const QStringList &verbs) -> std::optional<QString> {
        for (const QString &candidate : verbs) {
            if (AssistantToolRules::folded(candidate) == wanted)
                return candidate;
        }
        return std::nullopt;
    };
    const bool english = L10n::language() == u"en"_s && category.verbsEn;
    if (auto found = search(english ? *category.verbsEn : category.verbs))
        return found;
    // Useful after an English search found nothing. When the first search already used the French
    // list, this one repeats it with the same empty result.
    if (auto found = search(category.verbs))
        return found;
    if (category.verbsEn)
        return search(*category.verbsEn);
    return std::nullopt;
}

// The named category when it holds the verb, else the first category that does: a verb of
// another category moves the outcome there.
std::optional<BloomMatch> bloomMatch(const QString &category, const QString &verb,
                                     const QList<BloomCategory> &categories)
{
    // The named category comes first because the same verb may stand under several; a verb it
    // holds never moves the outcome elsewhere.
    if (const BloomCategory *named = BloomCategory::matching(categories, category)) {
        if (auto found = canonicalVerb(*named, verb))
            return BloomMatch{named, *found};
    }
    // Reached when the category is unknown or lacks the verb. List order decides between several
    // categories holding it.
    for (const BloomCategory &candidate : categories) {
        if (auto found = canonicalVerb(candidate, verb))
            return BloomMatch{&candidate, *found};
    }
    return std::nullopt;
}

// Merges the outcome with its stored record, then aligns category, verb and label with the
// catalogue. A verb found nowhere is left as written, for `checkOutcomes` to refuse if the outcome
// differs from the reference.
JSONObject completedOutcome(const JSONObject &element, const RecordIndex &stored,
                            const QList<BloomCategory> &categories)
{
    // With no defaults, a new outcome holds just what the model wrote, plus an id.
    JSONObject outcome = record(element, stored, {});
    // The test reads what the model sent, not the merged record: an edit of the text alone leaves
    // the stored verb, category and label untouched, even if the catalogue does not know them.
    if (!element.contains(u"verb"_s) && !element.contains(u"category"_s))
        return outcome;
    // Both values come from the merged outcome, so a new verb sent without a category is looked up
    // in the stored category first.
    const std::optional<BloomMatch> match =
        bloomMatch(text(outcome, u"category"_s), text(outcome, u"verb"_s), categories);
    if (!match)
        return outcome;
    const BloomCategory &category = *match->category;
    // Decided once from the matched verb and used for both category and label, so the two are
    // stored in the same language.
    const bool english = AssistantToolRules::storesEnglish(category, match->verb);
    outcome.insert(u"category"_s, AssistantToolRules::storedCategory(category, english));
    outcome.insert(u"verb"_s, match->verb);
    // Read from the model's element rather than the merged outcome: a label is kept only when it
    // was sent together with the matched category's exact id, French or English. If the verb moved
    // the outcome from category A to B, the id sent is still A's, so the label written for A is
    // replaced by B's.
    const QString ownCategory = text(element, u"category"_s);
    const bool keepsLabel =
        element.contains(u"categoryLabel"_s) &&
        (ownCategory == category.id || (category.idEn && ownCategory == *category.idEn));
    if (!keepsLabel)
        outcome.insert(u"categoryLabel"_s, AssistantToolRules::storedLabel(category, english));
    return outcome;
}

// Every activity of every moment of the base, by id.
RecordIndex activityIndex(const Scenario &base)
{
    // One index for the whole scenario rather than one per moment, so an activity moved to another
    // moment still finds its stored fields. If an id occurs in two moments, the earlier one wins.
    RecordIndex activities;
    const JSONValue *sessions = base.fields.find(u"sessions"_s);
    if (sessions && sessions->isArray()) {
        for (const JSONValue &moment : *sessions->array()) {
            if (const JSONObject *fields = moment.object())
                indexRecords(fields->find(u"activities"_s), activities);
        }
    }
    return activities;
}

// The model's list decides which moments and activities remain and in what order; the base only
// fills in their fields. A base moment absent from the list is therefore dropped, not kept.
JSONArray completedSessions(const JSONArray &sessions, const Scenario &base)
{
    RecordIndex moments;
    indexRecords(base.fields.find(u"sessions"_s), moments);
    const RecordIndex activities = activityIndex(base);

    JSONArray result;
    result.reserve(sessions.size());
    for (const JSONValue &element : sessions) {
        const JSONObject *moment = element.object();
        // An element that is not an object passes through unchanged and in place, leaving the
        // decision to the reading in `validated`. Activities below are treated the same way.
        if (!moment) {
            result.append(element);
            continue;
        }
        JSONObject completed = record(*moment, moments, momentDefaults());
        const JSONValue *list = moment->find(u"activities"_s);
        // Without a list from the model, a known moment keeps its stored activities through the
        // merge. An empty list is still a list and replaces them with none.
        if (list && list->isArray()) {
            JSONArray built;
            built.reserve(list->array()->size());
            for (const JSONValue &item : *list->array()) {
                const JSONObject *activity = item.object();
                if (!activity) {
                    built.append(item);
                    continue;
                }
                // The AIAS short form is expanded after the merge, so it applies to the value the
                // activity ends up with, whether sent or stored.
                Activity filled(record(*activity, activities, activityDefaults()));
                expandAIAS(filled);
                built.append(std::move(filled.fields));
            }
            completed.insert(u"activities"_s, std::move(built));
        }
        result.append(std::move(completed));
    }
    return result;
}

// Takes the French message, which is also the key for its translation. It always throws, so the
// checks need no return after calling it.
[[noreturn]] void refuse(const QString &french) { throw ScenarioError::invalid(L10n::tr(french)); }

// Calls `visit` with every "tools" array of the scenario's activities, in order.
template <typename Visit> void forEachToolList(const Scenario &scenario, Visit &&visit)
{
    const JSONValue *sessions = scenario.fields.find(u"sessions"_s);
    if (!sessions || !sessions->isArray())
        return;
    for (const JSONValue &moment : *sessions->array()) {
        const JSONObject *fields = moment.object();
        const JSONValue *activities = fields ? fields->find(u"activities"_s) : nullptr;
        if (!activities || !activities->isArray())
            continue;
        for (const JSONValue &activity : *activities->array()) {
            const JSONObject *record = activity.object();
            const JSONValue *tools = record ? record->find(u"tools"_s) : nullptr;
            if (tools && tools->isArray())
                visit(*tools->array());
        }
    }
}

// A tool is accepted if the catalogue has it or if it appears in any activity of the reference,
// not necessarily the same one. An imported scenario can thus keep, move or copy ids the catalogue
// lacks.
void checkCompetencies(const Scenario &decoded, const Scenario &reference)
{
    const CompetencyCatalog &catalog = CompetencyCatalog::shared().get();
    // The reference is read only for an id the catalogue lacks.
    std::optional<QSet<QString>> known;
    const auto inReference = [&](const QString &id) {
        // The optional separates "not collected yet" from "collected and empty", so the reference
        // is walked at most once per check.
        if (!known) {
            known.emplace();
            forEachToolList(reference, [&](const JSONArray &tools) {
                for (const JSONValue &tool : tools)
                    known->insert(tool.toString());
            });
        }
        return known->contains(id);
    };
    forEachToolList(decoded, [&](const JSONArray &tools) {
        for (const JSONValue &tool : tools) {
            const QString *id = tool.string();
            // The null test comes first: a tool that is not a string is refused before its id is
            // read.
            if (!id || (!catalog.competenciesByID.contains(*id) && !inReference(*id)))
                refuse(u"Une compétence ajoutée est inconnue. Consultez le catalogue et "
                       "utilisez son identifiant exact."_s);
        }
    });
}

// The outcomes of the reference by id, so that comparing a long list stays linear.
QHash<QString, QList<const JSONValue *>> outcomesById(const JSONValue *sliders)
{
    // A list per id, because ids may repeat and an outcome must be compared with each record
    // sharing its id. The pointers lead into the given value, which must outlive the result.
    QHash<QString, QList<const JSONValue *>> byId;
    if (sliders && sliders->isArray()) {
        for (const JSONValue &element : *sliders->array())
            byId[canonicalKey(text(element.toObject(), u"id"_s))].append(&element);
    }
    return byId;
}

void checkOutcomes(const Scenario &decoded, const Scenario &reference)
{
    const QList<BloomCategory> &categories = BloomCategory::shared().get();
    // Both meta objects are held in locals because the slider pointers and the index built below
    // refer into them until the loop ends.
    const JSONObject meta = decoded.meta();
    const JSONObject referenceMeta = reference.meta();
    const JSONValue *sliders = meta.find(u"sliders"_s);
    if (!sliders)
        return;
    const JSONValue *referenceSliders = referenceMeta.find(u"sliders"_s);
    // A slider value equal to the reference's is tolerated even if it is not a list; only a new or
    // changed one must be a list.
    const bool unchanged = referenceSliders && *referenceSliders == *sliders;
    if (!unchanged && !sliders->isArray())
        refuse(u"Les acquis d’apprentissage doivent être une liste."_s);
    if (!sliders->isArray())
        return;
    const auto stored = outcomesById(referenceSliders);
    for (const JSONValue &element : *sliders->array()) {
        const JSONObject outcome = element.toObject();
        const auto sameId = stored.constFind(canonicalKey(text(outcome, u"id"_s)));
        // The whole value is compared, so an untouched outcome is accepted even with a verb the
        // catalogue lacks, while changing any one of its fields submits it to the checks below.
        if (sameId != stored.constEnd() &&
            std::any_of(sameId->begin(), sameId->end(),
                        [&](const JSONValue *kept) { return *kept == element; }))
            continue;
        const QString category = text(outcome, u"category"_s);
        const QString verb = text(outcome, u"verb"_s);
        const BloomCategory *match = BloomCategory::matching(categories, category);
        // Exact comparison works for the model's verbs because `completedOutcome` has already put
        // them in the catalogue's spelling. Both languages count, whatever the interface language.
        const bool known = match && (match->verbs.contains(verb) ||
                                     (match->verbsEn && match->verbsEn->contains(verb)));
        if (!known || text(outcome, u"text"_s).trimmed().isEmpty())
            throw ScenarioError::invalid(L10n::fmt(
                u"Acquis refusé (catégorie « %@ », verbe « %@ ») : un acquis ajouté ou modifié "
                "doit utiliser une catégorie et un verbe de Bloom connus et un texte observable."_s,
                category, verb));
    }
}

void checkSchool(const Scenario &decoded, const Scenario &reference)
{
    const JSONObject meta = decoded.meta();
    const JSONObject referenceMeta = reference.meta();
    const QString system = text(meta, u"schoolSystem"_s);
    const QString level = text(meta, u"schoolLevel"_s);
    // An unchanged pair is accepted without consulting the catalogue, so identifiers it does not
    // know survive edits to other parts of the scenario.
    if (system == text(referenceMeta, u"schoolSystem"_s) &&
        level == text(referenceMeta, u"schoolLevel"_s))
        return;
    const SchoolCatalog &catalog = SchoolCatalog::shared().get();
    // Both empty means the school was cleared, which is allowed.
    if (system.isEmpty() && level.isEmpty())
        return;
    const bool knownSystem =
        std::any_of(catalog.systems.begin(), catalog.systems.end(),
                    [&](const SchoolCatalog::Option &option) { return option.value == system; });
    // A system alone is enough, but a level needs its system: a level whose system is empty or
    // unknown stays invalid.
    bool valid = knownSystem && level.isEmpty();
    if (knownSystem && !level.isEmpty()) {
        // Only this system's levels are searched, so a level that exists under another system is
        // refused.
        const QList<SchoolCatalog::Option> levels = catalog.levelsOf(system);
        valid = std::any_of(levels.begin(), levels.end(), [&](const SchoolCatalog::Option &option) {
            return option.value == level;
        });
    }
    if (!valid)
        refuse(u"Le système scolaire et le niveau doivent correspondre aux identifiants du "
               "catalogue."_s);
}

// A value an activity of the reference holds and the proposal leaves as it was, set aside while
// the proposal is read strictly.
struct Inherited
{
    QString key;
    std::optional<JSONValue> value; // nothing: the key was absent
};

// The activity fields only the strict reading judges, each with a value that passes it.
QList<std::pair<QString, JSONValue>> strictlyJudgedFields()
{
    // Read at each call rather than cached, so the passing values come from the lists in force
    // now. `first` takes the front of each list, which must therefore not be empty.
    const Pedagogy::Lists &lists = Pedagogy::current();
    const auto first = [](const QList<Choice> &list) { return JSONValue(list.front().id); };
    return {
        {u"type"_s, first(lists.type)},
        {u"groupMode"_s, first(lists.groupMode)},
        {u"teachingMode"_s, first(lists.teachingMode)},
        {u"syncMode"_s, first(lists.syncMode)},
        {u"locationMode"_s, first(lists.locationMode)},
        {u"evaluationMode"_s, first(lists.evaluationMode)},
        {u"description"_s, u""_s},
        {u"instructions"_s, u""_s},
        {u"tools"_s, JSONArray()},
        {u"aias"_s, JSONObject{{u"version"_s, u"2.1"_s}, {u"status"_s, u"undecided"_s}}},
    };
}

// Calls `edit` with the fields of every activity object, in order; the lists are rebuilt once,
// and only where `edit` returned true.
template <typename Edit> void editActivities(Scenario &scenario, Edit &&edit)
{
    const JSONValue *sessions = scenario.fields.find(u"sessions"_s);
    if (!sessions || !sessions->isArray())
        return;
    // Works on a copy, so the scenario's own list stays intact until the final insert, and stays
    // as it is if nothing changed.
    JSONArray moments = *sessions->array();
    bool anyMoment = false;
    for (qsizetype m = 0; m < moments.size(); ++m) {
        const JSONObject *moment = moments.at(m).object();
        const JSONValue *list = moment ? moment->find(u"activities"_s) : nullptr;
        if (!list || !list->isArray())
            continue;
        JSONArray activities = *list->array();
        bool anyActivity = false;
        for (qsizetype a = 0; a < activities.size(); ++a) {
            // Elements that are not objects are skipped without calling `edit`. Both passes over a
            // scenario skip them alike, which keeps the positions used by `restoreInherited` in
            // step.
            const JSONObject *record = activities.at(a).object();
            if (!record)
                continue;
            JSONObject fields = *record;
            // `edit` works on a copy of the fields; when it returns false, whatever it changed is
            // discarded.
            if (edit(fields)) {
                activities.mutableAt(a) = std::move(fields);
                anyActivity = true;
            }
        }
        if (anyActivity) {
            // `moment` points into `moments`, so it is copied before its slot is overwritten.
            JSONObject edited = *moment;
            edited.insert(u"activities"_s, std::move(activities));
            moments.mutableAt(m) = std::move(edited);
            anyMoment = true;
        }
    }
    if (anyMoment)
        scenario.fields.insert(u"sessions"_s, std::move(moments));
}

// An imported scenario may lack AIAS levels or pedagogical values: what an activity already
// lacked is not the proposal's fault, so a field it leaves as the reference has it is given a
// passing value for the strict reading and gets its own back afterwards. A value the proposal
// writes itself is judged as ever.
Scenario withInheritedFieldsPassing(const Scenario &candidate, const Scenario &reference,
                                    QList<QList<Inherited>> &inherited)
{
    const RecordIndex stored = activityIndex(reference);
    Scenario passing = candidate;
    // With no stored activity nothing can be inherited; `inherited` stays empty and
    // `restoreInherited` then changes nothing.
    if (stored.isEmpty())
        return passing;
    const QList<std::pair<QString, JSONValue>> judged = strictlyJudgedFields();
    editActivities(passing, [&](JSONObject &fields) {
        // An entry is added before any return, even for a new activity, because `restoreInherited`
        // matches entries to activities by position alone. Adding it only when something is kept
        // would shift later values onto the wrong activities.
        QList<Inherited> &kept = inherited.emplace_back();
        const auto found = stored.constFind(QStringView(text(fields, u"id"_s)));
        if (found == stored.constEnd())
            return false;
        for (const auto &[key, pass] : judged) {
            const JSONValue *own = fields.find(key);
            const JSONValue *before = (*found)->find(key);
            // The field must be absent on both sides, or present on both with equal values. If
            // groupMode is missing in both, it gets a passing value and is removed afterwards; if
            // the proposal adds or deletes it, it is judged as it stands.
            if (bool(own) != bool(before) || (own && *own != *before))
                continue;
            // The original value is copied before the insert below replaces what `own` points to.
            kept.append({key, own ? std::optional(*own) : std::nullopt});
            fields.insert(key, pass);
        }
        return !kept.isEmpty();
    });
    return passing;
}

// The strict reading keeps every activity object in its place, so the lists line up.
void restoreInherited(Scenario &decoded, const QList<QList<Inherited>> &inherited)
{
    qsizetype next = 0;
    editActivities(decoded, [&](JSONObject &fields) {
        // Covers the case where no entries were recorded at all.
        if (next >= inherited.size())
            return false;
        // The position advances for each activity object, including those with an empty entry, to
        // stay aligned with the recording pass.
        const QList<Inherited> &kept = inherited.at(next++);
        for (const Inherited &field : kept) {
            if (field.value)
                fields.insert(field.key, *field.value);
            else
                fields.remove(field.key);
        }
        return !kept.isEmpty();
    });
}

} // namespace

// Builds a full scenario from a partial one: root members the model omits keep the reference's
// value. Nothing is refused here; the result is meant to go through `validated`.
Scenario completed(const JSONObject &value, const Scenario &reference)
{
    Scenario result = reference;
    for (const auto &[key, member] : value) {
        // The model's marker keys are ignored, so the reference's own markers stay in the result
        // until `validated` removes them.
        if (!isMarkerKey(key))
            result.fields.insert(key, member);
    }

    if (const JSONValue *meta = value.find(u"meta"_s); meta && meta->isObject()) {
        // Replaces the raw "meta" the loop above inserted, so meta fields the model did not send
        // are recovered from the reference. A "meta" that is not an object stays raw.
        JSONObject merged = reference.meta();
        overlay(merged, *meta->object());
        const JSONValue *sliders = meta->object()->find(u"sliders"_s);
        if (sliders && sliders->isArray()) {
            RecordIndex stored;
            indexRecords(reference.meta().find(u"sliders"_s), stored);
            const auto &bloom = BloomCategory::shared();
            // If the catalogue failed to load, the empty list matches no verb and outcomes keep
            // the model's wording.
            const QList<BloomCategory> categories =
                bloom.hasValue() ? *bloom.value() : QList<BloomCategory>();
            JSONArray outcomes;
            outcomes.reserve(sliders->array()->size());
            for (const JSONValue &element : *sliders->array()) {
                const JSONObject *outcome = element.object();
                outcomes.append(outcome ? JSONValue(completedOutcome(*outcome, stored, categories))
                                        : element);
            }
            // Inserted after the overlay so that the completed outcomes replace the raw ones.
            // Stored outcomes missing from the model's list are dropped.
            merged.insert(u"sliders"_s, std::move(outcomes));
        }
        result.fields.insert(u"meta"_s, std::move(merged));
    }

    // The reference is passed, not `result`, whose "sessions" is by now the model's raw list and
    // would supply no stored fields.
    if (const JSONValue *sessions = value.find(u"sessions"_s); sessions && sessions->isArray())
        result.fields.insert(u"sessions"_s, completedSessions(*sessions->array(), reference));
    return result;
}

// Throws at the first problem and otherwise returns the decoded scenario. The reference must be
// the one the candidate was completed from, since what is tolerated as inherited is measured
// against it.
Scenario validated(const Scenario &candidate, const Scenario &reference)
{
    // The tree is what its pretty JSON text would read back as, so only the size needs the text.
    if (JSONValue(candidate.fields).jsonSize({}, Scenario::maxDocumentBytes) >
        Scenario::maxDocumentBytes)
        refuse(u"Le document dépasse 20 Mo."_s);
    QList<QList<Inherited>> inherited;
    Scenario decoded = Scenario::decode(
        JSONValue(withInheritedFieldsPassing(candidate, reference, inherited).fields), true);
    // Must come before the checks and the return: until then the activities hold passing values,
    // such as an empty tools list, in place of their own.
    restoreInherited(decoded, inherited);
    // Looping over the keys rather than the fields themselves allows removal on the way.
    for (const QString &key : decoded.fields.keys()) {
        if (isMarkerKey(key))
            decoded.fields.remove(key);
    }
    checkCompetencies(decoded, reference);
    checkOutcomes(decoded, reference);
    checkSchool(decoded, reference);
    return decoded;
}

// Accepts the short forms a model may write, a string or a number, and adds the version to an
// object lacking one. Other values stay untouched, so an object that already has a version is not
// altered by a second call.
void expandAIAS(Activity &activity)
{
    const JSONValue *aias = activity.fields.find(u"aias"_s);
    if (!aias)
        return;
    if (const QString *selection = aias->string()) {
        static const QStringList accepted{
            u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"not_applicable"_s, u"undecided"_s};
        // A string outside the list stays as it is instead of being turned into a default choice.
        if (accepted.contains(*selection))
            activity.setAiasSelection(*selection);
    } else if (const std::optional<double> level = aias->number()) {
        // Only exact whole levels convert: 3.0 gives "3", while 2.5 or 7 match no step and stay
        // numbers.
        for (int n = 1; n <= 5; ++n) {
            if (*level == n)
                activity.setAiasSelection(QString::number(n));
        }
    } else if (const JSONObject *object = aias->object();
               object && !object->contains(u"version"_s)) {
        // `object` points into the activity's fields, so the copy is made before the insert
        // replaces it.
        JSONObject versioned = *object;
        versioned.insert(u"version"_s, u"2.1"_s);
        activity.fields.insert(u"aias"_s, std::move(versioned));
    }
}

// `validated` does not call this: it tolerates incomplete activities inherited from the reference,
// so this stricter rule has to be applied separately to new ones.
void requireComplete(const Activity &activity)
{
    // Only the literal value "undefined" counts; an absent key does not.
    const auto isUndefined = [&](const QString &key) {
        const JSONValue *value = activity.fields.find(key);
        return value && value->isString() && *value->string() == u"undefined"_s;
    };
    // Text made only of spaces counts as empty, since description and instructions are trimmed
    // first.
    if (isUndefined(u"type"_s) || isUndefined(u"teachingMode"_s) ||
        activity.aiasSelection() == u"undecided"_s ||
        activity[u"description"_s].trimmed().isEmpty() ||
        activity[u"instructions"_s].trimmed().isEmpty())
        refuse(u"Définissez le type, l’enseignement, AIAS, la description et les consignes des "
               "nouvelles activités."_s);
}

} // namespace lumetra::AssistantTools
