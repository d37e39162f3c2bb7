/*
 * Edits the list of learning outcomes kept under meta "sliders" and prepares one outcome for the
 * editor sheet. Each edit reads the list afresh from the scenario it is given, changes its own
 * copy and writes the whole list back through written(). OutcomeDraft::from() turns a stored
 * outcome into editable state, finished() turns that state back into an object, and
 * OutcomeList::save() decides where the object goes.
 */
#include "panels/OutcomeList.h"

#include "model/ScenarioEdits.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

const QString slidersKey = u"sliders"_s;

QString stringOf(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value && value->string() ? *value->string() : QString();
}

Scenario written(const Scenario &scenario, const JSONArray &outcomes)
{
    return ScenarioEdits::setMeta(scenario, slidersKey, outcomes);
}

const BloomCategory *byId(const QList<BloomCategory> &categories, const QString &id)
{
    for (const BloomCategory &category : categories) {
        if (category.id == id)
            return &category;
    }
    return nullptr;
}

} // namespace

namespace OutcomeList {

JSONArray outcomes(const Scenario &scenario)
{
    const JSONObject meta = scenario.meta();
    const JSONValue *value = meta.find(slidersKey);
    return value ? value->toArray() : JSONArray();
}

QString text(const JSONArray &outcomes, qsizetype position)
{
    if (position < 0 || position >= outcomes.size())
        return {};
    return stringOf(outcomes.at(position).toObject(), u"text"_s);
}

QString badge(const JSONArray &outcomes, qsizetype position)
{
    const QString verb = position >= 0 && position < outcomes.size()
                             ? stringOf(outcomes.at(position).toObject(), u"verb"_s)
                             : QString();
    return verb.isEmpty() ? u"Bloom"_s : verb;
}

Scenario setText(const Scenario &scenario, qsizetype position, const QString &text)
{
    JSONArray list = outcomes(scenario);
    // A position that no longer exists leaves the scenario as it was, so a late edit cannot create
    // an element.
    if (position < 0 || position >= list.size())
        return scenario;
    // The element is copied, changed in one key and put back, which keeps its "id", "category" and
    // the other keys.
    JSONObject outcome = list.at(position).toObject();
    outcome.insert(u"text"_s, text);
    list.mutableAt(position) = outcome;
    return written(scenario, list);
}

Scenario remove(const Scenario &scenario, qsizetype position)
{
    JSONArray list = outcomes(scenario);
    if (position < 0 || position >= list.size())
        return scenario;
    list.removeAt(position);
    return written(scenario, list);
}

Scenario save(const Scenario &scenario, std::optional<qsizetype> position,
              const std::optional<JSONObject> &original, const JSONObject &finished)
{
    JSONArray list = outcomes(scenario);
    std::optional<qsizetype> target;
    // An original with a string "id" is looked up by that id alone. Position is used only for an
    // original without one, since after a move it could point at a different outcome.
    const JSONValue *id = original ? original->find(u"id"_s) : nullptr;
    if (id && id->string()) {
        // The outcome may have moved while the sheet was open (undo, synchronisation).
        for (qsizetype i = 0; i < list.size() && !target; ++i) {
            const JSONObject *element = list.at(i).object();
            if (element && stringOf(*element, u"id"_s) == *id->string() &&
                element->find(u"id"_s)->string())
                target = i;
        }
    } else if (original && position && *position >= 0 && *position < list.size()) {
        target = position;
    }
    // If the original had id "A" and "A" has since been removed, no target is found and the
    // finished outcome is appended rather than written over a neighbour.
    if (target)
        list.mutableAt(*target) = finished;
    else
        list.append(finished);
    return written(scenario, list);
}

} // namespace OutcomeList

OutcomeDraft OutcomeDraft::from(const std::optional<JSONObject> &original,
                                const QList<BloomCategory> *categories)
{
    OutcomeDraft draft;
    QString requested = defaultCategory;
    if (original && !original->isEmpty()) {
        if (const JSONValue *category = original->find(u"category"_s))
            requested = category->toString();
    }
    // Without a catalogue, or when nothing matches the stored category, the draft falls back to
    // defaultCategory, so it starts with a category id in either case.
    const BloomCategory *match =
        categories ? BloomCategory::matching(*categories, requested) : nullptr;
    draft.category = match ? match->id : defaultCategory;
    if (original) {
        draft.verb = stringOf(*original, u"verb"_s);
        draft.text = stringOf(*original, u"text"_s);
    }
    return draft;
}

bool OutcomeDraft::canSave() const { return !verb.isEmpty() && !text.trimmed().isEmpty(); }

JSONObject OutcomeDraft::finished(const std::optional<JSONObject> &original,
                                  const QList<BloomCategory> &categories) const
{
    JSONObject outcome =
        original
            ? *original
            : JSONObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()}};
    const BloomCategory *found = byId(categories, category);
    // What is stored is localizedId(), not the draft's own id; from() goes back to an id through
    // BloomCategory::matching(). A category missing from the catalogue keeps its draft id and gets
    // an empty label.
    outcome.insert(u"category"_s, found ? found->localizedId() : category);
    outcome.insert(u"categoryLabel"_s, found ? found->localizedLabel() : QString());
    outcome.insert(u"verb"_s, verb);
    outcome.insert(u"text"_s, text);
    return outcome;
}

} // namespace lumetra
