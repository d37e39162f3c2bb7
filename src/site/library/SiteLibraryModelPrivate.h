#pragma once

// The library's state shared by its parts; included by the parts' sources only.

#include "library/LocalFolderScanner.h"
#include "library/OrganizationStore.h"
#include "site/library/SiteLibraryActions.h"
#include "site/library/SiteLibraryEntries.h"
#include "site/library/SiteLibraryListing.h"
#include "site/library/SiteLibraryModel.h"
#include "site/library/SiteLibraryOrganizer.h"
#include "site/library/SiteLibraryRemoval.h"

#include <QPointer>
#include <QSet>

#include <exception>
#include <optional>

namespace lumetra {

class SiteLibraryHost;

class SiteLibraryModelPrivate
{
public:
    struct Pending
    {
        SiteLibraryRemoval::Confirmation::Kind kind = SiteLibraryRemoval::Confirmation::Kind::file;
        std::optional<SiteSyncRecord> record;
        std::optional<SiteDesignSummary> summary;
        std::optional<LocalScenarioFile> file;
    };

    SiteLibraryModelPrivate(SiteLibraryModel &q, SiteAccountModel &account,
                            OrganizationStore &organization, SiteLibraryHost *host);

    static SiteLibraryModelPrivate &of(SiteLibraryModel &q) { return *q.d; }

    // The host's, or one that opens nothing.
    SiteLibraryHost &host() const;
    void followWorkspace();
    void takeSnapshot();
    void invalidate();
    void touch();
    // Sets one filter; an unchanged value recomputes nothing.
    template <typename T> void changeFilter(T &filter, const T &value)
    {
        if (filter == value)
            return;
        filter = value;
        touch();
    }
    void report(const std::exception_ptr &failure);
    void report(const QString &message);
    // The signed-in user's id, else the cached one's.
    std::optional<qint64> userID() const;
    // Whether the account's listing of the current workspace has been read once: until then a
    // record's sharing is unknown.
    bool refreshedOnce() const;
    bool sharedWithMe(std::optional<qint64> designID) const;

    SiteLibraryModel &q;
    SiteAccountModel &account;
    OrganizationStore &organization;
    SiteLibraryHost *givenHost = nullptr;
    LocalFolderScanner scanner;
    QPointer<SiteSyncWorkspace> workspace;
    WorkspaceObserverState wsState;
    bool entriesDirty = true;
    QList<LibraryUnifiedEntry> entries;
    // Tags, counts and searchable texts follow the entries and the organization.
    bool tagsDirty = true;
    QList<OrganizationStore::TagCount> tags;
    LibrarySidebarCounts counts;
    QList<SiteLibraryEntries::Searchable> searchables;

    SiteLibraryEntries::Filters filters;
    std::optional<qint64> opening;
    std::optional<QUuid> examining;
    std::optional<OrganizeTarget> organizing;
    std::optional<Pending> pending;
    QSet<QString> deleting;

    // The refresh run keyed by the workspace and the connection; older runs are dropped.
    bool shown = false;
    SiteSyncWorkspace *refreshWorkspace = nullptr;
    bool refreshAvailable = false;
    quint64 refreshEpoch = 0;
    QPointer<SiteSyncWorkspace> listed;

    SiteLibraryListing listing{*this};
    SiteLibraryActions actions{*this};
    SiteLibraryRemoval removal{*this};
    SiteLibraryOrganizer organizer{*this};
};

} // namespace lumetra
