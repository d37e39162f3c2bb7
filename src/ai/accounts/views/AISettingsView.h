#pragma once

#include "ai/clients/AIProvider.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lumetra {

class AIAccountConnections;
class AIAccountSettingsPanel;
class AISettingsStore;
class AISetupModel;
class AIStatusLine;
class TeacherProfileSection;

// The assistant settings screen: the service, its key, address or account, the model, and the
// teacher profile. Keeps only transient view state; everything else lives in the store, the
// setup model and the account connections.
class AISettingsView : public QWidget
{
    Q_OBJECT
public:
    struct Tools
    {
        // Whether the command-line tool of an account provider is installed.
        std::function<bool(AIProvider)> installed;
        // The key-based setup; the default one reaches the keyring and the services.
        std::function<std::unique_ptr<AISetupModel>()> makeSetup;
    };

    // `firstSection`, when given, is shown above the assistant sections (the save folder).
    AISettingsView(AISettingsStore &settings, AIAccountConnections &accounts,
                   QWidget *firstSection = nullptr, Tools tools = {}, QWidget *parent = nullptr);
    ~AISettingsView() override;

    QString connectionTitle() const;
    bool manualModel() const { return m_manualModel; }
    bool advancedExpanded() const { return m_advanced; }
    bool cliInstalled() const { return m_cliInstalled; }
    AISetupModel &setup() const { return *m_setup; }

    QComboBox *servicePicker() const { return m_service; }
    QLineEdit *keyField() const { return m_key; }
    QPushButton *mainButton() const { return m_main; }
    QComboBox *modelPicker() const { return m_modelPicker; }
    AIAccountSettingsPanel *accountPanel() const { return m_panel; }
    TeacherProfileSection *profileSection() const { return m_profile; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Return, left unused by the focused field, runs the main button of the screen.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void prepare(bool detectLocal);
    void checkTool();
    void configurationChanged();
    void setManualModel(bool manual);

    AISettingsStore &m_settings;
    AIAccountConnections &m_accounts;
    Tools m_tools;
    std::unique_ptr<AISetupModel> m_setup;
    bool m_advanced = false;
    bool m_manualModel = false;
    bool m_cliInstalled = true;
    QString m_watchedKey;

    QComboBox *m_service = nullptr;
    QFormLayout *m_assistantForm = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_installLink = nullptr;
    QLineEdit *m_endpoint = nullptr;
    QLineEdit *m_key = nullptr;
    QLabel *m_keyLink = nullptr;
    QLabel *m_assistantFooter = nullptr;
    AIAccountSettingsPanel *m_panel = nullptr;
    QGroupBox *m_modelSection = nullptr;
    QFormLayout *m_modelForm = nullptr;
    QComboBox *m_modelPicker = nullptr;
    QLabel *m_modelHint = nullptr;
    QWidget *m_busyRow = nullptr;
    QWidget *m_idleRow = nullptr;
    QPushButton *m_main = nullptr;
    AIStatusLine *m_status = nullptr;
    QLabel *m_modelFooter = nullptr;
    QGroupBox *m_advancedSection = nullptr;
    QToolButton *m_disclosure = nullptr;
    QWidget *m_advancedBody = nullptr;
    QFormLayout *m_advancedForm = nullptr;
    QLineEdit *m_advancedEndpoint = nullptr;
    QLineEdit *m_advancedKey = nullptr;
    QCheckBox *m_manualSwitch = nullptr;
    QLineEdit *m_manualField = nullptr;
    QPushButton *m_removeKey = nullptr;
    QPushButton *m_resetEndpoint = nullptr;
    QLabel *m_advancedFooter = nullptr;
    TeacherProfileSection *m_profile = nullptr;
};

} // namespace lumetra
