/*
 * Holds the application's shared services and windows together and routes document events between
 * them. The constructor prepares the look and language, registers a factory for each auxiliary
 * window and subscribes to the document controller; a document announced as opened then gets its
 * window in openEditor(), which records it in m_editors. Raising, closing, focus tracking and
 * staging for the account all work from that map. The AI services, the search service and the
 * account are each built at first use by an accessor, and later calls return the same object.
 */
#include "shell/LumetraApp.h"

#include "ai/accounts/AIAccountClientsStandard.h"
#include "ai/accounts/views/AISettingsView.h"
#include "ai/clients/CredentialStore.h"
#include "editor/OpenDocument.h"
#include "editor/QtTranslations.h"
#include "editor/ScenarioRules.h"
#include "model/L10n.h"
#include "model/ScenarioFolder.h"
#include "model/UserError.h"
#include "platform/SignInBrowser.h"
#include "richtext/views/KaTeXTypesetter.h"
#include "shell/Dialogs.h"
#include "shell/EditorWindow.h"
#include "shell/RecoveryOffer.h"
#include "shell/ScenarioFolderSection.h"
#include "shell/StartWindow.h"
#include "site/account/SiteBrowserAuthorization.h"
#include "site/library/DocumentSync.h"
#include "site/library/DocumentSyncObserver.h"
#include "site/library/SiteDocumentOpener.h"
#include "site/library/views/SiteAccountView.h"
#include "site/library/views/SiteConflictContent.h"
#include "site/search/views/SiteSearchWebIndex.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "style/StudioAccessibility.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"
#include "welcome/views/HelpCommands.h"
#include "welcome/views/HelpWindow.h"
#include "welcome/views/LicenseWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The account library's scenarios open in the application's document windows.
class AccountLibraryHost : public SiteLibraryHost
{
public:
    explicit AccountLibraryHost(DocumentController &controller)
        : m_controller(controller)
    {
    }

    void openFile(const QString &path) override { m_controller.open(path); }

    QCoro::Task<void> openRecord(QUuid id, SiteSyncWorkspace &workspace) override
    {
        // Nothing is awaited here: the record opens during the call itself. The co_return still
        // makes this a coroutine, so an exception from open() is kept in the task and reaches
        // whoever awaits it, not the plain caller.
        SiteDocumentOpener::open(id, workspace, m_controller);
        co_return;
    }

    // An open document counts only if its sync identity is this record's and its current scenario
    // differs from the record's local copy. A record that is open but unchanged therefore gives
    // false, as does one that is not open, and a document without an identity is passed over.
    bool hasOpenEdits(const SiteSyncRecord &record) const override
    {
        for (OpenDocument *document : m_controller.documents()) {
            const std::optional<SyncDocumentIdentity> &identity = document->document().syncIdentity;
            if (identity && identity->id == record.id &&
                !ScenarioRules::sameContent(document->currentScenario(), record.local))
                return true;
        }
        return false;
    }

private:
    DocumentController &m_controller;
};

} // namespace

LumetraApp::LumetraApp(LaunchOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_formulas(std::make_unique<KaTeXTypesetter>())
    , m_siteDefaults(std::make_unique<QSettings>())
    , m_siteNetwork(makeNetworkAccess(nullptr))
    , m_siteBrowser(std::make_unique<DesktopBrowser>())
    , m_menus(m_focusedEditor, [this](const QString &id) { m_windows.open(id); })
{
    QtTranslations::install(L10n::language());
    StudioAccessibility::ensureInstalled();
    AIClient::setAccountClients(standardAccountClients());
    // The system's appearance for every window; "--dark" darkens only the start and document
    // windows, with everything they open.
    StudioStyle::applyAppearance(*qApp);
    m_windows.add(
        u"welcome"_s,
        [this]() -> QWidget * {
            auto *window = new StartWindow(controller(), m_services,
                                           [this](const QString &id) { m_windows.open(id); });
            if (m_options.forcedDark)
                WindowAppearance::force(window, Appearance::Dark);
            m_menus.addShortcutsTo(window);
            // The start window has no menu bar; its help key still opens the help.
            auto *help = new QAction(window);
            help->setShortcut(QKeySequence::HelpContents);
            connect(help, &QAction::triggered, this, [this] { m_windows.open(u"help"_s); });
            // Being the action's parent is not enough for Qt to react to its shortcut; the action
            // must also be in the widget's own list.
            window->addAction(help);
            return window;
        },
        WindowRegistry::Placement::Centred);
    m_windows.add(u"help"_s, [this] { return new HelpWindow(m_help); });
    m_windows.add(u"license"_s, [this] {
        return new LicenseWindow(m_help, [this](const QString &id) { m_windows.open(id); });
    });
    m_windows.add(u"site-account"_s, [this]() -> QWidget * {
        SiteLibraryShellView::Hooks hooks;
        hooks.library = std::make_unique<AccountLibraryHost>(controller());
        hooks.examine = [](const QUuid &id, SiteSyncWorkspace &workspace,
                           QWidget *parent) -> QDialog * {
            return new SiteConflictView(workspace, id, parent);
        };
        // The account is asked for inside the factory, so registering this window neither builds
        // the account model nor touches the keyring.
        auto *view = new SiteAccountView(siteAccount(), m_organization, std::move(hooks));
        view->setWindowTitle(L10n::tr(u"Mon compte et mes scénarios"_s));
        view->resize(980, 660);
        return view;
    });
    m_windows.add(
        u"settings"_s, [this] { return makeSettings(); }, WindowRegistry::Placement::Centred);

    connect(&controller(), &DocumentController::opened, this, &LumetraApp::openEditor);
    connect(&controller(), &DocumentController::raiseRequested, this,
            [this](OpenDocument *document) {
                if (EditorWindow *window = editorFor(document)) {
                    window->show();
                    window->raise();
                    window->activateWindow();
                }
            });
    connect(&controller(), &DocumentController::closing, this, [this](OpenDocument *document) {
        // The lookup can give null when the window has already gone, but the entry is removed in
        // either case, so the map keeps no key for a document the controller is closing.
        if (EditorWindow *window = editorFor(document))
            window->closeForController();
        m_editors.remove(document);
    });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &LumetraApp::focusChanged);
    // However the process ends, what was typed in a JSON document reaches its file, and what
    // was typed in an untitled one its recovery file.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        for (OpenDocument *document : controller().documents()) {
            // The try sits inside the loop so that one document that cannot be written does not
            // keep the following ones from being flushed. Documents that neither save in place nor
            // are untitled are left alone.
            try {
                if (document->savesInPlace() || document->isUntitled())
                    document->flush();
            } catch (const UserError &) {
            }
        }
    });
}

LumetraApp::~LumetraApp() = default;

// Null both for a document that has no entry and for one whose window has been destroyed, since
// the map holds QPointers that clear themselves. Callers have to test the result.
EditorWindow *LumetraApp::editorFor(OpenDocument *document) const
{
    return m_editors.value(document);
}

void LumetraApp::start(const QStringList &files)
{
    for (const QString &file : files) {
        // Each file has its own try: with three paths of which the second fails, the alert for the
        // second is shown and the third is still opened.
        try {
            controller().open(file);
        } catch (const UserError &error) {
            Dialogs::alert(nullptr, L10n::tr(u"Impossible d’ouvrir le scénario"_s),
                           error.message());
        }
    }
    RecoveryOffer::offer(controller(), &RecoveryOffer::ask);
    // Tested after both the files and the recovery offer, so the welcome window is opened only
    // when neither has left a document with the controller. Testing earlier would show it beside a
    // recovered document.
    if (controller().documents().isEmpty())
        m_windows.open(u"welcome"_s);
    if (m_options.models)
        m_windows.open(u"settings"_s);
    // After the first window has shown: the account reads the keyring, and sends nothing
    // before the teacher connects.
    if (!std::exchange(m_siteAccountScheduled, true))
        QTimer::singleShot(0, this, [this] { siteAccount().startAutomaticRefresh(); });
}

// Builds the window of a newly opened document: first the context and hooks, then the window and
// its entry in m_editors, then the actions and menus, and the showing last, so that the window
// appears with its menu bar and shortcuts complete.
void LumetraApp::openEditor(OpenDocument *document)
{
    EditorContext context;
    context.controller = &controller();
    context.launch = m_options;
    context.merge = &ScenarioRules::undoMerge;
    context.sameContent = &ScenarioRules::sameContent;
    EditorWindow::Hooks hooks;
    hooks.openWindow = [this](const QString &id) { m_windows.open(id); };
    hooks.closeWindow = [this](const QString &id) { m_windows.close(id); };
    // Taking these addresses creates the AI and search services with the first document window.
    // The account is handed over as a function instead, so it is built only when something calls
    // that function.
    hooks.ai = &ai();
    hooks.siteSearch = &siteSearch().engine();
    hooks.siteAccount = [this] { return &siteAccount(); };
    hooks.openRecord = [this](const QUuid &id) {
        // Without a workspace the request does nothing. With one, an error from the opener passes
        // through to the window that called the hook.
        if (SiteSyncWorkspace *workspace = siteAccount().workspace())
            SiteDocumentOpener::open(id, *workspace, controller());
    };
    auto *window = new EditorWindow(document, std::move(context), m_services, hooks);
    // Recorded before the window is shown: focusChanged() recognises only windows found in this
    // map, and showing the window can bring it the focus.
    m_editors.insert(document, window);
    if (const QString notice = controller().takeImportNotice(document); !notice.isEmpty())
        window->state().setMessage(notice);

    // The document system's own item: the file opens where it is (another format is then
    // adopted into the save folder by its window).
    auto *openFile = new QAction(L10n::tr(u"Ouvrir…"_s), window);
    openFile->setShortcut(QKeySequence::Open);
    connect(openFile, &QAction::triggered, window, [this, window] {
        const std::optional<QString> path = Dialogs::chooseScenarioFile(window);
        if (!path)
            return;
        try {
            controller().open(*path);
        } catch (const UserError &error) {
            Dialogs::alert(window, L10n::tr(u"Impossible d’ouvrir le scénario"_s), error.message());
        }
    });
    auto *saveAs = new QAction(L10n::tr(u"Enregistrer sous…"_s), window);
    saveAs->setShortcut(QKeySequence::SaveAs);
    connect(saveAs, &QAction::triggered, window, &EditorWindow::saveAs);
    auto *close = new QAction(L10n::tr(u"Fermer"_s), window);
    close->setShortcut(QKeySequence::Close);
    // Goes through QWidget::close() and so through the window's closeEvent(), with its saving and
    // its question. The controller's closing signal takes the other path, closeForController(),
    // which has neither.
    connect(close, &QAction::triggered, window, &QWidget::close);
    QUndoStack *stack = window->state().binding().undoStack();
    // Actions made by the stack follow it by themselves: they are disabled when there is nothing
    // to undo or redo, and the text given here is the prefix put before the command's own text.
    QAction *undo = stack->createUndoAction(window, L10n::tr(u"Annuler"_s));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = stack->createRedoAction(window, L10n::tr(u"Rétablir"_s));
    // Ctrl+Shift+Z first whatever the desktop's key scheme, then the scheme's own keys.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    // The scheme's keys are added without repeating the first one. If the scheme gives Ctrl+Y and
    // Ctrl+Shift+Z, the action ends with Ctrl+Shift+Z, then Ctrl+Y.
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (!redoKeys.contains(key))
            redoKeys.append(key);
    }
    redo->setShortcuts(redoKeys);
    auto *settings = new QAction(L10n::tr(u"Réglages…"_s), window);
    settings->setShortcut(QKeySequence::Preferences);
    connect(settings, &QAction::triggered, this, [this] { m_windows.open(u"settings"_s); });
    m_menus.install(window->menuBar(), {openFile, saveAs, close, settings}, undo, redo);
    const auto openWindow = [this](const QString &id) { m_windows.open(id); };
    QMenu *help = HelpCommands::install(window->menuBar(), m_help, openWindow);
    AppUpdateCommands::install(help, m_updater, window, openWindow);
    window->show();
}

void LumetraApp::focusChanged(QWindow *focused)
{
    // A menu's popup, or a submenu's, belongs to the window whose menu bar opened it.
    QWidget *owner = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A widget that has not been shown yet can have a null window handle. Without the test on
        // focused, such a widget would match when the application loses the focus and focused is
        // null.
        if (focused && widget->windowHandle() == focused)
            owner = widget;
    }
    // Climbs one popup at a time: from a submenu to its menu, then through the menu bar to the
    // document window. A dialog is not a popup, so the climb stops at it, no editor matches, and
    // the focused editor is cleared.
    while (owner && owner->windowType() == Qt::Popup && owner->parentWidget())
        owner = owner->parentWidget()->window();
    EditorWindow *editor = nullptr;
    for (const QPointer<EditorWindow> &window : std::as_const(m_editors)) {
        if (owner && window && window == owner)
            editor = window;
    }
    // The window and its actions are set or cleared together, so the menus never pair one window
    // with the actions of another.
    if (editor)
        m_focusedEditor.setFocused(editor, editor->state().actions());
    else
        m_focusedEditor.setFocused(nullptr, std::nullopt);
}

AIServices &LumetraApp::ai()
{
    if (!m_ai)
        m_ai = std::make_unique<AIServices>();
    return *m_ai;
}

// Returns the one account model, built at first use. The setup captures this object and raw
// pointers to its settings, network access and browser, so those members must outlive the model.
SiteAccountModel &LumetraApp::siteAccount()
{
    if (!m_siteAccount) {
        DesktopBrowser *browser = m_siteBrowser.get();
        // Reading the keyring runs a nested event loop, in which a first use elsewhere may
        // already have made the model: that one is kept.
        auto made = std::make_unique<SiteAccountModel>(SiteAccountModel::Setup{
            .defaults = m_siteDefaults.get(),
            .client = SiteOAuthClient(SiteOAuthConfiguration::fromSettings(*m_siteDefaults),
                                      NetworkSession{m_siteNetwork.get(), nullptr, 1.0}),
            .secrets = &CredentialStore::secretStore(),
            .authorize =
                [browser](SiteOAuthConfiguration configuration, QPointer<CancelToken> cancel) {
                    return SiteBrowserAuthorization::authorize(std::move(configuration), browser,
                                                               std::move(cancel));
                },
            .organization = &m_organization,
            .refresh = [](SiteSyncWorkspace &workspace) { return workspace.refresh(); },
            .removedFromSite = DocumentSync::removedFromSite(m_controller),
            .flushOpenDocuments =
                [this] {
                    // Passing no record stages each open synced document, and the loop then
                    // flushes those that have a file. A failed flush is swallowed for its own
                    // document only, so the rest are still written.
                    stageOpenDocuments(std::nullopt);
                    for (OpenDocument *document : m_controller.documents()) {
                        try {
                            if (!document->isUntitled())
                                document->flush();
                        } catch (const UserError &) {
                        }
                    }
                },
            .stageOpenDocuments = [this](const QUuid &id) { stageOpenDocuments(id); },
        });
        // Tested a second time because a nested call may have filled the member while this one was
        // building. The model made here is then dropped at the end of the block; replacing the
        // stored one would leave the reference returned by the nested call dangling.
        if (!m_siteAccount) {
            m_siteAccount = std::move(made);
        }
    }
    return *m_siteAccount;
}

// With a record, only the windows showing that record are staged; with nullopt, each window that
// has a sync identity is. For windows on records A and B and one untitled document, passing B
// stages the second window alone.
void LumetraApp::stageOpenDocuments(const std::optional<QUuid> &record)
{
    for (const QPointer<EditorWindow> &window : std::as_const(m_editors)) {
        // A destroyed window, a window without a document sync and a sync without an observer all
        // end as a null observer, hence no identity, and are skipped by the test below. That test
        // also guards the observer call.
        DocumentSyncObserver *observer =
            window && window->documentSync() ? window->documentSync()->observer() : nullptr;
        const std::optional<SyncDocumentIdentity> identity =
            observer ? observer->identity() : std::nullopt;
        if (identity && (!record || identity->id == *record))
            observer->flushStage(false);
    }
}

// The service stays in place once made, which matters because openEditor() gives document windows
// a plain pointer to its engine.
SiteSearchService &LumetraApp::siteSearch()
{
    if (!m_siteSearch)
        m_siteSearch = std::make_unique<SiteSearchService>();
    return *m_siteSearch;
}

// Makes a new parentless window at each call, so the caller takes charge of it. The settings and
// connections shown come from ai(), the same services the document windows use, which this creates
// if no document has been opened yet.
QWidget *LumetraApp::makeSettings()
{
    auto *window = new QWidget();
    window->setWindowTitle(L10n::tr(u"Réglages"_s));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new AISettingsView(ai().settings(), ai().connections(), new ScenarioFolderSection()));
    // The hint is read after the view has joined the layout, so it covers the view's contents;
    // earlier it would describe an empty window, and the size fixed here cannot be changed by the
    // user.
    window->setFixedSize(window->sizeHint());
    return window;
}

} // namespace lumetra
