/*
 * Runs a three-way merge between the stored folders and items, what the site just listed, and
 * m_syncStates, the record per account of what both last agreed on. synchronize runs the folder
 * pass first because items refer to folders by site id, and the item pass can only use ids that
 * the folder pass has settled. Requests go out one at a time, and the user may edit or the store
 * may be destroyed during each one, so after a wait the code checks that the store is alive and
 * looks at live data before writing. Agreements are recorded in memory step by step and written to
 * disk once at the end, even when a pass stopped early.
 */
#include "library/OrganizationStore.h"
#include "library/OrganizationText.h"
#include "model/L10n.h"
#include "platform/SafeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using Action = OrganizationAction::Kind;

// A coroutine can outlive the store it belongs to, and the QPointer turns null when the store is
// destroyed. Call this after a co_await and before touching any member; the exception unwinds to
// synchronize, which then returns without using the store.
void ensureAlive(const QPointer<OrganizationStore> &self)
{
    if (!self)
        throw CancellationError();
}

// A refusal ends the whole sync, not just the current step: the message travels to synchronize and
// becomes syncProblem(). Agreements recorded before it stay valid.
void requireSuccess(const OrganizationReply &reply)
{
    if (!reply.success)
        throw UserError(L10n::tr(u"Le site a renvoyé une réponse inattendue. Votre copie locale "
                                 u"est conservée."_s));
}

// The round trip through FolderColor gives both sides the same set of names, so a colour the site
// spells in an unknown way does not look like a change each time folders are compared.
QString knownColor(const QString &name) { return folderColorName(folderColorFromName(name)); }

// Compares tags by key rather than by spelling, so order, repeats and spellings that share a key
// make no difference.
QSet<QString> tagKeys(const QStringList &tags)
{
    QSet<QString> keys;
    for (const QString &tag : tags)
        keys.insert(OrganizationText::tagKey(tag));
    return keys;
}

// Leaves designID out, as callers pass two forms of the same design. A tag that differs only in
// spelling, with the same key, therefore causes neither a request nor a local write.
bool sameItem(const RemoteOrganizationItem &a, const RemoteOrganizationItem &b)
{
    return a.folderID == b.folderID && a.isFavorite == b.isFavorite &&
           tagKeys(a.tags) == tagKeys(b.tags);
}

// A tag stays unless one side removed it; a tag one side added joins.
QStringList mergedTags(const QStringList &base, const QStringList &local, const QStringList &remote)
{
    const QSet<QString> baseKeys = tagKeys(base);
    const QSet<QString> localKeys = tagKeys(local);
    const QSet<QString> remoteKeys = tagKeys(remote);
    QStringList merged;
    // Example with distinct keys: base a, b; local a, c; remote a, b, d. This loop keeps a (still
    // on the site) and c (new here).
    for (const QString &tag : local) {
        const QString key = OrganizationText::tagKey(tag);
        if (remoteKeys.contains(key) || !baseKeys.contains(key))
            merged.append(tag);
    }
    // Continuing the example, a is already taken, b is in the base but gone locally, so it was
    // removed here and stays out, and d is new on the site. The result is a, c, d. A tag held by
    // both sides keeps its local spelling.
    for (const QString &tag : remote) {
        const QString key = OrganizationText::tagKey(tag);
        if (!localKeys.contains(key) && !baseKeys.contains(key))
            merged.append(tag);
    }
    return OrganizationText::normalizedTags(merged);
}

RemoteOrganizationItem mergedItem(const std::optional<RemoteOrganizationItem> &base,
                                  const RemoteOrganizationItem &local,
                                  const RemoteOrganizationItem &remote)
{
    RemoteOrganizationItem merged = local;
    // Without a base, a missing tag or mark cannot be told from a removed one, so this branch
    // takes nothing away from either side.
    if (!base) {
        // Nothing agreed yet: as when two entries of one scenario meet, this computer's folder
        // unless it has none, the favourite mark of either side, the tags of both.
        if (!merged.folderID)
            merged.folderID = remote.folderID;
        merged.isFavorite = local.isFavorite || remote.isFavorite;
        merged.tags = OrganizationText::normalizedTags(local.tags + remote.tags);
        return merged;
    }
    // Starting from the local value, a field is replaced only if it is unchanged here since the
    // base. With base folder 5 and remote folder 8, local 5 gives 8, while local 7 stays 7.
    if (local.folderID == base->folderID)
        merged.folderID = remote.folderID;
    // With two values there is no real conflict: if both sides moved away from the base, they
    // moved to the same mark.
    if (local.isFavorite == base->isFavorite)
        merged.isFavorite = remote.isFavorite;
    merged.tags = mergedTags(base->tags, local.tags, remote.tags);
    return merged;
}

} // namespace

QString OrganizationStore::syncStatePath() const
{
    return QFileInfo(m_filePath).absolutePath() + u"/organization-sync.json"_s;
}

void OrganizationStore::saveSyncState()
{
    // While writes are blocked, the archive on disk may lack what was agreed in memory. Saving the
    // agreement alone would make those gaps look like local removals after a restart, and the next
    // sync would send them to the site.
    if (m_writesBlocked)
        return;
    try {
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        // One file holds the states of all accounts, so the whole map is written each time.
        SafeFiles::writeReplacing(syncStatePath(), OrganizationSyncState::toJson(m_syncStates));
    } catch (const UserError &) {
        // Only costs the next sync its memory of the last one: it then merges both sides.
    }
}

void OrganizationStore::setSyncProblem(std::optional<QString> problem)
{
    if (m_syncProblem == problem)
        return;
    m_syncProblem = std::move(problem);
    emit syncProblemChanged();
}

// The arguments are taken by value because the coroutine suspends, and references to the caller's
// lists could dangle by the time it resumes.
QCoro::Task<void> OrganizationStore::synchronize(QString accountKey,
                                                 QList<RemoteOrganizationItem> items,
                                                 QList<RemoteOrganizationFolder> remoteFolders,
                                                 std::shared_ptr<OrganizationService> service)
{
    if (m_synchronizing || !service)
        co_return;
    const QPointer<OrganizationStore> self(this);
    m_synchronizing = true;
    std::optional<QString> problem;
    bool cancelled = false;
    try {
        co_await syncFolders(accountKey, std::move(remoteFolders), service);
        co_await syncItems(accountKey, std::move(items), service);
    } catch (const CancellationError &) {
        cancelled = true;
    } catch (const UserError &error) {
        problem = error.message();
    } catch (const std::exception &) {
        problem = L10n::tr(
            u"Le site a renvoyé une réponse inattendue. Votre copie locale est conservée."_s);
    }
    // Must come before any member access: after a cancellation the store may no longer exist.
    if (!self)
        co_return;
    m_synchronizing = false;
    // Also runs after a failure, so steps that did go through are not merged again without their
    // base.
    saveSyncState();
    // A sync that went through passes none here and clears the earlier problem; a cancelled one
    // leaves the earlier problem as it was.
    if (!cancelled)
        setSyncProblem(std::move(problem));
}

// Works in four steps: send deletions, create new folders, reconcile the shared ones, then adopt
// those known only to the site. Deletions come first so that the last step does not bring back a
// folder the user has just deleted.
QCoro::Task<void> OrganizationStore::syncFolders(QString accountKey,
                                                 QList<RemoteOrganizationFolder> remote,
                                                 std::shared_ptr<OrganizationService> service)
{
    const QPointer<OrganizationStore> self(this);
    // A working picture of the site, updated as requests succeed, whereas remote stays as it was
    // listed.
    QHash<qint64, RemoteOrganizationFolder> onSite;
    for (RemoteOrganizationFolder folder : remote) {
        folder.color = knownColor(folder.color);
        onSite.insert(folder.id, folder);
    }
    // Snapshots by id: the user may change the folders while a request is out.
    QList<ScenarioOrgFolder> mine;
    for (const ScenarioOrgFolder &folder : std::as_const(m_archive.folders)) {
        if (folder.accountKey == accountKey)
            mine.append(folder);
    }

    for (const ScenarioOrgFolder &folder : std::as_const(mine)) {
        if (!folder.pendingDeletion || !folder.remoteID)
            continue;
        // If the site no longer lists the folder, no request is needed and only the local traces
        // are cleared.
        if (onSite.contains(*folder.remoteID)) {
            OrganizationAction action;
            action.kind = Action::deleteFolder;
            action.folderID = *folder.remoteID;
            requireSuccess(co_await service->organize(action));
            ensureAlive(self);
            onSite.remove(*folder.remoteID);
        }
        m_syncStates[accountKey].folders.remove(*folder.remoteID);
        // Positions are looked up again by id, since the list may have shifted during the request.
        if (const int at = folderIndex(folder.id); at >= 0) {
            m_archive.folders.removeAt(at);
            commit(false);
        }
    }

    for (const ScenarioOrgFolder &folder : std::as_const(mine)) {
        if (folder.pendingDeletion || folder.remoteID)
            continue;
        OrganizationAction action;
        action.kind = Action::createFolder;
        action.name = OrganizationText::folderName(folder.name, true);
        action.color = folderColorName(folder.color);
        const OrganizationReply reply = co_await service->organize(action);
        ensureAlive(self);
        requireSuccess(reply);
        if (!reply.folder || reply.folder->id < 1)
            continue;
        RemoteOrganizationFolder created = *reply.folder;
        created.color = knownColor(created.color);
        const int at = folderIndex(folder.id);
        if (at < 0) {
            // Deleted here while the site made it: it goes there too.
            OrganizationAction undo;
            undo.kind = Action::deleteFolder;
            undo.folderID = created.id;
            requireSuccess(co_await service->organize(undo));
            ensureAlive(self);
            continue;
        }
        ScenarioOrgFolder &stored = m_archive.folders[at];
        stored.remoteID = created.id;
        // Renamed or recoloured meanwhile: the user's choice stays and goes with the next sync.
        if (stored.name == folder.name && stored.color == folder.color) {
            // Taking the name and colour the site answered with makes the folder match the
            // agreement stored below, so the next sync sees no change here.
            stored.name = created.name;
            stored.color = folderColorFromName(created.color);
        }
        commit(false);
        onSite.insert(created.id, created);
        m_syncStates[accountKey].folders.insert(created.id, created);
    }

    // Folders created just above have no remoteID in this snapshot and are skipped; their
    // agreement is already recorded.
    for (const ScenarioOrgFolder &folder : std::as_const(mine)) {
        if (folder.pendingDeletion || !folder.remoteID)
            continue;
        const qint64 id = *folder.remoteID;
        const auto found = onSite.constFind(id);
        if (found == onSite.cend()) {
            // Deleted on the site.
            m_syncStates[accountKey].folders.remove(id);
            if (const int at = folderIndex(folder.id); at >= 0) {
                // Items must lose the folder before it goes, or they would point to an id that no
                // longer exists.
                unfileFolder(folder.id);
                m_archive.folders.removeAt(at);
                commit(false);
            }
            continue;
        }
        const RemoteOrganizationFolder here{id, folder.name, folderColorName(folder.color)};
        const RemoteOrganizationFolder there = *found;
        const auto agreed = m_syncStates[accountKey].folders.constFind(id);
        // A folder with no recorded agreement counts as changed here, so when the two sides differ
        // the local name and colour are sent.
        const bool changedHere =
            agreed == m_syncStates[accountKey].folders.cend() || *agreed != here;
        if (here == there) {
            m_syncStates[accountKey].folders.insert(id, there);
        } else if (changedHere) {
            OrganizationAction action;
            action.kind = Action::updateFolder;
            action.folderID = id;
            action.name = OrganizationText::folderName(folder.name, true);
            action.color = here.color;
            requireSuccess(co_await service->organize(action));
            ensureAlive(self);
            m_syncStates[accountKey].folders.insert(id, {id, action.name, action.color});
        } else {
            m_syncStates[accountKey].folders.insert(id, there);
            const int at = folderIndex(folder.id);
            // An earlier request in this loop may have let the user edit the folder after the
            // snapshot. The edit is then kept, and because it differs from the agreement just
            // stored, the next sync sends it.
            if (at >= 0 && m_archive.folders.at(at) == folder) {
                m_archive.folders[at].name = there.name;
                m_archive.folders[at].color = folderColorFromName(there.color);
                commit(false);
            }
        }
    }

    QSet<qint64> known;
    // Reads the live archive rather than the snapshot, so that ids given during this sync count as
    // known.
    for (const ScenarioOrgFolder &folder : std::as_const(m_archive.folders)) {
        if (folder.accountKey == accountKey && folder.remoteID)
            known.insert(*folder.remoteID);
    }
    bool added = false;
    for (const RemoteOrganizationFolder &there : std::as_const(remote)) {
        // An id in remote but not in onSite was deleted a moment ago. Adding each adopted id to
        // known also stops a repeated entry from making a second folder.
        if (known.contains(there.id) || !onSite.contains(there.id))
            continue;
        ScenarioOrgFolder folder;
        folder.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        folder.name = OrganizationText::folderName(there.name, true);
        folder.color = folderColorFromName(there.color);
        folder.accountKey = accountKey;
        folder.remoteID = there.id;
        m_archive.folders.append(folder);
        m_syncStates[accountKey].folders.insert(there.id, onSite.value(there.id));
        known.insert(there.id);
        added = true;
    }
    if (added)
        commit(false);
}

// A folder that is local, of another account or not yet uploaded yields no folderID, so the item
// compares as unfiled.
RemoteOrganizationItem OrganizationStore::onSiteForm(const QString &accountKey, qint64 designID,
                                                     const ItemOrganization &organization) const
{
    RemoteOrganizationItem item{designID, std::nullopt, organization.isFavorite,
                                OrganizationText::normalizedTags(organization.tags)};
    if (const std::optional<ScenarioOrgFolder> held = folder(organization.folderID);
        held && held->accountKey == accountKey)
        item.folderID = held->remoteID;
    return item;
}

void OrganizationStore::storeSynced(const QString &accountKey, const QString &key,
                                    const ItemOrganization &before,
                                    const RemoteOrganizationItem &wasSent,
                                    const RemoteOrganizationItem &agreed)
{
    // Starts from the folder held before, since onSiteForm hides a local one: with none sent and
    // none agreed, the item keeps it.
    ItemOrganization value{before.folderID, agreed.isFavorite, agreed.tags};
    // A folder the site cannot hold (one of this computer only) stays while the site agrees.
    if (agreed.folderID != wasSent.folderID) {
        value.folderID.reset();
        for (const ScenarioOrgFolder &each : std::as_const(m_archive.folders)) {
            if (each.accountKey == accountKey && each.remoteID == agreed.folderID &&
                !each.pendingDeletion)
                value.folderID = each.id;
        }
    }
    // An item with nothing left to record has no entry at all, rather than an empty one.
    if (value.isEmpty())
        m_archive.items.remove(key);
    else
        m_archive.items.insert(key, value);
}

QCoro::Task<void> OrganizationStore::syncItems(QString accountKey,
                                               QList<RemoteOrganizationItem> items,
                                               std::shared_ptr<OrganizationService> service)
{
    const QPointer<OrganizationStore> self(this);
    QSet<qint64> onSiteFolders;
    for (const ScenarioOrgFolder &folder : std::as_const(m_archive.folders)) {
        if (folder.accountKey == accountKey && folder.remoteID && !folder.pendingDeletion)
            onSiteFolders.insert(*folder.remoteID);
    }
    QSet<qint64> listed;
    // A first sync may take back thousands of items: they are saved and published together,
    // and before each request so that nothing taken is lost if the sync ends there.
    bool taken = false;
    const auto publish = [&] {
        if (std::exchange(taken, false))
            commit(false);
    };
    try {
        for (const RemoteOrganizationItem &item : std::as_const(items)) {
            listed.insert(item.designID);
            const QString key = remoteKey(accountKey, item.designID);
            const ItemOrganization before = organization(key);
            const RemoteOrganizationItem here = onSiteForm(accountKey, item.designID, before);
            RemoteOrganizationItem there = item;
            there.tags = OrganizationText::normalizedTags(there.tags);
            // A folder this account does not hold here, or holds only as pending deletion, is
            // treated as no folder.
            if (there.folderID && !onSiteFolders.contains(*there.folderID))
                there.folderID.reset();
            const auto agreed = m_syncStates[accountKey].items.constFind(item.designID);
            const RemoteOrganizationItem merged =
                mergedItem(agreed == m_syncStates[accountKey].items.cend() ? std::nullopt
                                                                           : std::optional(*agreed),
                           here, there);
            // The site is asked to change only when the merge differs from what it listed;
            // otherwise the step is purely local.
            if (!sameItem(merged, there)) {
                OrganizationAction action;
                action.kind = Action::setOrganization;
                action.designID = item.designID;
                action.designFolderID = merged.folderID;
                action.favorite = merged.isFavorite;
                action.tags = merged.tags;
                publish();
                requireSuccess(co_await service->organize(action));
                ensureAlive(self);
            }
            // Reached only once the site has accepted the value. A failed request leaves the old
            // base in place, so the next sync works out the same difference again.
            m_syncStates[accountKey].items.insert(item.designID, merged);
            // Changed by the user while the request was out: kept, and sent by the next sync.
            if (!sameItem(merged, here) && organization(key) == before) {
                storeSynced(accountKey, key, before, here, merged);
                taken = true;
            }
        }
    } catch (...) {
        // publish uses the store, so it may only run while the store is alive; the exception goes
        // on to synchronize either way.
        if (self)
            publish();
        throw;
    }
    publish();
    // Forgets agreements for designs the site no longer lists; one that reappears is merged as if
    // for the first time. An exception skips this step, so a half-filled listed set cannot drop
    // valid records. An empty list clears all of the account's item agreements.
    OrganizationSyncState &state = m_syncStates[accountKey];
    for (auto it = state.items.begin(); it != state.items.end();) {
        if (listed.contains(it.key()))
            ++it;
        else
            it = state.items.erase(it);
    }
}

} // namespace lumetra
