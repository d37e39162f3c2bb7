/*
 * Holds the library's folders and the filing of its items, and saves them to one JSON file. Reads
 * go through organization() and visibleFolders(), which hide folders awaiting deletion. Methods
 * that change the archive edit it in memory and then call commit(), which drops the cached folder
 * lists, signals the change, saves and, for a local change, calls onLocalChange. An item may be
 * known by several keys, from the account's down to the file path, and promoteKey() moves its
 * entry when a better one appears.
 */
#include "library/OrganizationStore.h"

#include "library/OrganizationError.h"
#include "library/OrganizationText.h"
#include "model/L10n.h"
#include "platform/SafeFiles.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The localized standard order of names: case-insensitive, digits by value.
const QCollator &nameCollator()
{
    static const QCollator collator = [] {
        QCollator c(OrganizationText::frLocale());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

// cleanPath() works on the text alone: it folds "." and ".." and doubled slashes but does not
// resolve symbolic links, so a file reached through a link gets another key.
QString standardized(const QString &path) { return QDir::cleanPath(path); }

} // namespace

QString OrganizationStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           u"/organization.json"_s;
}

// A problem met while loading is signalled before anyone can connect to this object;
// takeUnreportedProblem() lets the owner collect it afterwards.
OrganizationStore::OrganizationStore(QString filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
{
    load();
    if (QFileInfo::exists(syncStatePath())) {
        try {
            m_syncStates = OrganizationSyncState::fromJson(SafeFiles::read(syncStatePath()));
        } catch (const UserError &) {
            // Unreadable: the next sync starts over as a first one, which loses no side.
        }
    }
}

// No file means a first use and leaves the archive empty without a problem. An unreadable one is
// moved aside under a new name, and if that fails, saving is switched off.
void OrganizationStore::load()
{
    const QFileInfo info(m_filePath);
    if (!info.exists())
        return;
    try {
        m_archive = OrganizationArchive::fromJson(SafeFiles::read(m_filePath));
        return;
    } catch (const UserError &) {
        // Handled below: the file is kept, never written over.
    }
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    const QString folder = info.absolutePath();
    // The stamp has a resolution of one second, so a taken name gets a number: the second attempt
    // ends in "-2", the third in "-3".
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString name = attempt == 1
                                 ? u"organization.damaged-%1.json"_s.arg(stamp)
                                 : u"organization.damaged-%1-%2.json"_s.arg(stamp).arg(attempt);
        const QString target = folder + u'/' + name;
        if (QFileInfo::exists(target))
            continue;
        try {
            SafeFiles::moveNoReplace(m_filePath, target);
            setProblem(L10n::fmt(u"Le classement de la bibliothèque était illisible. Il a été mis "
                                 u"de côté sous le nom « %@ » et un classement vide le remplace."_s,
                                 name));
            return;
        } catch (const UserError &) {
            // A failed move ends the search, leaving the file where it is and falling through to
            // the blocked state.
            break;
        }
    }
    // save() returns early while this is set, so the unreadable file is not overwritten by the
    // empty archive.
    m_writesBlocked = true;
    setProblem(L10n::fmt(u"Le classement de la bibliothèque (« %@ ») est illisible. Il est "
                         u"conservé tel quel et les changements ne seront pas enregistrés."_s,
                         m_filePath));
}

void OrganizationStore::setProblem(std::optional<QString> problem)
{
    // The same text again neither signals nor becomes unreported, so a save failing repeatedly for
    // one reason is told once. A different text counts as new.
    if (m_problem == problem)
        return;
    m_problem = std::move(problem);
    m_problemReported = false;
    emit problemChanged();
}

// Hands out a given problem once; m_problem itself stays set until a save succeeds or another
// problem replaces it.
std::optional<QString> OrganizationStore::takeUnreportedProblem()
{
    if (!m_problem || m_problemReported)
        return std::nullopt;
    m_problemReported = true;
    return m_problem;
}

// The order matters. The cache is emptied before the signal, because a listener may call
// visibleFolders() at once and would get the old list. The dirty mark precedes save(), which does
// nothing without it.
void OrganizationStore::commit(bool localChange)
{
    m_visibleCache.clear();
    m_dirty = true;
    emit archiveChanged();
    save();
    if (localChange && onLocalChange)
        onLocalChange();
}

void OrganizationStore::save()
{
    if (m_defersWrites || m_writesBlocked || !m_dirty)
        return;
    try {
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        SafeFiles::writeReplacing(m_filePath, m_archive.toJson());
        // Cleared only after the write has succeeded. After a failure the mark stays, so the next
        // commit() or the end of a deferral tries again.
        m_dirty = false;
        setProblem(std::nullopt);
    } catch (const UserError &error) {
        setProblem(error.message());
    }
}

// While writes are deferred, changes still reach memory and listeners; lifting the deferral writes
// them all as one file.
void OrganizationStore::setDefersWrites(bool defer)
{
    m_defersWrites = defer;
    if (!defer)
        save();
}

// Files under the root get a key relative to it, which survives moving the whole folder. With root
// "/data/plans", "/data/plans/a/b.json" gives "file:rel:a/b.json", while "/tmp/b.json" gives
// "file:/tmp/b.json".
QString OrganizationStore::fileKey(const QString &file, const std::optional<QString> &root)
{
    if (file.isEmpty())
        return unknownFileKey;
    const QString path = standardized(file);
    if (root && !root->isEmpty()) {
        QString prefix = standardized(*root);
        // Without the closing slash, "/data/plans2/x.json" would pass for a file inside
        // "/data/plans". A root of "/" already ends with one.
        if (!prefix.endsWith(u'/'))
            prefix += u'/';
        if (path.startsWith(prefix))
            return u"file:rel:"_s + path.mid(prefix.size());
    }
    return u"file:"_s + path;
}

// Braces are left out and letters lowered so that one record has one spelling; keys are compared
// exactly.
QString OrganizationStore::syncKey(const QString &accountKey, const QUuid &record)
{
    return u"sync:"_s + accountKey + u':' + record.toString(QUuid::WithoutBraces).toLower();
}

QString OrganizationStore::remoteKey(const QString &accountKey, qint64 remoteID)
{
    return u"remote:"_s + accountKey + u':' + QString::number(remoteID);
}

// Lists the keys from strongest to weakest: remote, sync, file. The first becomes the primary and
// the others its fallbacks. A remote id without an identity yields no remote key, since the
// account is unknown, and with nothing to go by the result is empty.
std::optional<OrganizationStore::ItemKeys>
OrganizationStore::documentKeys(const std::optional<SyncDocumentIdentity> &identity,
                                std::optional<qint64> remoteID, const QString &currentFile,
                                const std::optional<QString> &root)
{
    QStringList keys;
    if (identity && remoteID)
        keys.append(remoteKey(identity->accountKey, *remoteID));
    if (identity)
        keys.append(syncKey(identity->accountKey, identity->id));
    if (!currentFile.isEmpty())
        keys.append(fileKey(currentFile, root));
    if (keys.isEmpty())
        return std::nullopt;
    const QString primary = keys.takeFirst();
    return ItemKeys{primary, keys};
}

// A folder pending deletion is treated as missing. Other methods use this as their test of whether
// a folder id may still be used.
std::optional<ScenarioOrgFolder> OrganizationStore::folder(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    const int index = folderIndex(*id);
    if (index < 0 || m_archive.folders.at(index).pendingDeletion)
        return std::nullopt;
    return m_archive.folders.at(index);
}

// Returns -1 for an unknown id and, unlike folder(), also finds folders pending deletion. The
// index holds until the folder list changes.
int OrganizationStore::folderIndex(const QString &id) const
{
    for (int i = 0; i < m_archive.folders.size(); ++i) {
        if (m_archive.folders.at(i).id == id)
            return i;
    }
    return -1;
}

// The first key that has an entry wins, in the order given; entries under several keys are not
// merged. With none, the result is an empty organization.
ItemOrganization OrganizationStore::organization(const QString &key,
                                                 const QStringList &fallbacks) const
{
    auto found = m_archive.items.constFind(key);
    for (qsizetype i = 0; found == m_archive.items.cend() && i < fallbacks.size(); ++i)
        found = m_archive.items.constFind(fallbacks.at(i));
    if (found == m_archive.items.cend())
        return {};
    ItemOrganization result = *found;
    // Clears the id in the returned copy alone; the archive keeps it.
    if (!folder(result.folderID))
        result.folderID.reset();
    return result;
}

QList<OrganizationStore::TagCount> OrganizationStore::allTags(const QList<ItemKeys> &items) const
{
    QList<TagCount> counts;
    // Maps a tag key to its position in counts, which holds because counts is only appended to
    // until the final sort.
    QHash<QString, qsizetype> indexByKey;
    for (const ItemKeys &item : items) {
        const ItemOrganization org = organization(item.primary, item.fallbacks);
        QSet<QString> seen;
        for (const QString &tag : org.tags) {
            const QString key = OrganizationText::tagKey(tag);
            // A tag written twice on one item, perhaps in two spellings with the same key, counts
            // once for that item.
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            if (auto it = indexByKey.constFind(key); it != indexByKey.cend()) {
                ++counts[*it].count;
            } else {
                indexByKey.insert(key, counts.size());
                // The spelling met first becomes the one shown for the tag.
                counts.append({OrganizationText::collapsed(tag), 1});
            }
        }
    }
    std::stable_sort(counts.begin(), counts.end(), [](const TagCount &a, const TagCount &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return nameCollator().compare(a.tag, b.tag) < 0;
    });
    return counts;
}

// Each archive entry counts as an item of its own, so one filed under two keys would count twice.
QList<OrganizationStore::TagCount> OrganizationStore::allArchiveTags() const
{
    QList<ItemKeys> items;
    items.reserve(m_archive.items.size());
    for (auto it = m_archive.items.cbegin(); it != m_archive.items.cend(); ++it)
        items.append({it.key(), {}});
    return allTags(items);
}

// Moves an entry to a new key. If that key already has content the two are merged: its folder wins
// over the moved one, either favourite mark is enough, and the tags are joined and normalized.
void OrganizationStore::promoteKey(const QString &from, const QString &to)
{
    if (from == to)
        return;
    const auto old = m_archive.items.constFind(from);
    if (old == m_archive.items.cend())
        return;
    // A copy, since inserting into the map and removing the old key would leave the iterator unfit
    // for use.
    const ItemOrganization moving = *old;
    const auto existing = m_archive.items.constFind(to);
    if (existing == m_archive.items.cend() || existing->isEmpty()) {
        m_archive.items.insert(to, moving);
    } else {
        ItemOrganization merged;
        const bool newHasFolder = existing->folderID && !existing->folderID->isEmpty();
        merged.folderID = newHasFolder ? existing->folderID : moving.folderID;
        if (merged.folderID && merged.folderID->isEmpty())
            merged.folderID.reset();
        merged.isFavorite = existing->isFavorite || moving.isFavorite;
        merged.tags = OrganizationText::normalizedTags(existing->tags + moving.tags);
        m_archive.items.insert(to, merged);
    }
    m_archive.items.remove(from);
    // The filing itself did not change by a local edit, so onLocalChange is not called.
    commit(false);
}

// Replaces the whole entry rather than merging, and removes the entries under the given fallbacks
// so that a single key holds the filing.
void OrganizationStore::setOrganization(const ItemOrganization &organization, const QString &key,
                                        const QStringList &removingFallbacks)
{
    ItemOrganization value = organization;
    // A folder that is missing or pending deletion is not stored; the item is kept unfiled
    // instead.
    if (!folder(value.folderID))
        value.folderID.reset();
    value.tags = OrganizationText::normalizedTags(value.tags);
    // The edit is made on a copy so that it can be compared with the current map: setting what is
    // already there causes no signal, write or callback.
    QMap<QString, ItemOrganization> items = m_archive.items;
    for (const QString &fallback : removingFallbacks) {
        if (fallback != key)
            items.remove(fallback);
    }
    // An empty organization is stored as no entry, which organization() reads back as the same
    // thing.
    if (value.isEmpty())
        items.remove(key);
    else
        items.insert(key, value);
    if (items == m_archive.items)
        return;
    m_archive.items = std::move(items);
    commit(true);
}

QList<ScenarioOrgFolder>
OrganizationStore::visibleFolders(const std::optional<QString> &accountKey) const
{
    // A key no account can have stands for "local only".
    const QString cacheKey = accountKey ? u"a:"_s + *accountKey : u"local"_s;
    // The sorted list is kept per account until commit() clears it, so a change to the folders
    // must go through commit() to be seen here.
    if (auto it = m_visibleCache.constFind(cacheKey); it != m_visibleCache.cend())
        return *it;
    QList<ScenarioOrgFolder> visible;
    for (const ScenarioOrgFolder &folder : m_archive.folders) {
        if (folder.pendingDeletion)
            continue;
        // Folders without an account are shown to everyone; those of an account only to that
        // account. Without an account key, local folders alone remain.
        if (!folder.accountKey || folder.accountKey == accountKey)
            visible.append(folder);
    }
    std::stable_sort(visible.begin(), visible.end(),
                     [](const ScenarioOrgFolder &a, const ScenarioOrgFolder &b) {
                         return nameCollator().compare(a.name, b.name) < 0;
                     });
    m_visibleCache.insert(cacheKey, visible);
    return visible;
}

// Names clash when their folded forms are equal, and only among folders visible to the account.
// exceptID leaves out the folder being renamed, so that it may take a variant of its own name; an
// empty one leaves out none.
bool OrganizationStore::isDuplicateName(const QString &name,
                                        const std::optional<QString> &accountKey,
                                        const QString &exceptID) const
{
    const QString key = OrganizationText::folded(name);
    const QList<ScenarioOrgFolder> visible = visibleFolders(accountKey);
    return std::any_of(visible.cbegin(), visible.cend(), [&](const ScenarioOrgFolder &folder) {
        return folder.id != exceptID && OrganizationText::folded(folder.name) == key;
    });
}

// With autoNumber a clash is solved rather than refused, so neither naming error is thrown;
// without it, an empty or taken name throws before the archive is touched.
ScenarioOrgFolder OrganizationStore::createFolder(const QString &name, FolderColor color,
                                                  const std::optional<QString> &accountKey,
                                                  bool autoNumber)
{
    QString clean = OrganizationText::folderName(name, autoNumber);
    if (!autoNumber) {
        if (clean.isEmpty())
            throw OrganizationError(OrganizationError::Kind::EmptyFolderName);
        if (isDuplicateName(clean, accountKey, QString()))
            throw OrganizationError(OrganizationError::Kind::DuplicateFolderName);
    } else {
        const QString base = clean;
        // Numbers are added to the base, not to the previous try: with "Plans" taken the next is
        // "Plans 2", then "Plans 3".
        for (int number = 2; isDuplicateName(clean, accountKey, QString()); ++number)
            clean = base + u' ' + QString::number(number);
    }
    ScenarioOrgFolder folder;
    folder.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    folder.name = clean;
    folder.color = color;
    folder.accountKey = accountKey;
    m_archive.folders.append(folder);
    commit(true);
    return folder;
}

// All refusals are thrown before the name is assigned, so a failed rename leaves the folder as it
// was.
void OrganizationStore::renameFolder(const QString &id, const QString &name,
                                     const std::optional<QString> &accountKey)
{
    const int index = folderIndex(id);
    if (index < 0 || m_archive.folders.at(index).pendingDeletion)
        throw OrganizationError(OrganizationError::Kind::FolderNotFound);
    const QString clean = OrganizationText::folderName(name, false);
    if (clean.isEmpty())
        throw OrganizationError(OrganizationError::Kind::EmptyFolderName);
    ScenarioOrgFolder &folder = m_archive.folders[index];
    // Compared exactly, so a change of case alone goes on to be saved, whereas an identical name
    // causes no commit.
    if (clean == folder.name)
        return;
    // Without an account from the caller, the clash is sought among the folders visible to the
    // folder's own account.
    if (isDuplicateName(clean, accountKey ? accountKey : folder.accountKey, id))
        throw OrganizationError(OrganizationError::Kind::DuplicateFolderName);
    folder.name = clean;
    commit(true);
}

// Unlike renameFolder(), an unknown or pending folder is silently ignored, and setting the same
// colour again writes nothing.
void OrganizationStore::setFolderColor(const QString &id, FolderColor color)
{
    const int index = folderIndex(id);
    if (index < 0)
        return;
    ScenarioOrgFolder &folder = m_archive.folders[index];
    if (folder.pendingDeletion || folder.color == color)
        return;
    folder.color = color;
    commit(true);
}

// Takes items out of a folder without saving or signalling; the caller must commit().
void OrganizationStore::unfileFolder(const QString &id)
{
    for (auto it = m_archive.items.begin(); it != m_archive.items.end();) {
        if (it->folderID == id) {
            it->folderID.reset();
            if (it->isEmpty()) {
                // erase() returns the next entry, so the loop continues without advancing, which
                // would skip one.
                it = m_archive.items.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void OrganizationStore::deleteFolder(const QString &id)
{
    const int index = folderIndex(id);
    if (index < 0 || m_archive.folders.at(index).pendingDeletion)
        return;
    // Leaves the folder list alone, so index is still valid afterwards.
    unfileFolder(id);
    // A folder that has a remote id stays in the archive, marked and hidden from the lookups, so
    // its id is still at hand for the deletion to come; a folder without one is removed at once.
    if (m_archive.folders.at(index).remoteID)
        m_archive.folders[index].pendingDeletion = true;
    else
        m_archive.folders.removeAt(index);
    commit(true);
}

} // namespace lumetra
