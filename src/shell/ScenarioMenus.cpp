/*
 * Turns the command list into one shared set of actions and places them in menu bars. m_commands
 * and m_actions run in parallel, the same index naming a command and its action, and lookup,
 * enabling and menu building depend on that. Focus changes re-enable or disable the actions, and
 * triggering one passes on whatever editor is focused at that moment.
 */
#include "shell/ScenarioMenus.h"

#include "editor/FocusedEditorActions.h"
#include "model/L10n.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace lumetra {

ScenarioMenus::ScenarioMenus(FocusedEditorActions &focused,
                             std::function<void(const QString &)> openWindow, QObject *parent)
    : QObject(parent)
    , m_focused(focused)
    , m_openWindow(std::move(openWindow))
    , m_commands(ScenarioCommands::items())
{
    for (const ScenarioCommand &command : std::as_const(m_commands)) {
        auto *action = new QAction(L10n::tr(command.text), this);
        action->setShortcut(command.shortcut);
        // Such a shortcut fires only in windows the action belongs to, through a menu or through
        // addShortcutsTo().
        action->setShortcutContext(Qt::WindowShortcut);
        // The command is captured by copy, and the focused editor is read on each trigger rather
        // than when the action is made.
        connect(action, &QAction::triggered, this, [this, command] {
            ScenarioCommands::trigger(command, m_focused.current(), m_openWindow);
        });
        m_actions.append(action);
    }
    connect(&m_focused, &FocusedEditorActions::changed, this, &ScenarioMenus::refresh);
    refresh();
}

QAction *ScenarioMenus::action(ScenarioCommand::Id id) const
{
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        if (m_commands[i].id == id)
            return m_actions[i];
    }
    // Callers must expect null for an id absent from the command list.
    return nullptr;
}

void ScenarioMenus::refresh()
{
    const bool present = m_focused.current().has_value();
    // Commands that need no editor stay enabled even when none is focused.
    for (qsizetype i = 0; i < m_commands.size(); ++i)
        m_actions[i]->setEnabled(!m_commands[i].needsActions() || present);
}

void ScenarioMenus::install(QMenuBar *bar, const QList<QAction *> &fileExtras, QAction *undo,
                            QAction *redo)
{
    QMenu *file = bar->addMenu(L10n::tr(u"Fichier"_s));
    QMenu *edit = bar->addMenu(L10n::tr(u"Édition"_s));
    QMenu *view = bar->addMenu(L10n::tr(u"Présentation"_s));
    QMenu *scenario = bar->addMenu(L10n::tr(u"Scénario"_s));
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        const ScenarioCommand &command = m_commands[i];
        // Anything that is neither File nor View lands in the scenario menu.
        QMenu *menu = command.menu == ScenarioCommand::Menu::File   ? file
                      : command.menu == ScenarioCommand::Menu::View ? view
                                                                    : scenario;
        if (command.separatorBefore)
            menu->addSeparator();
        menu->addAction(m_actions[i]);
    }
    if (!fileExtras.isEmpty()) {
        file->addSeparator();
        file->addActions(fileExtras);
    }
    // Added last so that Quit closes the File menu, after the commands and the window's own
    // extras.
    file->addSeparator();
    // Closing the windows, rather than quitting outright, lets each one refuse its close event.
    QAction *quit = file->addAction(L10n::tr(u"Quitter"_s), qApp, &QApplication::closeAllWindows);
    quit->setShortcut(QKeySequence::Quit);
    if (undo)
        edit->addAction(undo);
    if (redo)
        edit->addAction(redo);
}

void ScenarioMenus::addShortcutsTo(QWidget *window) { window->addActions(m_actions); }

} // namespace lumetra
