#pragma once

#include "site/library/SiteLibraryActions.h"
#include "site/library/SiteLibraryHost.h"
#include "site/library/SiteLibraryListing.h"
#include "site/library/SiteLibraryModel.h"
#include "site/library/SiteLibraryOrganizer.h"
#include "site/library/SiteLibraryRemoval.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace lumetra {

class FA;
class FolderEditorSheet;
class LibraryFilterBar;
class OrganizationSidebar;
class ScenarioOrganizationSheet;
class SiteAccountMenu;
class SiteConnectionButton;
class SiteLibraryList;

// The account library: the organization sidebar, the header with its count and source picker,
// the filter bar, the list of scenarios or its empty state, the toolbar (new folder, refresh,
// account menu) and the sheets and confirmations of the library's actions.
class SiteLibraryShellView : public QWidget
{
    Q_OBJECT
public:
    struct Hooks
    {
        // What the library asks of the application; none opens nothing.
        std::unique_ptr<SiteLibraryHost> library;
        // Shows the conflict sheet of a record; the sheet's close ends the examination.
        std::function<QDialog *(const QUuid &, SiteSyncWorkspace &, QWidget *parent)> examine;
    };

    SiteLibraryShellView(SiteAccountModel &model, OrganizationStore &organization, Hooks hooks = {},
                         QWidget *parent = nullptr);
    ~SiteLibraryShellView() override;

    SiteLibraryModel &library() { return *m_library; }
    OrganizationSidebar *sidebar() const { return m_sidebar; }
    LibraryFilterBar *filterBar() const { return m_filterBar; }
    SiteLibraryList *list() const { return m_list; }
    QLineEdit *searchField() const { return m_search; }
    QAction *newFolderAction() const { return m_newFolder; }
    QAction *refreshAction() const { return m_refresh; }
    SiteAccountMenu *accountMenu() const { return m_accountMenu; }
    QWidget *accountStrip() const { return m_strip; }
    SiteConnectionButton *connectionButton() const { return m_connection; }
    QLabel *headerTitle() const { return m_title; }
    QLabel *headerCount() const { return m_count; }
    QPushButton *renameFolderButton() const { return m_rename; }
    QToolButton *deleteFolderButton() const { return m_deleteFolder; }
    QWidget *sourcePicker() const { return m_sources; }
    QToolButton *sourceButton(LibrarySourceFilter filter) const;
    QWidget *emptyState() const { return m_empty; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QPushButton *emptyReset() const { return m_emptyReset; }
    // The sheet or dialog on screen, if any.
    QDialog *openSheet() const { return m_sheet; }

    // Rebuilds everything from the library's state; changes call it themselves.
    void rebuild();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeDetail();
    void present(QDialog *dialog, std::function<void()> onClosed);
    void showFolderEditor(std::optional<ScenarioOrgFolder> editing);
    void confirmFolderDeletion(const ScenarioOrgFolder &folder);
    void syncConfirmation();
    void syncOrganizing();
    void syncExamining();

    std::unique_ptr<SiteLibraryHost> m_host;
    std::unique_ptr<SiteLibraryModel> m_library;
    std::function<QDialog *(const QUuid &, SiteSyncWorkspace &, QWidget *)> m_examine;
    OrganizationSidebar *m_sidebar = nullptr;
    LibraryFilterBar *m_filterBar = nullptr;
    SiteLibraryList *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    QToolBar *m_toolBar = nullptr;
    QAction *m_newFolder = nullptr;
    QAction *m_refresh = nullptr;
    SiteAccountMenu *m_accountMenu = nullptr;
    QWidget *m_strip = nullptr;
    SiteConnectionButton *m_connection = nullptr;
    FA *m_folderIcon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_rename = nullptr;
    QToolButton *m_deleteFolder = nullptr;
    QWidget *m_sources = nullptr;
    QButtonGroup *m_sourceGroup = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyDescription = nullptr;
    QPushButton *m_emptyReset = nullptr;
    QPointer<QDialog> m_sheet;
    QPointer<QMessageBox> m_confirmation;
    QPointer<QDialog> m_conflict;
    bool m_rebuilding = false;
};

} // namespace lumetra
