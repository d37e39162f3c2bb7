#pragma once

#include "library/LocalScenarioFile.h"
#include "site/account/SiteRecords.h"
#include "site/sync/SiteSyncRecords.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace lumetra {

// One row of the account library: a local file, a sync record and a site design that are the
// same scenario, merged. `id` is stable across rebuilds: "file-<path>", "rec-<UUID>" or
// "remote-<site id>".
struct LibraryUnifiedEntry
{
    QString id;
    QString title;
    // Invalid: nothing known (the distant past).
    QDateTime modified;
    QString primaryKey;
    QStringList fallbacks;
    std::optional<LocalScenarioFile> localFile;
    std::optional<SiteSyncRecord> record;
    std::optional<SiteDesignSummary> summary;

    // Listed as shared: the design's own mark, or a share role of the teacher.
    bool shared() const;
    bool isOnDevice() const { return localFile || record; }
    bool operator==(const LibraryUnifiedEntry &) const = default;
};

// "editor" or "viewer": the design belongs to someone else who shares it with the teacher.
bool isShareRole(const std::optional<QString> &role);

enum class LibrarySourceFilter { all, local, remote };

namespace LibrarySources {
const QList<LibrarySourceFilter> &allFilters();
QString rawText(LibrarySourceFilter filter);
std::optional<LibrarySourceFilter> fromRawText(const QString &text);
QString label(LibrarySourceFilter filter);
} // namespace LibrarySources

// The item whose folder, favourite mark and tags the "Classer" sheet edits.
struct OrganizeTarget
{
    QString id;
    QString title;
    QString primaryKey;
    QStringList fallbacks;
    bool operator==(const OrganizeTarget &) const = default;
};

// The library's copy of what the workspace publishes.
struct WorkspaceObserverState
{
    QList<SiteSyncRecord> records;
    QList<SiteDesignSummary> remoteDesigns;
    QSet<QUuid> syncing;
    bool refreshing = false;
    bool operator==(const WorkspaceObserverState &) const = default;
};

// The machine as the library's texts name it.
QString machineName();

} // namespace lumetra
