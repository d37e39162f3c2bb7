#pragma once

#include "ai/accounts/AIServices.h"
#include "editor/AppServices.h"
#include "editor/DocumentController.h"
#include "editor/FocusedEditorActions.h"
#include "editor/LaunchOptions.h"
#include "library/OrganizationStore.h"
#include "richtext/FormulaImages.h"
#include "shell/ScenarioMenus.h"
#include "shell/WindowRegistry.h"
#include "site/sync/SiteAccountModel.h"
#include "welcome/AppUpdater.h"
#include "welcome/HelpCenter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QSettings;
class QWindow;

namespace lumetra {

class DesktopBrowser;
class SiteSearchService;
class EditorWindow;

// The application: the process's services, its single windows by identifier, one editor
// window per open document, the shared menus, and the launch rules (only the start window at
// launch, files from the command line in editor windows, nothing restored).
class LumetraApp : public QObject
{
    Q_OBJECT

public:
    explicit LumetraApp(LaunchOptions options, QObject *parent = nullptr);
    ~LumetraApp() override;

    // Opens the files given on the command line, or the start window when there are none
    // (or none could be opened).
    void start(const QStringList &files);

    WindowRegistry &windows() { return m_windows; }
    ScenarioMenus &menus() { return m_menus; }
    DocumentController &controller() { return m_controller; }
    EditorWindow *editorFor(OpenDocument *document) const;
    const LaunchOptions &options() const { return m_options; }
    const AppServices &services() const { return m_services; }
    // The web-service account, made once launching has finished (or earlier, by a first use).
    SiteAccountModel &siteAccount();
    SiteSearchService &siteSearch();

private:
    void openEditor(OpenDocument *document);
    void focusChanged(QWindow *focused);
    QWidget *makeSettings();
    AIServices &ai();
    // Stages what the windows of the record (of every record without one) have not staged yet.
    void stageOpenDocuments(const std::optional<QUuid> &record);

    LaunchOptions m_options;
    // Made once, before anything that is handed them, and outliving it.
    FocusedEditorActions m_focusedEditor;
    OrganizationStore m_organization{OrganizationStore::defaultFilePath()};
    HelpCenter m_help;
    AppUpdater m_updater;
    // Typeset by the helper process, started on the first formula of any window.
    FormulaImages m_formulas;
    AppServices m_services{m_focusedEditor, m_organization, m_help, m_updater, m_formulas};
    // Made when a window first needs them: reading the ChatGPT account asks the keyring.
    std::unique_ptr<AIServices> m_ai;
    // What the account model is made over, outliving it.
    std::unique_ptr<QSettings> m_siteDefaults;
    std::unique_ptr<QNetworkAccessManager> m_siteNetwork;
    std::unique_ptr<DesktopBrowser> m_siteBrowser;
    std::unique_ptr<SiteAccountModel> m_siteAccount;
    // Made when a window first searches the site; its hidden page goes before the application.
    std::unique_ptr<SiteSearchService> m_siteSearch;
    bool m_siteAccountScheduled = false;
    // Before the windows, so that it outlives those that show its documents.
    DocumentController m_controller;
    WindowRegistry m_windows;
    ScenarioMenus m_menus;
    QHash<OpenDocument *, QPointer<EditorWindow>> m_editors;
};

} // namespace lumetra
