/*
 * Answers assistive technology about an item painted inside a widget by deriving its window, place
 * and state from that owner, which is held weakly, so a destroyed owner leaves the item nameless,
 * empty and disabled.
 */
#include "style/AccessibleItem.h"

namespace lumetra {

AccessibleItem::AccessibleItem(QWidget *owner, QAccessible::Role role)
    : m_owner(owner)
    , m_role(role)
{
}

QWindow *AccessibleItem::window() const
{
    return m_owner ? m_owner->window()->windowHandle() : nullptr;
}

QAccessibleInterface *AccessibleItem::parent() const
{
    return QAccessible::queryAccessibleInterface(m_owner);
}

QString AccessibleItem::text(QAccessible::Text t) const
{
    return t == QAccessible::Name && m_owner ? name() : QString();
}

QRect AccessibleItem::rect() const
{
    if (!m_owner)
        return {};
    const QRect local = localRect();
    return QRect(m_owner->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State AccessibleItem::state() const
{
    QAccessible::State state;
    state.disabled = !m_owner || !enabled();
    return state;
}

void *AccessibleItem::interface_cast(QAccessible::InterfaceType type)
{
    // The cast adjusts the pointer to the second base class, which a plain this turned into void
    // would miss.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                : nullptr;
}

void AccessibleItem::doAction(const QString &action)
{
    // Checked again here, since a client may request an action whatever state was reported.
    if (m_owner && enabled() && action == pressAction())
        press();
}

} // namespace lumetra
