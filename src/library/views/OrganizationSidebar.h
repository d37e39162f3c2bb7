#pragma once

#include "library/LibrarySidebarCounts.h"
#include "library/LibrarySidebarItem.h"
#include "library/OrganizationStore.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QToolButton;

namespace lumetra {

// The library sidebar: the collections, the folders visible for the account and the tags, each
// with its count. Choosing a row sets the selection; texts dropped on a folder row (item keys)
// go to onDropOntoFolder, which decides whether the drop is taken.
class OrganizationSidebar : public QWidget
{
    Q_OBJECT
public:
    // The drag type of the library's rows: item keys, one a line. Folder rows take nothing else,
    // so text dragged in from another application never files anything.
    static constexpr const char *itemKeysMime = "application/x-lumetra-item-keys";

    explicit OrganizationSidebar(OrganizationStore &organization, QWidget *parent = nullptr);

    std::optional<LibrarySidebarItem> selection() const { return m_selection; }
    void setSelection(const std::optional<LibrarySidebarItem> &selection);
    void setAccountKey(const std::optional<QString> &accountKey);
    void setCounts(const LibrarySidebarCounts &counts);
    void setTags(const QList<OrganizationStore::TagCount> &tags);

    std::function<bool(const QString &folderID, const QStringList &texts)> onDropOntoFolder;
    std::function<void()> onCreateFolder;
    std::function<void(const ScenarioOrgFolder &)> onRenameFolder;
    std::function<void(const ScenarioOrgFolder &)> onDeleteFolder;

    QListWidget *list() const { return m_list; }
    QToolButton *newFolderButton() const { return m_newFolder; }
    // The row of an item, or null when the sidebar does not show it.
    QListWidgetItem *row(const LibrarySidebarItem &item) const;
    // The context menu of a folder row, as a right click opens it.
    QMenu *folderMenu(const QString &folderID);
    // Hands a drop of texts to onDropOntoFolder for the folder; what a drop on the row does.
    bool dropOntoFolder(const QString &folderID, const QStringList &texts);

signals:
    void selectionChanged(const std::optional<LibrarySidebarItem> &selection);

private:
    void rebuild();
    void highlightSelection();

    OrganizationStore &m_organization;
    std::optional<LibrarySidebarItem> m_selection;
    std::optional<QString> m_accountKey;
    LibrarySidebarCounts m_counts;
    QList<OrganizationStore::TagCount> m_tags;
    QListWidget *m_list = nullptr;
    QToolButton *m_newFolder = nullptr;
    QPointer<QMenu> m_menu;
    bool m_rebuilding = false;
};

} // namespace lumetra
