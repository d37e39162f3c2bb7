/*
 * Moves a scenario between its file form and an editor window. On the way in, the marker keys are
 * taken out of the root fields and turned into members; on the way out, data() puts the identity
 * and upload markers into a copy, so the scenario in memory stays free of them. The start marker
 * is read but not written back.
 */
#include "model/ScenarioDocument.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/ScenarioFolder.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

const QString kIdentityKey = u"_lumetraMac"_s;
const QString kStartKey = u"_lumetraStart"_s;
const QString kUploadKey = u"_lumetraUpload"_s;

} // namespace

ScenarioDocument::ScenarioDocument(Scenario s, bool entered, bool startWithAssistant)
    : scenario(std::move(s))
    , enteredEditor(entered)
    , startWithAI(startWithAssistant)
{
    scenario.fields.remove(kIdentityKey);
    scenario.fields.remove(kStartKey);
    scenario.fields.remove(kUploadKey);
}

ScenarioDocument ScenarioDocument::fromImported(Scenario imported)
{
    ScenarioDocument document;
    document.scenario = std::move(imported);
    document.syncIdentity = extractIdentity(document.scenario);
    document.enteredEditor = true;
    document.startWithAI = ScenarioFolder::extractAssistantStart(document.scenario);
    const bool upload = ScenarioFolder::extractPendingUpload(document.scenario);
    // A file carrying both markers keeps its identity and loses the upload flag, so the identity
    // must be extracted first. saveData() applies the same rule again, since the public fields can
    // change after the import.
    document.pendingUpload = upload && !document.syncIdentity;
    return document;
}

std::optional<SyncDocumentIdentity> ScenarioDocument::extractIdentity(Scenario &scenario)
{
    // take() removes the marker before it is checked, so a malformed one does not stay behind in
    // the fields.
    const auto marker = scenario.fields.take(kIdentityKey);
    if (!marker || !marker->isObject() || marker->object()->isEmpty())
        return std::nullopt;
    const JSONObject &object = *marker->object();
    const auto id = SyncDocumentIdentity::parseCanonicalUuid(object.value(u"id"_s).toString());
    if (!id)
        return std::nullopt;
    // A missing "accountKey" voids the whole marker, even when the id is well formed.
    const JSONValue *account = object.find(u"accountKey"_s);
    if (!account)
        return std::nullopt;
    return SyncDocumentIdentity{*id, account->toString()};
}

QByteArray ScenarioDocument::saveData(bool targetIsJSON) const
{
    if (!targetIsJSON)
        throw ScenarioError::invalid(L10n::tr(
            u"Enregistrez le scénario importé au format JSON avec Fichier → Enregistrer sous."_s));
    return data(scenario, syncIdentity, pendingUpload && !syncIdentity);
}

QByteArray ScenarioDocument::data(const Scenario &scenario,
                                  const std::optional<SyncDocumentIdentity> &identity,
                                  bool pendingUpload)
{
    JSONObject root = scenario.fields;
    if (pendingUpload)
        root.insert(kUploadKey, true);
    if (identity)
        root.insert(kIdentityKey, identity->toJSON());
    QByteArray bytes = JSONValue(root).toJson();
    bytes.append('\n');
    return bytes;
}

} // namespace lumetra
