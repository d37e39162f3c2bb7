#pragma once

#include "shell/SidebarAccessibility.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QPushButton;
class QStackedWidget;

namespace lumetra {

class EditorState;
class SidebarMoments;
class SiteSearchBar;
class SiteSearchModel;
class SiteSearchResults;

// The left column of an editor window: the site search bar, the pane rows, the moment list
// (a model keyed by moment id, drawn by SidebarMomentDelegate), and the add-moment button. While a
// site search query is typed, its results take the place of the rows and the button.
class EditorSidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 210;
    static constexpr int idealWidth = 250;
    static constexpr int maximumWidth = 340;

    EditorSidebar(EditorState &state, SiteSearchModel &siteSearch, QWidget *parent = nullptr);

    QLineEdit *searchField() const;
    SiteSearchBar *searchBar() const { return m_search; }
    SiteSearchResults *searchResults() const { return m_results; }
    // The section headers and the pane rows.
    QListWidget *list() const { return m_list; }
    QListView *momentList() const { return m_momentList; }
    SidebarMoments *moments() const { return m_moments; }
    QLabel *emptyLabel() const { return m_empty; }
    QPushButton *addButton() const { return m_add; }

    // A row of the pane list or of the moment list.
    SidebarAccessibility::RowKind rowKind(const QModelIndex &index) const;
    // What a click on the row does: a pane row shows its pane, a moment row reveals the moment.
    void activate(const QModelIndex &index);

private:
    void rebuildPanes();
    void syncSelection();
    void syncSearch();
    void syncEmpty();
    void showMomentMenu(const QPoint &position);
    QListWidgetItem *addHeader(const QString &text);

    EditorState &m_state;
    SiteSearchModel &m_siteSearch;
    SiteSearchBar *m_search = nullptr;
    SiteSearchResults *m_results = nullptr;
    QStackedWidget *m_content = nullptr;
    QListWidget *m_list = nullptr;
    SidebarMoments *m_moments = nullptr;
    QListView *m_momentList = nullptr;
    QLabel *m_empty = nullptr;
    QPushButton *m_add = nullptr;
    bool m_syncing = false;
};

} // namespace lumetra
