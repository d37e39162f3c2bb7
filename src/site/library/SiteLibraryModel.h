#pragma once

#include "library/LocalFolderScanner.h"
#include "library/OrganizationStore.h"
#include "site/library/LibraryUnifiedEntry.h"
#include "site/library/SiteLibraryEntries.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumetra {

class SiteAccountModel;

// The account library without its widgets: the merged list of local files, the account's
// records and its designs on the site, the window's filters and pending confirmations, and the
// actions on one scenario. Errors of actions end in the account model's message. Main thread.
class SiteLibraryModel : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // Opens a synced record's document; none: its working file opens through openFile.
        std::function<QCoro::Task<void>(QUuid, SiteSyncWorkspace &)> openRecord;
        // Opens a scenario file in a document window; throws UserError.
        std::function<void(const QString &path)> openFile;
        // Moves a file to the trash; throws UserError. QFile::moveToTrash when not set.
        std::function<void(const QString &path)> moveToTrash;
        // Whether an open window of the record holds edits not yet staged into it.
        std::function<bool(const SiteSyncRecord &)> hasOpenEdits;
    };

    // The three confirmations: a synced record, a design only on the site, a local file.
    struct Confirmation
    {
        enum class Kind { record, remote, file };
        Kind kind = Kind::file;
        QString title;
        QString message;
        QString confirm;
        bool operator==(const Confirmation &) const = default;
    };

    SiteLibraryModel(SiteAccountModel &account, OrganizationStore &organization, Hooks hooks = {},
                     QObject *parent = nullptr);
    ~SiteLibraryModel() override;

    SiteAccountModel &account() const { return m_account; }
    OrganizationStore &organization() const { return m_organization; }
    SiteSyncWorkspace *workspace() const { return m_workspace; }
    LocalFolderScanner &scanner() { return m_scanner; }
    std::optional<QString> accountKey() const;
    const WorkspaceObserverState &wsState() const { return m_wsState; }

    // Built once per change of the files, the workspace or the library folder.
    const QList<LibraryUnifiedEntry> &allEntries();
    const LibrarySidebarCounts &sidebarCounts();
    const QList<OrganizationStore::TagCount> &availableTags();
    QList<LibraryUnifiedEntry> filteredEntries();
    // The same, as positions in allEntries(), with what the filter read of every entry.
    QList<qsizetype> filteredPositions();
    const QList<SiteLibraryEntries::Searchable> &searchables();
    QString headerTitle() const;
    std::optional<LibraryUnifiedEntry> entry(const QString &id);
    std::optional<LibraryUnifiedEntry> entryWithKey(const QString &primaryKey);

    // The window's view state.
    const SiteLibraryEntries::Filters &filters() const { return m_filters; }
    void setSelection(const std::optional<LibrarySidebarItem> &selection);
    void setSearch(const QString &search);
    void setDateFilter(LibraryDateFilter filter);
    void setTagFilter(const std::optional<QString> &tag);
    void setSortOrder(LibrarySortOrder order);
    void setSourceFilter(LibrarySourceFilter filter);
    // A folder, a tag, favourites or shared, a search or a source filter: the filter bar's
    // reset button stays visible.
    bool hasExternalFilters() const;
    // The filter bar's reset, after it cleared its date and tag filters.
    void resetExternalFilters();
    // The empty state's "Réinitialiser les filtres".
    void resetAllFilters();
    void tapTag(const QString &tag);

    std::optional<qint64> opening() const { return m_opening; }
    std::optional<QUuid> examining() const { return m_examining; }
    void setExamining(const std::optional<QUuid> &id);
    std::optional<OrganizeTarget> organizingTarget() const { return m_organizing; }
    void setOrganizingTarget(const std::optional<OrganizeTarget> &target);
    const QSet<QString> &deleting() const { return m_deleting; }

    // Reloads the local files and, when connected, refreshes the workspace; run when the window
    // appears and again whenever the workspace object or the connection changes.
    void windowShown();
    bool refreshAvailable() const;
    // "Actualiser": errors, a cancellation included, end in the message.
    void refreshNow();

    // Scenario actions; each starts at most one task and never throws.
    void open(const LibraryUnifiedEntry &entry);
    void openRecord(const QUuid &id);
    void synchronize(const QUuid &id);
    void keepCopy(const QUuid &id);
    bool sharedWithMe(std::optional<qint64> designID) const;
    bool deleteDisabled(const LibraryUnifiedEntry &entry) const;
    // Sets the pending removal, which the window shows as a confirmation.
    void requestDelete(const LibraryUnifiedEntry &entry);
    std::optional<Confirmation> pendingConfirmation() const;
    void cancelConfirmation();
    // Runs the removal shown; a record that changed while the dialog was open is asked again.
    void confirm();
    QString removalWarning(const SiteSyncRecord &record) const;
    static QString leaveWarning();

    // Organization of one entry, written under its primary key without its fallbacks.
    void toggleFavorite(const LibraryUnifiedEntry &entry);
    void moveToFolder(const LibraryUnifiedEntry &entry, const std::optional<QString> &folderID);
    bool dropOntoFolder(const QString &folderID, const QStringList &keys);
    // Throw OrganizationError for the folder editor to show.
    void createFolder(const QString &name, FolderColor color);
    void renameFolder(const ScenarioOrgFolder &folder, const QString &name, FolderColor color);
    void deleteFolder(const ScenarioOrgFolder &folder);

    // The signed-in user's id, else the cached one's.
    std::optional<qint64> userID() const;

signals:
    // Any change of the list, the filters or the pending state.
    void changed();
    void examiningChanged();
    void organizingTargetChanged();
    void confirmationChanged();

private:
    struct Pending
    {
        Confirmation::Kind kind = Confirmation::Kind::file;
        std::optional<SiteSyncRecord> record;
        std::optional<SiteDesignSummary> summary;
        std::optional<LocalScenarioFile> file;
    };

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
    std::optional<Confirmation> present(const Pending &pending) const;
    void setPending(std::optional<Pending> pending);
    static QString marker(const QUuid &id);
    bool refreshedOnce() const;

    static QCoro::Task<void> refreshRun(QPointer<SiteLibraryModel> self, quint64 epoch);
    static QCoro::Task<void> refreshButton(QPointer<SiteLibraryModel> self);
    static QCoro::Task<void> openRecordTask(QPointer<SiteLibraryModel> self, QUuid id);
    static QCoro::Task<void> downloadTask(QPointer<SiteLibraryModel> self, qint64 id);
    static QCoro::Task<void> synchronizeTask(QPointer<SiteLibraryModel> self, QUuid id);
    static QCoro::Task<void> removeRecordTask(QPointer<SiteLibraryModel> self,
                                              SiteSyncRecord record);
    static QCoro::Task<void> removeRemoteTask(QPointer<SiteLibraryModel> self,
                                              SiteDesignSummary summary);

    SiteAccountModel &m_account;
    OrganizationStore &m_organization;
    Hooks m_hooks;
    LocalFolderScanner m_scanner;
    QPointer<SiteSyncWorkspace> m_workspace;
    WorkspaceObserverState m_wsState;
    bool m_entriesDirty = true;
    QList<LibraryUnifiedEntry> m_entries;
    // Tags, counts and searchable texts follow the entries and the organization.
    bool m_tagsDirty = true;
    QList<OrganizationStore::TagCount> m_tags;
    LibrarySidebarCounts m_counts;
    QList<SiteLibraryEntries::Searchable> m_searchables;

    SiteLibraryEntries::Filters m_filters;
    std::optional<qint64> m_opening;
    std::optional<QUuid> m_examining;
    std::optional<OrganizeTarget> m_organizing;
    std::optional<Pending> m_pending;
    QSet<QString> m_deleting;

    // The refresh run keyed by the workspace and the connection; older runs are dropped.
    bool m_shown = false;
    SiteSyncWorkspace *m_refreshWorkspace = nullptr;
    bool m_refreshAvailable = false;
    quint64 m_refreshEpoch = 0;
    // The workspace whose listing has been read once: until then a record's sharing is unknown.
    QPointer<SiteSyncWorkspace> m_listed;
};

} // namespace lumetra
