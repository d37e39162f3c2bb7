#pragma once

#include "app/BoardFigures.h"
#include "app/views/SidebarAccessibility.h"

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

namespace lumetra {

class EditorState;

// The left column of an editor window: the site search field, the pane rows and the moment
// list, and the add-moment button.
class EditorSidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 210;
    static constexpr int idealWidth = 250;
    static constexpr int maximumWidth = 340;

    explicit EditorSidebar(EditorState &state, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QPushButton *addButton() const { return m_add; }

    SidebarAccessibility::RowKind rowKind(const QListWidgetItem *item) const;
    // What a click on the row does: a pane row shows its pane, a moment row reveals the moment.
    void activate(QListWidgetItem *item);

private:
    void rebuild();
    void syncSelection();
    void syncSearch();
    void showMomentMenu(const QPoint &position);
    QListWidgetItem *addHeader(const QString &text);

    EditorState &m_state;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_content = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
    bool m_syncing = false;
    bool m_built = false;
    bool m_builtReadOnly = false;
    QList<SidebarMomentRow> m_rows;
    QStringList m_ids;
};

} // namespace lumetra
