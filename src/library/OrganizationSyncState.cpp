/*
 * Turns a map of per-account sync snapshots into one compact JSON object and back. Writing puts an
 * account under its key as an object with a "folders" and an "items" array, built by accountJson.
 * Reading walks the same shape through accountFrom, where an entry without a usable id is dropped
 * and other missing fields fall back to defaults. The two directions share nothing but the key
 * names, so a renamed key has to change in both.
 */
#include "library/OrganizationSyncState.h"

#include "model/JSONValue.h"
#include "model/UserError.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Gives a value for a finite whole number of magnitude up to 9.0e15, which lies below 2^53, where
// a double still holds integers exactly. So 12.0 gives 12, while 12.5, 1e16 and a null pointer
// give nothing.
std::optional<qint64> integerOf(const JSONValue *value)
{
    const std::optional<double> number = value ? value->number() : std::nullopt;
    // The range is checked before the cast below, since converting a double that does not fit in
    // qint64 is undefined behaviour.
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number ||
        std::fabs(*number) > 9.0e15)
        return std::nullopt;
    return qint64(*number);
}

JSONArray textList(const QStringList &texts)
{
    JSONArray list;
    for (const QString &text : texts)
        list.append(text);
    return list;
}

QStringList textsOf(const JSONValue *value)
{
    QStringList texts;
    if (value && value->array()) {
        for (const JSONValue &each : *value->array()) {
            if (each.isString())
                texts.append(*each.string());
        }
    }
    return texts;
}

JSONValue accountJson(const OrganizationSyncState &state)
{
    JSONArray folders;
    // QHash has no fixed iteration order, so two equal states may give different bytes; compare
    // the states, not their JSON.
    for (auto it = state.folders.cbegin(); it != state.folders.cend(); ++it)
        folders.append(
            JSONObject{{u"id"_s, it.key()}, {u"name"_s, it->name}, {u"color"_s, it->color}});
    JSONArray items;
    for (auto it = state.items.cbegin(); it != state.items.cend(); ++it) {
        JSONObject item{{u"designId"_s, it.key()},
                        {u"isFavorite"_s, it->isFavorite},
                        {u"tags"_s, textList(it->tags)}};
        // The key is left out for an item in no folder; on reading, the missing key becomes an
        // empty folderID again.
        if (it->folderID)
            item.insert(u"folderId"_s, *it->folderID);
        items.append(std::move(item));
    }
    return JSONObject{{u"folders"_s, std::move(folders)}, {u"items"_s, std::move(items)}};
}

OrganizationSyncState accountFrom(const JSONObject &object)
{
    OrganizationSyncState state;
    if (const JSONValue *folders = object.find(u"folders"_s); folders && folders->array()) {
        for (const JSONValue &value : *folders->array()) {
            const JSONObject *folder = value.object();
            const std::optional<qint64> id =
                folder ? integerOf(folder->find(u"id"_s)) : std::nullopt;
            if (!id)
                continue;
            // A repeated id replaces the earlier entry, since the hash holds one value per key.
            state.folders.insert(*id, {*id, folder->value(u"name"_s).toString(),
                                       folder->value(u"color"_s).toString()});
        }
    }
    if (const JSONValue *items = object.find(u"items"_s); items && items->array()) {
        for (const JSONValue &value : *items->array()) {
            const JSONObject *item = value.object();
            const std::optional<qint64> id =
                item ? integerOf(item->find(u"designId"_s)) : std::nullopt;
            if (!id)
                continue;
            const JSONValue *favorite = item->find(u"isFavorite"_s);
            // An unusable "folderId" leaves the item in no folder but keeps it; an unusable
            // "designId" has already dropped the item above.
            state.items.insert(*id, {*id, integerOf(item->find(u"folderId"_s)),
                                     favorite && favorite->boolean().value_or(false),
                                     textsOf(item->find(u"tags"_s))});
        }
    }
    return state;
}

} // namespace

QByteArray OrganizationSyncState::toJson(const QMap<QString, OrganizationSyncState> &accounts)
{
    JSONObject root;
    for (auto it = accounts.cbegin(); it != accounts.cend(); ++it)
        root.insert(it.key(), accountJson(*it));
    return JSONValue(root).toJson({.pretty = false});
}

QMap<QString, OrganizationSyncState> OrganizationSyncState::fromJson(const QByteArray &bytes)
{
    // Declared outside the try, so that a parse that throws still leaves an empty map to return.
    QMap<QString, OrganizationSyncState> accounts;
    try {
        const JSONValue root = JSONValue::parse(bytes);
        const JSONObject *object = root.object();
        if (!object)
            return accounts;
        for (const auto &[key, value] : *object) {
            if (const JSONObject *account = value.object())
                accounts.insert(key, accountFrom(*account));
        }
    } catch (const UserError &) {
        // Unreadable: the next sync starts as a first one, which loses nothing of either side.
    }
    return accounts;
}

} // namespace lumetra
