/*
 * Converts the library's folders and filed items to JSON and back. Writing leaves out optional
 * members that are unset, and reading treats absent or mistyped ones as unset, so the two sides
 * agree. Reading goes value by value through small helpers that return nothing for an unusable
 * entry, which lets one bad entry be skipped while the rest load.
 */
#include "library/OrganizationArchive.h"

#include "model/JSONValue.h"
#include "model/L10n.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// A member of another type counts as absent, so a number under "name" makes the folder unusable,
// while one under "accountKey" merely makes it local.
std::optional<QString> optionalText(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return *value->string();
}

// Numbers arrive as doubles, so whole values alone are accepted: 12 passes, 12.5 does not. The
// bound stays below 2^53, about 9.007e15, up to which a double holds each integer exactly and the
// cast is lossless.
std::optional<qint64> optionalInteger(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    const std::optional<double> number = value ? value->number() : std::nullopt;
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number ||
        std::fabs(*number) > 9.0e15)
        return std::nullopt;
    return qint64(*number);
}

// Id and name are required, and the id must not be empty because items refer to it. An empty name
// is let through.
std::optional<ScenarioOrgFolder> readFolder(const JSONValue &value)
{
    const JSONObject *object = value.object();
    if (!object)
        return std::nullopt;
    const std::optional<QString> id = optionalText(*object, u"id"_s);
    const std::optional<QString> name = optionalText(*object, u"name"_s);
    if (!id || id->isEmpty() || !name)
        return std::nullopt;
    ScenarioOrgFolder folder;
    folder.id = *id;
    folder.name = *name;
    // A missing colour becomes an empty name, which matches no row of the colour table and so
    // reads as slate.
    folder.color = folderColorFromName(optionalText(*object, u"color"_s).value_or(QString()));
    folder.accountKey = optionalText(*object, u"accountKey"_s);
    folder.remoteID = optionalInteger(*object, u"remoteId"_s);
    const JSONValue *pending = object->find(u"pendingDeletion"_s);
    folder.pendingDeletion = pending && pending->boolean().value_or(false);
    return folder;
}

// Only a value that is not an object is refused; missing members keep their defaults, which can
// give an empty item that fromJson() then discards.
std::optional<ItemOrganization> readItem(const JSONValue &value)
{
    const JSONObject *object = value.object();
    if (!object)
        return std::nullopt;
    ItemOrganization item;
    item.folderID = optionalText(*object, u"folderId"_s);
    // An empty id becomes no id, so that both ways of saying "no folder" compare equal.
    if (item.folderID && item.folderID->isEmpty())
        item.folderID.reset();
    const JSONValue *favorite = object->find(u"favorite"_s);
    item.isFavorite = favorite && favorite->boolean().value_or(false);
    if (const JSONValue *tags = object->find(u"tags"_s); tags && tags->array()) {
        for (const JSONValue &tag : *tags->array()) {
            if (tag.isString())
                item.tags.append(*tag.string());
        }
    }
    return item;
}

} // namespace

QByteArray OrganizationArchive::toJson() const
{
    JSONArray folderList;
    for (const ScenarioOrgFolder &folder : folders) {
        JSONObject object{{u"id"_s, folder.id},
                          {u"name"_s, folder.name},
                          {u"color"_s, folderColorName(folder.color)}};
        if (folder.accountKey)
            object.insert(u"accountKey"_s, *folder.accountKey);
        if (folder.remoteID)
            object.insert(u"remoteId"_s, *folder.remoteID);
        if (folder.pendingDeletion)
            object.insert(u"pendingDeletion"_s, true);
        folderList.append(std::move(object));
    }
    // A list rather than a map: object keys are normalised, and a path key must stay byte-exact.
    JSONArray itemList;
    itemList.reserve(items.size());
    // QMap iterates in key order, so equal item maps are written in the same order whatever the
    // order of insertion.
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        JSONArray tags;
        for (const QString &tag : it->tags)
            tags.append(tag);
        // The favourite mark and tags are written even when false or empty, unlike the folder id.
        JSONObject object{
            {u"key"_s, it.key()}, {u"favorite"_s, it->isFavorite}, {u"tags"_s, std::move(tags)}};
        if (it->folderID)
            object.insert(u"folderId"_s, *it->folderID);
        itemList.append(std::move(object));
    }
    const JSONObject root{{u"version"_s, kVersion},
                          {u"folders"_s, std::move(folderList)},
                          {u"items"_s, std::move(itemList)}};
    return JSONValue(root).toJson({.pretty = false});
}

// Folder ids named by items are not checked against the folder list here; the store hides those
// that lead nowhere when an item is looked up.
OrganizationArchive OrganizationArchive::fromJson(const QByteArray &bytes)
{
    const JSONValue root = JSONValue::parse(bytes);
    const JSONObject *object = root.object();
    if (!object)
        throw UserError(L10n::tr(u"Données JSON invalides."_s));
    OrganizationArchive archive;
    if (const JSONValue *folders = object->find(u"folders"_s); folders && folders->array()) {
        for (const JSONValue &value : *folders->array()) {
            std::optional<ScenarioOrgFolder> folder = readFolder(value);
            // The first folder with a given id wins, since lookups by id expect a single match.
            // Each new folder is compared with those already kept, which is quadratic in their
            // number.
            const bool repeated =
                folder &&
                std::any_of(archive.folders.cbegin(), archive.folders.cend(),
                            [&](const ScenarioOrgFolder &f) { return f.id == folder->id; });
            if (folder && !repeated)
                archive.folders.append(std::move(*folder));
        }
    }
    if (const JSONValue *items = object->find(u"items"_s); items && items->array()) {
        for (const JSONValue &value : *items->array()) {
            const QString key =
                value.object() ? value.object()->value(u"key"_s).toString() : QString();
            std::optional<ItemOrganization> item = readItem(value);
            // An item without a key or without content is dropped. Should a key come twice,
            // insert() replaces the value and the last usable one wins, the reverse of the rule
            // for folders.
            if (item && !key.isEmpty() && !item->isEmpty())
                archive.items.insert(key, std::move(*item));
        }
    }
    return archive;
}

} // namespace lumetra
