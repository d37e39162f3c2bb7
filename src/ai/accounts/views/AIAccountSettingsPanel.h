#pragma once

#include <QWidget>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace lumetra {

class AIAccountConnections;
class AISettingsStore;
class AIStatusLine;
class ChatGPTAuth;
class FA;

// The account, model and effort controls of the providers used through the teacher's own
// account. Holds no state: it shows the three objects and every action is a call into them.
class AIAccountSettingsPanel : public QWidget
{
    Q_OBJECT
public:
    AIAccountSettingsPanel(AISettingsStore &settings, ChatGPTAuth &chatgpt,
                           AIAccountConnections &accounts, QWidget *parent = nullptr);

    // The account can be used by the assistant now.
    bool ready() const;
    // The title of the main button.
    QString title() const;

    QPushButton *mainButton() const { return m_main; }
    QComboBox *accountPicker() const { return m_accountPicker; }
    QComboBox *modelPicker() const { return m_modelPicker; }
    QComboBox *effortPicker() const { return m_effortPicker; }
    AIStatusLine *status() const { return m_status; }
    QLabel *footer() const { return m_footer; }

    // Reads the three objects again.
    void refresh();

private:
    AISettingsStore &m_settings;
    ChatGPTAuth &m_chatgpt;
    AIAccountConnections &m_accounts;
    QGroupBox *m_section = nullptr;
    QFormLayout *m_form = nullptr;
    QLabel *m_accountValue = nullptr;
    QComboBox *m_accountPicker = nullptr;
    QWidget *m_plan = nullptr;
    FA *m_planIcon = nullptr;
    QLabel *m_planText = nullptr;
    QComboBox *m_modelPicker = nullptr;
    QComboBox *m_effortPicker = nullptr;
    QWidget *m_busyRow = nullptr;
    QWidget *m_idleRow = nullptr;
    QPushButton *m_main = nullptr;
    QWidget *m_chatGPTActions = nullptr;
    QPushButton *m_otherAccount = nullptr;
    QPushButton *m_signOut = nullptr;
    QPushButton *m_remove = nullptr;
    AIStatusLine *m_status = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace lumetra
