/*
 * Presents the sidebar's list to assistive technologies as a list whose rows can be read and
 * pressed one by one. install() hands Qt a factory that answers only for the list named
 * studioSections inside an EditorSidebar, and its answer is a List. The List makes a Row the first
 * time an index is asked for and keeps the id of that Row in m_rows. A Row stores no more than the
 * list and its index, and asks the enclosing sidebar for the kind of the row and for what a press
 * does.
 */
#include "app/views/SidebarAccessibility.h"

#include "app/views/EditorSidebar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QListWidget>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace lumetra::SidebarAccessibility {

namespace {

// Walks up the parents because the list may sit inside intermediate containers rather than
// directly in the sidebar. A null list, or one outside a sidebar, gives null.
EditorSidebar *sidebarOf(QListWidget *list)
{
    for (QObject *up = list ? list->parent() : nullptr; up; up = up->parent()) {
        if (auto *sidebar = qobject_cast<EditorSidebar *>(up))
            return sidebar;
    }
    return nullptr;
}

// One row; it reads the row afresh each time, so it stays right across rebuilds of the list.
class Row : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    Row(QListWidget *list, int row)
        : m_list(list)
        , m_row(row)
    {
    }

    // Null once the list is destroyed or has fewer rows than this index; the other methods rely on
    // this test instead of keeping the item.
    QListWidgetItem *item() const { return m_list ? m_list->item(m_row) : nullptr; }
    RowKind kind() const
    {
        EditorSidebar *sidebar = sidebarOf(m_list);
        // Header is the fallback because it is the inert kind: static text, no action, no focus.
        return sidebar && item() ? sidebar->rowKind(item()) : RowKind::Header;
    }
    bool actionable() const
    {
        return item() && kind() != RowKind::Header && (item()->flags() & Qt::ItemIsEnabled);
    }

    bool isValid() const override { return item() != nullptr; }
    // A list item is not a QObject, so there is none to return; window() supplies the native
    // window instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_list && m_list->window() ? m_list->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_list.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        QListWidgetItem *row = item();
        if (!row || t != QAccessible::Name)
            return {};
        // The accessible text wins over the visible one, which serves only when the item carries
        // none.
        const QString name = row->data(Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? row->text() : name;
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        QListWidgetItem *row = item();
        if (!row)
            return {};
        // The item's rectangle is relative to the viewport, while accessibility wants screen
        // coordinates. An item at (0, 40) in a viewport whose corner is at (100, 200) on screen is
        // reported at (100, 240).
        const QRect local = m_list->visualItemRect(row);
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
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
        QListWidgetItem *row = item();
        if (!row)
            return s;
        s.disabled = !(row->flags() & Qt::ItemIsEnabled);
        s.invisible = row->isHidden();
        // Selection is reported for pane rows alone; a moment row reads as a button, so its
        // selected state stays out.
        if (kind() == RowKind::Pane) {
            s.selectable = true;
            s.selected = row->isSelected();
        }
        s.focusable = actionable();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        // The cast to the action base matters: with two base classes, a void pointer to the Row
        // itself would not point at the action part.
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return actionable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &action) override
    {
        // Tested again at the time of the press, since the row at this index may have changed or
        // become disabled after the action names were read.
        if (action != pressAction() || !actionable())
            return;
        if (EditorSidebar *sidebar = sidebarOf(m_list))
            sidebar->activate(item());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Becomes null by itself when the list dies, so a Row that is still held elsewhere turns
    // invalid instead of dangling.
    QPointer<QListWidget> m_list;
    int m_row = 0;
};

class List : public QAccessibleWidget
{
public:
    explicit List(QListWidget *list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }
    ~List() override
    {
        // The rows are registered in Qt's accessibility cache, which owns them, so they are
        // removed by id rather than deleted directly.
        for (QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }
    QListWidget *list() const { return static_cast<QListWidget *>(widget()); }

    int childCount() const override { return list()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        // Tested before the cache is consulted: after the list shrinks, m_rows can still hold ids
        // for indexes that no longer exist.
        if (index < 0 || index >= list()->count())
            return nullptr;
        auto it = m_rows.constFind(index);
        // One Row per index is registered and then reused, so repeated queries give the same
        // interface. The map is mutable because this const method fills it.
        if (it == m_rows.cend())
            it = m_rows.insert(index,
                               QAccessible::registerAccessibleInterface(new Row(list(), index)));
        return QAccessible::accessibleInterface(it.value());
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            // A Row cached for index 7 is no longer a child once the list has 5 rows, hence -1.
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < list()->count() ? it.key() : -1;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        QListWidgetItem *item = list()->itemAt(local);
        return item ? child(list()->row(item)) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> m_rows;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *list = qobject_cast<QListWidget *>(object);
    // Returning null for other objects lets Qt go on to its remaining factories.
    if (list && list->objectName() == u"studioSections"_s && sidebarOf(list))
        return new List(list);
    return nullptr;
}

} // namespace

void install()
{
    // The static's initialiser runs once, so calling install() again does not register the factory
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace lumetra::SidebarAccessibility
