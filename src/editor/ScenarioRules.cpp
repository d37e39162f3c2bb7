/*
 * Adapts the scenario merge to the editor and settles conflicts by comparing two merges of the
 * same versions. keepingSide() wraps the scenarios' fields as JSON values and keeping() walks them
 * together: equal values stay, objects are entered key by key, lists with ids element by element,
 * and other differences take the side's value. An empty result means the value is absent, and the
 * level above then leaves it out.
 */
#include "editor/ScenarioRules.h"

#include "model/Merger.h"
#include "model/ScenarioMerge.h"

namespace lumetra {

namespace {

// The pointer leads into the list, so it is valid only while that list lives unchanged. The first
// match wins.
const JSONValue *elementWithID(const JSONArray &list, const QString &id)
{
    for (const JSONValue &element : list) {
        if (Merger::idOf(element) == id)
            return &element;
    }
    return nullptr;
}

// Walks `merged` and `other` together; `side` may be absent at a path (then it deleted there).
std::optional<JSONValue> keeping(const JSONValue &merged, const JSONValue &other,
                                 const JSONValue *side)
{
    if (merged == other)
        return merged;
    if (merged.isObject() && other.isObject()) {
        const JSONObject *sideObject = side ? side->object() : nullptr;
        const JSONObject &m = *merged.object();
        const JSONObject &o = *other.object();
        JSONObject out = m;
        // The union lets a key found in just one of the merges be decided too.
        QStringList keys = m.keys() + o.keys();
        keys.removeDuplicates();
        for (const QString &key : keys) {
            const JSONValue *sideValue = sideObject ? sideObject->find(key) : nullptr;
            const JSONValue *mv = m.find(key);
            const JSONValue *ov = o.find(key);
            std::optional<JSONValue> kept;
            // With merged {a:1, b:2}, other {a:1, c:3} and side {a:1, c:3}, a agrees, b is removed
            // because the side lacks it, and c comes from the side: {a:1, c:3}.
            if (mv && ov)
                kept = keeping(*mv, *ov, sideValue);
            else if (sideValue)
                kept = *sideValue;
            if (kept)
                out.insert(key, std::move(*kept));
            else
                out.remove(key);
        }
        return JSONValue(std::move(out));
    }
    // Lists whose elements are not identified skip this branch and are taken whole from the side.
    if (merged.isArray() && other.isArray() && Merger::identified(*merged.array()) &&
        Merger::identified(*other.array())) {
        // Moments and activities: each one matched by id, in the merge's order.
        const JSONArray *sideArray = side ? side->array() : nullptr;
        JSONArray out;
        for (const JSONValue &element : *merged.array()) {
            const QString id = Merger::idOf(element);
            const JSONValue *match = elementWithID(*other.array(), id);
            const JSONValue *sideElement = sideArray ? elementWithID(*sideArray, id) : nullptr;
            if (!match) {
                // The side decides whether the element stays, but the content kept is the merge's.
                if (sideElement)
                    out.append(element);
                continue;
            }
            if (std::optional<JSONValue> kept = keeping(element, *match, sideElement))
                out.append(std::move(*kept));
        }
        for (const JSONValue &element : *other.array()) {
            const QString id = Merger::idOf(element);
            if (elementWithID(*merged.array(), id))
                continue;
            // Elements missing from the merge are added after its own, so their position in the
            // other lists is not kept.
            if (const JSONValue *sideElement = sideArray ? elementWithID(*sideArray, id) : nullptr)
                out.append(*sideElement);
        }
        return JSONValue(std::move(out));
    }
    // If the merges hold "ab" and "ba" and the side "a", the result is "a".
    if (side)
        return *side;
    return std::nullopt;
}

} // namespace

Scenario ScenarioRules::undoMerge(const Scenario &base, const Scenario &local,
                                  const Scenario &remote)
{
    return ScenarioMerge::merge(base, local, remote, false);
}

bool ScenarioRules::sameContent(const Scenario &a, const Scenario &b)
{
    return ScenarioMerge::withoutViewState(a) == ScenarioMerge::withoutViewState(b);
}

} // namespace lumetra

namespace lumetra {

Scenario ScenarioRules::keepingSide(const Scenario &merged, const Scenario &otherWay,
                                    const Scenario &side)
{
    const JSONValue sideRoot(side.fields);
    std::optional<JSONValue> kept =
        keeping(JSONValue(merged.fields), JSONValue(otherWay.fields), &sideRoot);
    // A scenario is built from an object, so any other outcome falls back to the merge unchanged.
    return kept && kept->object() ? Scenario(*kept->object()) : merged;
}

} // namespace lumetra
