#pragma once

#include "editor/EditorActions.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace lumetra {

// The record of the editor window that is the active window, or none: the menus read it when
// chosen and enable their scenario items while it is present.
class FocusedEditorActions : public QObject
{
    Q_OBJECT

public:
    // The active window changed: `owner` is its editor, or null for any other window or none.
    void setFocused(QObject *owner, std::optional<EditorActions> actions);
    // An editor that goes away withdraws its record when it was the focused one.
    void withdraw(QObject *owner);

    const std::optional<EditorActions> &current() const { return m_actions; }
    QObject *owner() const { return m_owner; }

signals:
    void changed();

private:
    QPointer<QObject> m_owner;
    std::optional<EditorActions> m_actions;
};

} // namespace lumetra
