/*
 * Lets tests put a workspace into a chosen state directly, without running the operations that
 * would lead there. The setters forward to the workspace's state object, and hostOf() gives access
 * to the callbacks the workspace makes to its surroundings. The builders at the end make minimal
 * scenarios and records to commit.
 */
#pragma once

#include "site/sync/SiteAutomaticSync.h"
#include "site/sync/SiteSyncFailures.h"
#include "site/sync/SiteSyncHost.h"
#include "site/sync/SiteSyncRecords.h"
#include "site/sync/SiteSyncSharing.h"
#include "site/sync/SiteSyncState.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <functional>
#include <memory>

namespace lumetra {

// What in use only the workspace's own operations change, set from the tests through the
// workspace's published state.
struct SiteSyncWorkspaceAccess
{
    // Callers that mean to add or change one record pass the complete list, built from records(),
    // along with the id that changed.
    static void commit(SiteSyncWorkspace &workspace, QList<SiteSyncRecord> records,
                       std::optional<QUuid> changedID = std::nullopt)
    {
        workspace.state().commit(std::move(records), changedID);
    }
    static void commitRecordAdding(SiteSyncWorkspace &workspace, qsizetype at,
                                   SiteSyncRecord record, SiteSyncRecord added)
    {
        workspace.state().commitRecordAdding(at, std::move(record), std::move(added));
    }
    static void setVersion(SiteSyncWorkspace &workspace, const QUuid &id, quint64 version)
    {
        workspace.state().setVersion(id, version);
    }
    static void bumpVersion(SiteSyncWorkspace &workspace, const QUuid &id)
    {
        workspace.state().bumpVersion(id);
    }
    // Unlike a refresh, tells no one.
    static void setRemoteDesigns(SiteSyncWorkspace &workspace, QList<SiteDesignSummary> designs)
    {
        // Signals the state emits while blocked are lost, not delayed; the blocker restores
        // signalling when the function returns.
        const QSignalBlocker quiet(&workspace.state());
        workspace.state().setRemoteDesigns(std::move(designs));
    }
    static void setSyncing(SiteSyncWorkspace &workspace, QSet<QUuid> syncing)
    {
        workspace.state().setSyncing(std::move(syncing));
    }
    static void setRefreshing(SiteSyncWorkspace &workspace, bool refreshing)
    {
        workspace.state().setRefreshing(refreshing);
    }
};

namespace test {

using namespace Qt::StringLiterals;

// The application around a workspace, as each test wants it.
using Host = SiteSyncFunctionHost;

// The workspace's test host, installed on first use.
inline Host &hostOf(SiteSyncWorkspace &workspace)
{
    // The cast gives null both when there is no host and when the host is of another type, so in
    // either case a new one is installed. Later calls return that same host, and callbacks set
    // earlier remain.
    if (auto *installed = dynamic_cast<Host *>(workspace.host()))
        return *installed;
    auto made = std::make_shared<Host>();
    workspace.setHost(made);
    return *made;
}

inline Scenario titled(const QString &title)
{
    return Scenario(
        JSONObject{{u"meta"_s, JSONObject{{u"title"_s, title}}}, {u"sessions"_s, JSONArray()}});
}

// Has a fresh id and local content only. Fixtures that need a synced record add the remote id, the
// revision and the base themselves. Two calls with one title make two distinct records.
inline SiteSyncRecord record(const QString &title)
{
    SiteSyncRecord r;
    r.id = QUuid::createUuid();
    r.local = titled(title);
    return r;
}

} // namespace test

} // namespace lumetra
