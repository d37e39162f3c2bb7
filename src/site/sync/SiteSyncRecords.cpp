/*
 * Converts the synced records, their account and the archive around them to and from JSON, and
 * derives a record's status. An archive reads its account and then each record, which in turn
 * reads its scenarios and any conflicting design. Malformed values end in SiteJSON::unreadable, so
 * one bad record makes the whole archive fail to read instead of being skipped. Writing leaves
 * unset optional fields out, and reading leaves them unset again.
 */
#include "site/sync/SiteSyncRecords.h"

#include "model/L10n.h"
#include "model/SyncDocumentIdentity.h"
#include "model/UserError.h"
#include "site/account/SiteJSON.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// 2001-01-01 00:00:00 UTC, the origin of the stored dates.
constexpr qint64 referenceMSecs = 978'307'200'000;

// Accepts only the canonical text form of an id. The dereference below relies on unreadable() not
// returning.
QUuid uuidOf(const JSONValue &value)
{
    const std::optional<QUuid> id =
        SyncDocumentIdentity::parseCanonicalUuid(SiteJSON::textOf(value));
    if (!id)
        SiteJSON::unreadable();
    return *id;
}

// A UserError from decoding is turned into the same failure as other malformed JSON, so callers
// have one kind to handle; other exceptions pass through.
Scenario scenarioOf(const JSONValue &value)
{
    SiteJSON::objectOf(value);
    try {
        return Scenario::decode(value);
    } catch (const UserError &) {
        SiteJSON::unreadable();
    }
}

} // namespace

JSONValue SiteSyncAccount::toJSON() const
{
    return JSONObject{{u"key"_s, key}, {u"label"_s, label}};
}

SiteSyncAccount SiteSyncAccount::fromJSON(const JSONValue &value)
{
    const JSONObject &object = SiteJSON::objectOf(value);
    return {SiteJSON::text(object, u"key"_s), SiteJSON::text(object, u"label"_s)};
}

QString label(SiteSyncStatus status)
{
    switch (status) {
    case SiteSyncStatus::local:
        // The phrase is translated separately and then put in place of %@.
        return L10n::fmt(u"Sur %@"_s, L10n::tr(u"cet ordinateur"_s));
    case SiteSyncStatus::pending:
        return L10n::tr(u"Modifications en attente"_s);
    case SiteSyncStatus::synced:
        return L10n::tr(u"Synchronisé"_s);
    case SiteSyncStatus::conflict:
        return L10n::tr(u"Conflit à examiner"_s);
    case SiteSyncStatus::deletedOnSite:
        return L10n::tr(u"Supprimé sur le site"_s);
    }
    // Reached only by a value outside the enumeration, as every listed status returns above.
    return QString();
}

// The order sets the priority: a record both missing on the site and in conflict shows as deleted
// there.
SiteSyncStatus SiteSyncRecord::status() const
{
    if (remoteMissing)
        return SiteSyncStatus::deletedOnSite;
    if (remoteConflict)
        return SiteSyncStatus::conflict;
    // The fields are compared whole, view state included, and a record without a base counts as
    // pending.
    if (!base || local.fields != base->fields)
        return SiteSyncStatus::pending;
    return SiteSyncStatus::synced;
}

JSONValue SiteSyncRecord::toJSON() const
{
    JSONObject object{{u"id"_s, SyncDocumentIdentity::uuidText(id)},
                      {u"local"_s, JSONValue(local.fields)},
                      {u"remoteMissing"_s, remoteMissing}};
    // Numbers are written as doubles, which hold integers exactly up to 2^53.
    if (remoteID)
        object.insert(u"remoteID"_s, double(*remoteID));
    if (revision)
        object.insert(u"revision"_s, double(*revision));
    if (base)
        object.insert(u"base"_s, JSONValue(base->fields));
    if (remoteConflict)
        object.insert(u"remoteConflict"_s, remoteConflict->toJSON());
    // Seconds since the 2001 origin, with a fraction: 978307201500 ms since 1970 is 1500 ms past
    // it and is written as 1.5.
    if (lastSyncedAt)
        object.insert(u"lastSyncedAt"_s,
                      double(lastSyncedAt->toMSecsSinceEpoch() - referenceMSecs) / 1000.0);
    if (readOnly)
        object.insert(u"readOnly"_s, *readOnly);
    return object;
}

SiteSyncRecord SiteSyncRecord::fromJSON(const JSONValue &value)
{
    const JSONObject &object = SiteJSON::objectOf(value);
    SiteSyncRecord record;
    record.id = uuidOf(SiteJSON::required(object, u"id"_s));
    record.remoteID = SiteJSON::optionalInteger(object, u"remoteID"_s);
    record.revision = SiteJSON::optionalInteger(object, u"revision"_s);
    record.local = scenarioOf(SiteJSON::required(object, u"local"_s));
    // A synced record holds its scenario twice in its JSON form; read back, the two copies share
    // one tree, as they did when it was written.
    if (const JSONValue *base = SiteJSON::optional(object, u"base"_s)) {
        // The base is decoded on its own first, and gives way to a copy of local only when their
        // fields are equal.
        record.base = scenarioOf(*base);
        if (record.base->fields == record.local.fields)
            record.base = record.local;
    }
    if (const JSONValue *conflict = SiteJSON::optional(object, u"remoteConflict"_s))
        record.remoteConflict = SiteDesign::fromJSON(*conflict);
    record.remoteMissing = SiteJSON::flag(object, u"remoteMissing"_s);
    if (const JSONValue *date = SiteJSON::optional(object, u"lastSyncedAt"_s)) {
        const std::optional<double> seconds = date->number();
        // Rounding a value that is not finite to an integer has no defined result, so it is
        // refused first.
        if (!seconds || !std::isfinite(*seconds))
            SiteJSON::unreadable();
        // The reverse of toJSON: 1.5 becomes 1500 ms, added to the origin. Rounding instead of
        // truncating brings back the same millisecond when 1000 times the stored fraction falls
        // just short of it.
        record.lastSyncedAt = QDateTime::fromMSecsSinceEpoch(
            referenceMSecs + qint64(std::llround(*seconds * 1000.0)), Qt::UTC);
    }
    // Unset stays distinct from false, so a record written without the key is written without it
    // again.
    record.readOnly = SiteJSON::optionalFlag(object, u"readOnly"_s);
    return record;
}

JSONValue SiteSyncArchive::toJSON() const
{
    JSONArray items;
    for (const SiteSyncRecord &record : records)
        items.append(record.toJSON());
    JSONObject object{
        {u"version"_s, double(version)}, {u"account"_s, account.toJSON()}, {u"records"_s, items}};
    if (generation)
        object.insert(u"generation"_s, SyncDocumentIdentity::uuidText(*generation));
    return object;
}

SiteSyncArchive SiteSyncArchive::fromJSON(const JSONValue &value)
{
    const JSONObject &object = SiteJSON::objectOf(value);
    SiteSyncArchive archive;
    archive.version = SiteJSON::integer(object, u"version"_s);
    archive.account = SiteSyncAccount::fromJSON(SiteJSON::required(object, u"account"_s));
    // The order of the list is kept; new records are put at its front elsewhere.
    archive.records =
        SiteJSON::listOf(SiteJSON::required(object, u"records"_s), &SiteSyncRecord::fromJSON);
    if (const JSONValue *generation = SiteJSON::optional(object, u"generation"_s))
        archive.generation = uuidOf(*generation);
    return archive;
}

} // namespace lumetra
