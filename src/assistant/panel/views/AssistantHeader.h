#pragma once

#include <QWidget>

class QMenu;
class QToolButton;

namespace lumetra {

class AISettingsStore;
class AssistantRunGuard;
class IconButton;

// The assistant panel's header: its badge and title, the service and model menu, and the new
// conversation and settings buttons.
class AssistantHeader : public QWidget
{
    Q_OBJECT
public:
    AssistantHeader(AISettingsStore &settings, const AssistantRunGuard &guard,
                    QWidget *parent = nullptr);

    // The service and model menu, filled as it opens.
    QMenu *modelMenu() const { return m_menu; }
    QToolButton *modelMenuButton() const { return m_menuButton; }
    void fillModelMenu();
    IconButton *newConversationButton() const { return m_newConversation; }
    IconButton *settingsButton() const { return m_settingsButton; }
    // The menu's title names the service and model once a request can go.
    void refresh(bool ready, const QString &modelName, bool busy, bool canStartOver);

signals:
    void newConversationRequested();
    void settingsRequested();

private:
    AISettingsStore &m_settings;
    const AssistantRunGuard &m_guard;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    IconButton *m_newConversation = nullptr;
    IconButton *m_settingsButton = nullptr;
};

} // namespace lumetra
