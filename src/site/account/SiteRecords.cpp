/*
 * Converts the REST API's records between JSON and plain structs. Each fromJSON takes the value as
 * an object and pulls out its fields with the SiteJSON readers, and records that contain others
 * call the fromJSON of those. Only form is judged here: whether ids, revisions and the success
 * flag make sense for a given call is decided in SiteSyncAPI. Writing goes the other way, with
 * insertIfPresent for the optional fields.
 */
#include "site/account/SiteRecords.h"

#include "site/account/SiteJSON.h"

using namespace Qt::StringLiterals;

namespace lumetra {

using namespace SiteJSON;

SiteUser SiteUser::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    return SiteUser{integer(o, u"id"_s), text(o, u"username"_s), text(o, u"email"_s)};
}

JSONValue SiteUser::toJSON() const
{
    return JSONObject{{u"id"_s, id}, {u"username"_s, username}, {u"email"_s, email}};
}

SiteDesignSummary SiteDesignSummary::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    // The values are matched to the fields by position, so this order must follow the struct's
    // declaration. Neighbours such as createdAt, role and owner share a type, and swapping them
    // would still compile.
    return SiteDesignSummary{integer(o, u"id"_s),
                             text(o, u"title"_s),
                             integer(o, u"revision"_s),
                             text(o, u"updatedAt"_s),
                             optionalText(o, u"createdAt"_s),
                             optionalText(o, u"role"_s),
                             optionalText(o, u"owner"_s),
                             optionalFlag(o, u"shared"_s),
                             optionalInteger(o, u"folderId"_s),
                             optionalFlag(o, u"isFavorite"_s),
                             optionalTexts(o, u"tags"_s)};
}

JSONValue SiteDesignSummary::toJSON() const
{
    JSONObject o{
        {u"id"_s, id}, {u"title"_s, title}, {u"revision"_s, revision}, {u"updatedAt"_s, updatedAt}};
    insertIfPresent(o, u"createdAt"_s, createdAt);
    insertIfPresent(o, u"role"_s, role);
    insertIfPresent(o, u"owner"_s, owner);
    insertIfPresent(o, u"shared"_s, shared);
    insertIfPresent(o, u"folderId"_s, folderId);
    insertIfPresent(o, u"isFavorite"_s, isFavorite);
    insertIfPresent(o, u"tags"_s, tags);
    return o;
}

SiteDesign SiteDesign::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    // An empty Scenario holds the document's place until it is decoded below, since decoding has
    // its own error to translate.
    SiteDesign design{integer(o, u"id"_s),     text(o, u"title"_s), integer(o, u"revision"_s),
                      text(o, u"updatedAt"_s), Scenario(),          optionalText(o, u"role"_s)};
    const JSONValue &document = required(o, u"document"_s);
    try {
        // Scenario reports a refused document as a UserError; it is turned into the same error as
        // any other unreadable field, so callers handle a single kind.
        design.document = Scenario::decode(document);
    } catch (const UserError &) {
        unreadable();
    }
    return design;
}

JSONValue SiteDesign::toJSON() const
{
    JSONObject o{{u"id"_s, id},
                 {u"title"_s, title},
                 {u"revision"_s, revision},
                 {u"updatedAt"_s, updatedAt},
                 {u"document"_s, document.fields}};
    insertIfPresent(o, u"role"_s, role);
    return o;
}

SiteRemoteFolder SiteRemoteFolder::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    return SiteRemoteFolder{integer(o, u"id"_s), text(o, u"name"_s), text(o, u"color"_s)};
}

JSONValue SiteRemoteFolder::toJSON() const
{
    return JSONObject{{u"id"_s, id}, {u"name"_s, name}, {u"color"_s, color}};
}

SiteRemoteOrganization SiteRemoteOrganization::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    // Since every field is optional, an empty object reads as a valid record with nothing set.
    return SiteRemoteOrganization{optionalInteger(o, u"designId"_s),
                                  optionalInteger(o, u"folderId"_s),
                                  optionalFlag(o, u"isFavorite"_s), optionalTexts(o, u"tags"_s)};
}

JSONValue SiteRemoteOrganization::toJSON() const
{
    JSONObject o;
    insertIfPresent(o, u"designId"_s, designId);
    insertIfPresent(o, u"folderId"_s, folderId);
    insertIfPresent(o, u"isFavorite"_s, isFavorite);
    insertIfPresent(o, u"tags"_s, tags);
    return o;
}

SiteOrganizationResponse SiteOrganizationResponse::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    // The success flag is only read here, and false is still a valid record;
    // SiteSyncAPI::organize() is what refuses it. The folder and organization start absent and are
    // filled below when the reply has them, and one that is there but malformed fails the whole
    // reply.
    SiteOrganizationResponse response{flag(o, u"success"_s), std::nullopt,
                                      optionalInteger(o, u"id"_s), std::nullopt};
    if (const JSONValue *folder = optional(o, u"folder"_s))
        response.folder = SiteRemoteFolder::fromJSON(*folder);
    if (const JSONValue *organization = optional(o, u"organization"_s))
        response.organization = SiteRemoteOrganization::fromJSON(*organization);
    return response;
}

// Every value but editor is written as "viewer", so a new role needs its own branch here as well
// as an entry in allShareRoles().
QString shareRoleText(SiteShareRole role)
{
    return role == SiteShareRole::editor ? u"editor"_s : u"viewer"_s;
}

SiteShareRole shareRoleFromJSON(const JSONValue &value)
{
    const QString text = textOf(value);
    // Searching through shareRoleText() keeps reading and writing in step. The comparison is
    // exact, so "Editor" is not accepted.
    for (SiteShareRole role : allShareRoles()) {
        if (shareRoleText(role) == text)
            return role;
    }
    unreadable();
}

const QList<SiteShareRole> &allShareRoles()
{
    // shareRoleFromJSON() tries only these, so a role left out here could be written but not read
    // back.
    static const QList<SiteShareRole> roles{SiteShareRole::editor, SiteShareRole::viewer};
    return roles;
}

SiteMember SiteMember::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    // The role stays plain text because "owner", which SiteSyncAPI::checked() looks for, has no
    // SiteShareRole value.
    return SiteMember{integer(o, u"id"_s), text(o, u"username"_s), text(o, u"role"_s),
                      optionalText(o, u"email"_s)};
}

JSONValue SiteMember::toJSON() const
{
    JSONObject o{{u"id"_s, id}, {u"username"_s, username}, {u"role"_s, role}};
    insertIfPresent(o, u"email"_s, email);
    return o;
}

namespace {

// Works for any record with a const toJSON(). An empty list becomes an empty array and not a
// missing key, which matters because the readers below require "members" and "participants".
template <typename T> JSONValue arrayOf(const QList<T> &items)
{
    JSONArray array;
    array.reserve(items.size());
    for (const T &item : items)
        array.append(item.toJSON());
    return array;
}

} // namespace

SiteSharing SiteSharing::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    // The designId is taken as it comes; SiteSyncAPI::checked() compares it with the design that
    // was asked about.
    return SiteSharing{integer(o, u"designId"_s), flag(o, u"canManage"_s),
                       listOf(required(o, u"members"_s), &SiteMember::fromJSON)};
}

JSONValue SiteSharing::toJSON() const
{
    return JSONObject{
        {u"designId"_s, designId}, {u"canManage"_s, canManage}, {u"members"_s, arrayOf(members)}};
}

SiteParticipant SiteParticipant::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    // username and clientId are both texts, so only their position here keeps them apart.
    return SiteParticipant{integer(o, u"userId"_s), text(o, u"username"_s), text(o, u"clientId"_s),
                           optionalText(o, u"focus"_s)};
}

JSONValue SiteParticipant::toJSON() const
{
    JSONObject o{{u"userId"_s, userId}, {u"username"_s, username}, {u"clientId"_s, clientId}};
    insertIfPresent(o, u"focus"_s, focus);
    return o;
}

SitePresence SitePresence::fromJSON(const JSONValue &value)
{
    const JSONObject &o = objectOf(value);
    // The number of participants is not limited here; SiteSyncAPI::presence() applies the cap.
    return SitePresence{integer(o, u"revision"_s), flag(o, u"shared"_s),
                        listOf(required(o, u"participants"_s), &SiteParticipant::fromJSON)};
}

JSONValue SitePresence::toJSON() const
{
    return JSONObject{{u"revision"_s, revision},
                      {u"shared"_s, shared},
                      {u"participants"_s, arrayOf(participants)}};
}

} // namespace lumetra
