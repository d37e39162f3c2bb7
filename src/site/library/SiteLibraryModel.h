#pragma once

#include "library/LocalFolderScanner.h"
#include "site/library/LibraryUnifiedEntry.h"

#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>

namespace lumetra {

class OrganizationStore;
class SiteAccountModel;
class SiteLibraryActions;
class SiteLibraryHost;
class SiteLibraryListing;
class SiteLibraryModelPrivate;
class SiteLibraryOrganizer;
class SiteLibraryRemoval;
class SiteSyncWorkspace;

// The account library without its widgets: the merged list of local files, the account's
// records and its designs on the site, the window's filters and pending confirmations, and the
// actions on one scenario. Each responsibility is one part reached from here; they share the
// library's state. Errors of actions end in the account model's message. Main thread.
class SiteLibraryModel : public QObject
{
    Q_OBJECT

public:
    // `host` may be null (nothing opens) and outlives the model.
    SiteLibraryModel(SiteAccountModel &account, OrganizationStore &organization,
                     SiteLibraryHost *host = nullptr, QObject *parent = nullptr);
    ~SiteLibraryModel() override;

    SiteAccountModel &account() const;
    OrganizationStore &organization() const;
    SiteSyncWorkspace *workspace() const;
    std::optional<QString> accountKey() const;
    const WorkspaceObserverState &wsState() const;
    LocalFolderScanner &scanner();

    // The list, its filters and what is derived from it.
    SiteLibraryListing &listing();
    // Opening, downloading and synchronising one scenario.
    SiteLibraryActions &actions();
    // Removal of one scenario and its confirmation.
    SiteLibraryRemoval &removal();
    // Folders, favourites and the classify sheet's target.
    SiteLibraryOrganizer &organizer();

    // Reloads the local files and, when connected, refreshes the workspace; run when the window
    // appears and again whenever the workspace object or the connection changes.
    void windowShown();
    bool refreshAvailable() const;
    // "Actualiser": errors, a cancellation included, end in the message.
    void refreshNow();

    // The remote design being downloaded for opening.
    std::optional<qint64> opening() const;
    // The record whose conflict sheet is open.
    std::optional<QUuid> examining() const;
    void setExamining(const std::optional<QUuid> &id);

signals:
    // Any change of the list, the filters or the pending state.
    void changed();
    void examiningChanged();
    void organizingTargetChanged();
    void confirmationChanged();

private:
    friend class SiteLibraryModelPrivate;
    std::unique_ptr<SiteLibraryModelPrivate> d;
};

} // namespace lumetra
