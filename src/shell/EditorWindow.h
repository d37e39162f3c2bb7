#pragma once

#include "ai/accounts/AIServices.h"
#include "assistant/panel/AssistantModel.h"
#include "editor/AppServices.h"
#include "editor/EditorCommand.h"
#include "editor/EditorPane.h"
#include "editor/EditorState.h"
#include "library/OrganizationStore.h"
#include "shell/EditorMarkdownHooks.h"
#include "site/sync/SiteAccountModel.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QActionGroup;
class QSplitter;
class QStackedWidget;

namespace lumetra {

class CollaborationSession;
class CollaborationToolbarButton;
class EditorSidebar;
class SiteSearchModel;
class SiteSearchService;
class SiteSearching;
class OpenDocument;
class ReadOnlyBanner;
class DocumentSync;
class SiteAccountModel;
class SessionCollaboration;

// A document window: the studio (sidebar, detail pane, assistant inspector and toolbar) over
// the window's EditorState, with its sheets, dialogs and alert. Closing it saves a JSON
// document, asks where to save an edited untitled one, and never drops an edit silently.
class EditorWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize minimumSize{940, 600};
    static constexpr QSize defaultSize{1320, 840};
    static constexpr int focusReleaseDelayMs = 250;
    static constexpr int welcomeCloseDelayMs = 350;

    struct Hooks
    {
        std::function<void(const QString &windowId)> openWindow;
        std::function<void(const QString &windowId)> closeWindow;
        // Makes the window's panes but the assistant's; EditorPanes::make when not set.
        std::function<std::unique_ptr<EditorPane>(StudioPane, const PaneContext &)> makePane;
        // The assistant engine's turn; the real one when not set.
        AssistantModel::Respond assistantRespond;
        // The application's AI settings and accounts; a window opened on its own (a test, a
        // benchmark) makes its own when not set.
        AIServices *ai = nullptr;
        // The site search engine; one of the window's own when not set.
        SiteSearching *siteSearch = nullptr;
        // The web-service account, asked once the window shows its editor; none: no sync.
        std::function<SiteAccountModel *()> siteAccount;
        // Shows a synced record in a document window; throws UserError.
        std::function<void(const QUuid &)> openRecord;
    };

    EditorWindow(OpenDocument *document, EditorContext context, const AppServices &services,
                 Hooks hooks, QWidget *parent = nullptr);
    ~EditorWindow() override;

    EditorState &state() { return m_state; }
    OpenDocument *document() const { return m_document; }
    EditorSidebar *sidebar() const { return m_sidebar; }
    ReadOnlyBanner *readOnlyBanner() const { return m_banner; }
    // The document's link to the account; none before the window shows or without an account.
    DocumentSync *documentSync() const { return m_documentSync.get(); }
    QStackedWidget *detail() const { return m_detail; }
    QWidget *inspector() const { return m_inspector; }
    // The window's one conversation, shown by the assistant pane and the inspector.
    AssistantModel *assistant() const { return m_assistant.get(); }
    EditorPane *pane(StudioPane pane) const;
    QAction *action(EditorCommand command) const { return m_actions.value(command); }
    // The keys the library files this document under; none for an untitled document.
    std::optional<OrganizationStore::ItemKeys> currentOrgKeys() const;

    // The presence of co-editors in this window, for its whole life.
    CollaborationSession *collaboration() const { return m_collaboration; }
    CollaborationToolbarButton *collaborationButton() const { return m_collaborationButton; }
    // The toolbar item of the button: shown with a synced document or the demo.
    QAction *collaborationAction() const { return m_collaborationAction; }
    SiteAccountModel *siteAccount() const { return m_siteAccount; }

    // Asks for a JSON file and goes on there; false when cancelled or failed (the failure is
    // shown).
    bool saveAs();
    // Closes the window as the document controller asks: no saving, no question.
    void closeForController();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Ctrl+Z and its redo in a field of this window go to the document's undo.
    bool takeUndoKeys(QObject *watched, QEvent *event);
    void buildToolbar();
    void buildStudio();
    std::unique_ptr<EditorPane> makeAssistantPane();
    void refreshPane();
    void revealFocusedMoment();
    void refreshToolbar();
    void refreshTitle();
    void presentSheet();
    void presentMessage();
    void presentOrganization();
    void presentReplacement();
    void presentDeletion();
    void presentDiskConflict();
    // A field of this window (or of its expanded editors) where the keys go into text.
    bool typesText(const QWidget *widget) const;
    void refreshReadOnly();
    bool settleBeforeClose();
    void attachAccount();
    void accountClicked();
    void refreshSyncLabel();
    void presentSync();
    // Collaboration: the account joined once shown, the co-editors button, the presence loop of
    // the document's record and the viewer's read-only state follow the account and the record.
    void attachSiteAccount();
    void refreshCollaboration();
    void presentShare();

    QPointer<OpenDocument> m_document;
    // The title's figures (null until summed) and the scenario they were summed from.
    QString m_subtitle;
    Scenario m_subtitleOf;
    AppServices m_services;
    EditorState m_state;
    Hooks m_hooks;
    std::unique_ptr<AIServices> m_ownAI;
    AIServices &m_ai;
    std::unique_ptr<EditorMarkdownHooks> m_markdownHooks;
    std::unique_ptr<AssistantModel> m_assistant;
    SiteSearchModel *m_siteSearch = nullptr;
    EditorSidebar *m_sidebar = nullptr;
    ReadOnlyBanner *m_banner = nullptr;
    QStackedWidget *m_detail = nullptr;
    std::map<StudioPane, std::unique_ptr<EditorPane>> m_panes;
    QWidget *m_inspector = nullptr;
    QSplitter *m_splitter = nullptr;
    QActionGroup *m_layouts = nullptr;
    QList<QAction *> m_boardOnly;
    QHash<EditorCommand, QAction *> m_actions;
    bool m_shown = false;
    bool m_closingForController = false;
    bool m_presenting = false;
    bool m_askingAboutFile = false;
    CollaborationSession *m_collaboration = nullptr;
    CollaborationToolbarButton *m_collaborationButton = nullptr;
    QAction *m_collaborationAction = nullptr;
    QPointer<SiteAccountModel> m_siteAccount;
    QPointer<QObject> m_watchedWorkspace;
    std::optional<SyncDocumentIdentity> m_collaborationIdentity;
    bool m_collaborationDemo = false;
    std::unique_ptr<SessionCollaboration> m_presence;
    // Last: it stages into the account's workspace from the window's state when it goes.
    std::unique_ptr<DocumentSync> m_documentSync;
};

} // namespace lumetra
