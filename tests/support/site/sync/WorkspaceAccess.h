#pragma once

#include "site/sync/SiteSyncRecords.h"
#include "site/sync/SiteSyncWorkspace.h"

namespace lumetra {

// What only the workspace's own operations change, set from the tests.
struct SiteSyncWorkspaceAccess
{
    static void commit(SiteSyncWorkspace &workspace, QList<SiteSyncRecord> records,
                       std::optional<QUuid> changedID = std::nullopt)
    {
        workspace.commit(std::move(records), changedID);
    }
    static void setVersion(SiteSyncWorkspace &workspace, const QUuid &id, quint64 version)
    {
        workspace.m_recordVersions.insert(id, version);
    }
    static void bumpVersion(SiteSyncWorkspace &workspace, const QUuid &id)
    {
        workspace.bumpVersion(id);
    }
    static void setRemoteDesigns(SiteSyncWorkspace &workspace, QList<SiteDesignSummary> designs)
    {
        workspace.m_remoteDesigns = std::move(designs);
    }
    static void setSyncing(SiteSyncWorkspace &workspace, QSet<QUuid> syncing)
    {
        workspace.setSyncing(std::move(syncing));
    }
    static void setRefreshing(SiteSyncWorkspace &workspace, bool refreshing)
    {
        workspace.setRefreshing(refreshing);
    }
};

namespace test {

using namespace Qt::StringLiterals;

inline Scenario titled(const QString &title)
{
    return Scenario(
        JSONObject{{u"meta"_s, JSONObject{{u"title"_s, title}}}, {u"sessions"_s, JSONArray()}});
}

inline SiteSyncRecord record(const QString &title)
{
    SiteSyncRecord r;
    r.id = QUuid::createUuid();
    r.local = titled(title);
    return r;
}

} // namespace test

} // namespace lumetra
