#pragma once

#include "editor/ScenarioCommands.h"

#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QMenuBar;
class QWidget;

namespace lumetra {

class FocusedEditorActions;

// The application's own menu items as actions shared by every window: their enabled state
// follows the focused editor's record, and each is run with the record read when chosen.
class ScenarioMenus : public QObject
{
    Q_OBJECT

public:
    ScenarioMenus(FocusedEditorActions &focused, std::function<void(const QString &)> openWindow,
                  QObject *parent = nullptr);

    // Fills a window's menu bar: File, Edit (the window's undo and redo), View, "Scénario".
    void install(QMenuBar *bar, const QList<QAction *> &fileExtras, QAction *undo, QAction *redo);
    // Makes the shortcuts work in a window without a menu bar.
    void addShortcutsTo(QWidget *window);

    QAction *action(ScenarioCommand::Id id) const;
    const QList<QAction *> &actions() const { return m_actions; }

private:
    void refresh();

    FocusedEditorActions &m_focused;
    std::function<void(const QString &)> m_openWindow;
    QList<ScenarioCommand> m_commands;
    QList<QAction *> m_actions;
};

} // namespace lumetra
