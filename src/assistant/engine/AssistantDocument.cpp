/*
 * Converts an attached document to and from the JSON object stored with the conversation; reading
 * checks the presence and type of each key before copying anything.
 */
#include "assistant/engine/AssistantDocument.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

using namespace Qt::StringLiterals;

namespace lumetra {

JSONValue AssistantDocument::toJSON() const
{
    JSONObject object;
    object.insert(u"name"_s, name);
    object.insert(u"text"_s, text);
    object.insert(u"truncated"_s, truncated);
    return object;
}

AssistantDocument AssistantDocument::fromJSON(const JSONValue &value)
{
    const JSONObject *object = value.object();
    // A value that is not an object leaves all three pointers null, so the single test below
    // covers that case too.
    const JSONValue *name = object ? object->find(u"name"_s) : nullptr;
    const JSONValue *text = object ? object->find(u"text"_s) : nullptr;
    const JSONValue *truncated = object ? object->find(u"truncated"_s) : nullptr;
    if (!name || !name->isString() || !text || !text->isString() || !truncated ||
        !truncated->isBool())
        throw ScenarioError::invalid(L10n::tr(u"Document joint invalide dans l’historique."_s));
    // Creates a new id, so a document written and read back does not compare equal to the
    // original.
    AssistantDocument document;
    document.name = *name->string();
    document.text = *text->string();
    document.truncated = *truncated->boolean();
    return document;
}

} // namespace lumetra
