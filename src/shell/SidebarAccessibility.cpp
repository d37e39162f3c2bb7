/*
 * Gives Qt's accessibility layer hand-written interfaces for two list views inside an
 * `EditorSidebar`. `install` registers `factory`, which answers with a `List` for a view that has
 * one of the two object names and a sidebar among its ancestors. `List` makes a `Row` when a child
 * is first asked for and keeps it registered under its row number. A `Row` holds only the view and
 * that number: each question goes back to the model, and a press goes on to the sidebar.
 */
#include "shell/SidebarAccessibility.h"

#include "shell/EditorSidebar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace lumetra::SidebarAccessibility {

namespace {

EditorSidebar *sidebarOf(QListView *view)
{
    // Starts at the parent, since the view itself is never the sidebar, and climbs until a cast
    // succeeds. A null view or a chain without a sidebar gives null.
    for (QObject *up = view ? view->parent() : nullptr; up; up = up->parent()) {
        if (auto *sidebar = qobject_cast<EditorSidebar *>(up))
            return sidebar;
    }
    return nullptr;
}

// One row; it reads the row afresh each time, so it stays right across rebuilds of the list.
class Row : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    Row(QListView *view, int row)
        : m_view(view)
        , m_row(row)
    {
    }

    QModelIndex index() const
    {
        // An invalid index stands for a view that has been deleted or has no model; the other
        // methods test for it before they touch `m_view`.
        return m_view && m_view->model() ? m_view->model()->index(m_row, 0) : QModelIndex();
    }
    RowKind kind() const
    {
        EditorSidebar *sidebar = sidebarOf(m_view);
        // Without a sidebar the row counts as a header, which makes it plain text that cannot be
        // pressed.
        return sidebar ? sidebar->rowKind(index()) : RowKind::Header;
    }
    bool actionable() const
    {
        const QModelIndex at = index();
        return at.isValid() && kind() != RowKind::Header && (at.flags() & Qt::ItemIsEnabled);
    }

    bool isValid() const override { return index().isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_view && m_view->window() ? m_view->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        // Leads back to the view's `List` through Qt's own lookup, so the row keeps no pointer to
        // it.
        return QAccessible::queryAccessibleInterface(m_view.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const QModelIndex at = index();
        if (!at.isValid() || t != QAccessible::Name)
            return {};
        const QString name = at.data(Qt::AccessibleTextRole).toString();
        // The accessible text wins when the model gives one; otherwise the visible text is the
        // name.
        return name.isEmpty() ? at.data(Qt::DisplayRole).toString() : name;
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        const QRect local = m_view->visualRect(at);
        // `visualRect` is in viewport coordinates, so the viewport does the mapping to the screen,
        // not the view.
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        switch (kind()) {
        case RowKind::Moment:
            return QAccessible::Button;
        case RowKind::Pane:
            return QAccessible::ListItem;
        case RowKind::Header:
            break;
        }
        return QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QModelIndex at = index();
        if (!at.isValid())
            return s;
        s.disabled = !(at.flags() & Qt::ItemIsEnabled);
        s.invisible = m_view->isRowHidden(m_row);
        // Only pane rows report a selection; moment rows are buttons and have none.
        if (kind() == RowKind::Pane) {
            s.selectable = true;
            s.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(at);
        }
        s.focusable = actionable();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the press action only through this cast, because `Row` inherits the action
        // interface beside the main one.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return actionable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &action) override
    {
        // Tested again here because the row may have become a header, disabled or gone since the
        // action names were read.
        if (action != pressAction() || !actionable())
            return;
        if (EditorSidebar *sidebar = sidebarOf(m_view))
            sidebar->activate(index());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Becomes null by itself when the view is deleted, and a registered row then reports itself as
    // invalid.
    QPointer<QListView> m_view;
    int m_row = 0;
};

class List : public QAccessibleWidget
{
public:
    explicit List(QListView *view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }
    ~List() override
    {
        // Qt's registry owns the registered rows, so they are removed there by identifier rather
        // than deleted directly.
        for (QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }
    QListView *view() const { return static_cast<QListView *>(widget()); }
    int rows() const { return view()->model() ? view()->model()->rowCount() : 0; }

    int childCount() const override { return rows(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= rows())
            return nullptr;
        // One row number keeps one interface for the life of the list. `indexOfChild` compares
        // pointers and relies on that.
        auto it = m_rows.constFind(index);
        if (it == m_rows.cend())
            it = m_rows.insert(index,
                               QAccessible::registerAccessibleInterface(new Row(view(), index)));
        return QAccessible::accessibleInterface(it.value());
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            // Rows stay registered when the list shrinks. If it goes from 5 rows to 3, the one
            // kept for row 4 answers -1 here, and `child(4)` gives null.
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < rows() ? it.key() : -1;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The point comes in screen coordinates, while `indexAt` expects those of the viewport.
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    // Row number to registered identifier; mutable because the const `child` fills it on demand.
    mutable QHash<int, QAccessible::Id> m_rows;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *view = qobject_cast<QListView *>(object);
    if (view &&
        (view->objectName() == u"studioSections"_s || view->objectName() == u"sidebarMoments"_s) &&
        sidebarOf(view))
        return new List(view);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

void install()
{
    // The static is initialised once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace lumetra::SidebarAccessibility
