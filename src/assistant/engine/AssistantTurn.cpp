/*
 * Converts conversation entries to and from JSON. Writing and reading share the role names through
 * roleName() and roleFromName(), so the two must change together. Reading is strict: a malformed
 * entry throws and no partial turn is returned.
 */
#include "assistant/engine/AssistantTurn.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

[[noreturn]] void invalidTurn()
{
    throw ScenarioError::invalid(L10n::tr(u"Message invalide dans l’historique."_s));
}

} // namespace

QString AssistantTurn::roleName(Role role)
{
    return role == Role::assistant ? u"assistant"_s : u"user"_s;
}

AssistantTurn::Role AssistantTurn::roleFromName(const QString &name)
{
    // The match is exact: "User" or an empty text is refused instead of falling back to a default
    // role.
    if (name == u"user"_s)
        return Role::user;
    if (name == u"assistant"_s)
        return Role::assistant;
    invalidTurn();
}

JSONValue AssistantTurn::toJSON() const
{
    JSONObject object;
    object.insert(u"role"_s, roleName(role));
    object.insert(u"content"_s, content);
    // An absent list writes no key, while an empty one writes [], which lets fromJSON() restore
    // the difference.
    if (documents) {
        JSONArray list;
        list.reserve(documents->size());
        for (const AssistantDocument &document : *documents)
            list.append(document.toJSON());
        object.insert(u"documents"_s, std::move(list));
    }
    return object;
}

AssistantTurn AssistantTurn::fromJSON(const JSONValue &value)
{
    const JSONObject *object = value.object();
    const JSONValue *role = object ? object->find(u"role"_s) : nullptr;
    const JSONValue *content = object ? object->find(u"content"_s) : nullptr;
    // A value that is not an object leaves both pointers null and is refused here too.
    if (!role || !role->isString() || !content || !content->isString())
        invalidTurn();
    AssistantTurn turn;
    turn.role = roleFromName(*role->string());
    turn.content = *content->string();
    // A missing key leaves the list absent, but an explicit null is not an array and is refused.
    if (const JSONValue *documents = object->find(u"documents"_s)) {
        if (!documents->isArray())
            invalidTurn();
        QList<AssistantDocument> list;
        list.reserve(documents->array()->size());
        for (const JSONValue &document : *documents->array())
            list.append(AssistantDocument::fromJSON(document));
        turn.documents = std::move(list);
    }
    return turn;
}

} // namespace lumetra
