/*
 * Holds one editor's actions with their owner; a null owner always clears the actions.
 */
#include "editor/FocusedEditorActions.h"

namespace lumetra {

void FocusedEditorActions::setFocused(QObject *owner, std::optional<EditorActions> actions)
{
    if (!owner)
        actions.reset();
    const bool wasPresent = m_actions.has_value();
    const QObject *previous = m_owner;
    m_owner = owner;
    m_actions = std::move(actions);
    if (previous != owner || wasPresent != m_actions.has_value())
        emit changed();
}

void FocusedEditorActions::withdraw(QObject *owner)
{
    // An editor that has already lost the focus must not clear its successor's record.
    if (owner && m_owner == owner)
        setFocused(nullptr, std::nullopt);
}

} // namespace lumetra
