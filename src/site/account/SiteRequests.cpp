/*
 * Builds the JSON bodies that SiteSyncAPI posts, and reads save and presence bodies back. Optional
 * fields that are absent leave their key out, with the folder of an organization request as the
 * one exception. Rules that span several fields, such as an id needing a revision, are checked in
 * SiteSyncAPI and not here.
 */
#include "site/account/SiteRequests.h"

#include "model/SyncDocumentIdentity.h"
#include "site/account/SiteJSON.h"

using namespace Qt::StringLiterals;

namespace lumetra {

using namespace SiteJSON;

JSONValue SiteSaveRequest::toJSON() const
{
    JSONObject o{{u"client_uuid"_s, SyncDocumentIdentity::uuidText(client_uuid)},
                 {u"title"_s, title},
                 {u"document"_s, document.fields}};
    insertIfPresent(o, u"design_id"_s, design_id);
    insertIfPresent(o, u"expected_revision"_s, expected_revision);
    return o;
}

SiteSaveRequest SiteSaveRequest::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    const std::optional<QUuid> uuid =
        SyncDocumentIdentity::parseCanonicalUuid(text(o, u"client_uuid"_s));
    if (!uuid)
        unreadable();
    const JSONValue &document = required(o, u"document"_s);
    // Only an object is asked for, and its fields are taken over as they are, without the
    // Scenario::decode that SiteDesign::fromJSON uses.
    if (!document.isObject())
        unreadable();
    return SiteSaveRequest{*uuid, optionalInteger(o, u"design_id"_s),
                           optionalInteger(o, u"expected_revision"_s), text(o, u"title"_s),
                           Scenario(*document.object())};
}

JSONValue SitePresenceRequest::toJSON() const
{
    JSONObject o{{u"design_id"_s, design_id}, {u"client_id"_s, client_id}};
    insertIfPresent(o, u"focus"_s, focus);
    insertIfPresent(o, u"leave"_s, leave);
    return o;
}

SitePresenceRequest SitePresenceRequest::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    return SitePresenceRequest{integer(o, u"design_id"_s), text(o, u"client_id"_s),
                               optionalText(o, u"focus"_s), optionalFlag(o, u"leave"_s)};
}

JSONValue SiteOrganizationRequest::toJSON() const
{
    JSONObject o{{u"action"_s, action}};
    insertIfPresent(o, u"id"_s, id);
    insertIfPresent(o, u"name"_s, name);
    insertIfPresent(o, u"color"_s, color);
    insertIfPresent(o, u"autoNumber"_s, autoNumber);
    insertIfPresent(o, u"designId"_s, designId);
    // An empty list is still written, as []; only an absent one leaves the key out.
    if (designIds) {
        JSONArray ids;
        for (qint64 each : *designIds)
            ids.append(each);
        o.insert(u"designIds"_s, ids);
    }
    // With includeFolderId true, folderId 7 writes 7 and no folderId writes null; with it false,
    // even a folderId of 7 is left out.
    if (includeFolderId)
        o.insert(u"folderId"_s, folderId ? JSONValue(*folderId) : JSONValue(nullptr));
    insertIfPresent(o, u"favorite"_s, favorite);
    insertIfPresent(o, u"tags"_s, tags);
    insertIfPresent(o, u"tag"_s, tag);
    return o;
}

} // namespace lumetra
