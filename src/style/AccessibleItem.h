#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace lumetra {

// A pressable item drawn inside a widget (a timeline block, a menu button's item): a leaf of the
// accessibility tree with a name, a place and one press action, gone with its owner.
class AccessibleItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleItem(QWidget *owner, QAccessible::Role role);

    bool isValid() const override { return m_owner; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return m_role; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    QWidget *owner() const { return m_owner; }
    virtual QString name() const = 0;
    // In the owner's coordinates.
    virtual QRect localRect() const { return m_owner ? m_owner->rect() : QRect(); }
    virtual bool enabled() const { return true; }
    virtual void press() = 0;

private:
    QPointer<QWidget> m_owner;
    QAccessible::Role m_role;
};

// The items a widget's interface shows as its children, made once per key and registered with
// the accessibility framework, which hands out their ids; released with the interface.
template <typename Key> class AccessibleItems
{
public:
    AccessibleItems() = default;
    AccessibleItems(const AccessibleItems &) = delete;
    AccessibleItems &operator=(const AccessibleItems &) = delete;
    ~AccessibleItems()
    {
        for (const QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }
    QAccessibleInterface *item(const Key &key, const std::function<AccessibleItem *()> &make)
    {
        if (!m_ids.contains(key))
            m_ids.insert(key, QAccessible::registerAccessibleInterface(make()));
        return QAccessible::accessibleInterface(m_ids.value(key));
    }

private:
    QHash<Key, QAccessible::Id> m_ids;
};

} // namespace lumetra
