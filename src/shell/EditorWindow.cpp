/*
 * Shows one document in a window and ties its editor state to the toolbar, panes, title and
 * dialogs. Toolbar actions mostly change the navigation or the state, and the signals that follow
 * run the refresh methods, which read everything afresh. Sheets and questions take the same route:
 * the request is kept in the state, a zero timer runs the matching present method, and the answer
 * goes back to the state. The toolbar and the studio must be built before the first refresh.
 * Document sync is attached after the first show and released at closing.
 */
#include "shell/EditorWindow.h"

#include "ai/accounts/views/AISettingsView.h"
#include "assistant/panel/views/AssistantView.h"
#include "editor/BoardFigures.h"
#include "editor/DocumentController.h"
#include "editor/FocusedEditorActions.h"
#include "editor/OpenDocument.h"
#include "export/views/ExportSheet.h"
#include "library/views/ScenarioOrganizationSheet.h"
#include "model/L10n.h"
#include "model/ScenarioFolder.h"
#include "richtext/views/MarkdownEditorEnvironment.h"
#include "richtext/views/MarkdownEditorSheet.h"
#include "richtext/views/WindowFormulas.h"
#include "shell/Dialogs.h"
#include "shell/EditorMarkdownHooks.h"
#include "shell/EditorPanes.h"
#include "shell/EditorSidebar.h"
#include "shell/ReadOnlyBanner.h"
#include "site/account/SiteSyncError.h"
#include "site/library/DocumentSync.h"
#include "site/library/SessionCollaboration.h"
#include "site/library/views/DocumentSyncLabel.h"
#include "site/library/views/ScenarioSyncSheet.h"
#include "site/search/SiteSearchModel.h"
#include "site/search/views/SiteSearchWebIndex.h"
#include "site/sync/CollaborationSession.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "site/sync/views/CollaborationEnvironment.h"
#include "site/sync/views/PresenceViews.h"
#include "site/sync/views/ScenarioShareSheet.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"
#include "style/WindowEvents.h"
#include "welcome/views/TemplateLibrary.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The minimum and maximum bound the assistant panel when the user drags the splitter; the ideal
// width only sets its starting size.
constexpr int inspectorMinimumWidth = 320;
constexpr int inspectorIdealWidth = 370;
constexpr int inspectorMaximumWidth = 520;

// The library organization follows the window's file when it moves.
EditorContext withOrganization(EditorContext context, OrganizationStore &store)
{
    // A context that brings its own handler keeps it; the default one is added only where there is
    // none.
    if (!context.fileMoved) {
        context.fileMoved = [&store](const QString &from, const QString &to) {
            // The folder is read at the time of the move, not when the window opens, so both keys
            // are made against the same current root.
            const std::optional<QString> root = ScenarioFolder::current();
            store.promoteKey(OrganizationStore::fileKey(from, root),
                             OrganizationStore::fileKey(to, root));
        };
    }
    return context;
}

// What the window's assistant views and field assistants see of the AI services.
AssistantServices assistantServices(AIServices &ai)
{
    // The settings view is made on demand by the closure, which holds the AI services by
    // reference; they must outlive every view given this bundle.
    return {ai.settings(), ai.status(), ai.credentials(), [&ai](QWidget *parent) -> QWidget * {
                return new AISettingsView(ai.settings(), ai.connections(), nullptr, {}, parent);
            }};
}

} // namespace

// The AI services come from the hooks when given, otherwise the window makes and owns a set; m_ai
// refers to whichever is in use, so later code need not ask. The hooks parameter has been moved
// from before the body starts, so everything below reads m_hooks.
EditorWindow::EditorWindow(OpenDocument *document, EditorContext context,
                           const AppServices &services, Hooks hooks, QWidget *parent)
    : QMainWindow(parent)
    , m_document(document)
    , m_services(services)
    , m_state(document, withOrganization(std::move(context), services.organization))
    , m_hooks(std::move(hooks))
    , m_ownAI(m_hooks.ai ? nullptr : std::make_unique<AIServices>())
    , m_ai(m_hooks.ai ? *m_hooks.ai : *m_ownAI)
    , m_markdownHooks(std::make_unique<EditorMarkdownHooks>(
          services.help, m_hooks.openWindow, &m_state.binding(), assistantServices(m_ai)))
    , m_collaboration(new CollaborationSession(this))
{
    // Closing destroys the window, so nothing may use a pointer to it after the close has been
    // handled.
    setAttribute(Qt::WA_DeleteOnClose);
    // Before anything is built in the window, so that all of it is made in that appearance.
    if (m_state.launchOptions().forcedDark)
        WindowAppearance::force(this, Appearance::Dark);
    // Read before buildToolbar, which uses it for the first visibility of the collaboration
    // button.
    m_collaborationDemo = m_state.launchOptions().collaborationDemo;
    m_markdownHooks->setCollaboration(m_collaboration);
    // Every Markdown field of the window's panes opens the expanded editor over the window and
    // names the co-editors writing in it; the board's cards show where they work.
    ExpandableTextEnvironment::install(
        this, new CollaborationTextEnvironment(*m_collaboration, m_markdownHooks.get(), this));
    CardPresence::install(this, new CollaborationCardPresence(*m_collaboration, this));
    WindowFormulas::install(this, &services.formulas);
    setMinimumSize(minimumSize);
    resize(defaultSize);
    // Both events are watched because a key is first offered as a ShortcutOverride and arrives as
    // a KeyPress only if no shortcut took it.
    WindowEvents::watch(
        this, {QEvent::ShortcutOverride, QEvent::KeyPress},
        [this](QObject *watched, QEvent *event) { return takeUndoKeys(watched, event); });
    // Both builders come before the connections and the first refreshes, because refreshToolbar
    // looks up the actions and refreshPane the panes that they create.
    buildToolbar();
    buildStudio();

    EditorNavigation &navigation = m_state.navigation();
    ScenarioBinding &binding = m_state.binding();
    // The toolbar follows too, since the layout buttons belong to the board and the assistant
    // button gives way on the assistant pane.
    connect(&navigation, &EditorNavigation::paneChanged, this, [this] {
        refreshPane();
        refreshToolbar();
    });
    // The action's check mark is then read back from the navigation, so it is right whichever
    // control opened or closed the panel.
    connect(&navigation, &EditorNavigation::showAssistantChanged, this, [this](bool show) {
        m_inspector->setVisible(show);
        refreshToolbar();
    });
    connect(&m_state, &EditorState::readOnlyChanged, this, [this] {
        refreshReadOnly();
        refreshToolbar();
    });
    connect(&navigation, &EditorNavigation::boardLayoutChanged, this,
            &EditorWindow::refreshToolbar);
    connect(&binding, &ScenarioBinding::viewStateChanged, this, &EditorWindow::refreshToolbar);
    // The expanded editors are sheets of this window; each writes its draft through the binding.
    connect(&binding, &ScenarioBinding::pendingInputRequested, this, [this] {
        // The sheets are parented directly to the window, so there is no need to search the whole
        // widget tree of the panes.
        for (MarkdownEditorSheet *sheet :
             findChildren<MarkdownEditorSheet *>(Qt::FindDirectChildrenOnly))
            sheet->flush();
    });
    connect(&binding, &ScenarioBinding::metaChanged, this, &EditorWindow::refreshTitle);
    // The title's minutes and count follow the activities, summed again only when a change can
    // move them: a keystroke in a title must not walk the whole scenario.
    connect(&binding, &ScenarioBinding::changed, this, [this](const ScenarioChanges &changes) {
        // The last scenario seen is replaced even when the figures did not move, so that the next
        // change is compared with the state just before it and not with an older one.
        const Scenario now = m_state.scenario();
        const bool moved = BoardFigures::mayDiffer(m_subtitleOf, now, changes);
        m_subtitleOf = now;
        if (moved) {
            // Clearing makes the string null, which is how refreshTitle knows that it must count
            // again.
            m_subtitle.clear();
            refreshTitle();
        }
    });
    connect(&m_state.file(), &EditorFile::fileChanged, this, [this] {
        refreshTitle();
        refreshToolbar();
    });
    connect(&m_services.organization, &OrganizationStore::archiveChanged, this,
            &EditorWindow::refreshToolbar);
    // Dialogs run their own event loop. The zero timer lets the code that raised the signal finish
    // first, and each present method checks the state again because it may have changed by then.
    // The four connections that follow do the same.
    connect(&navigation, &EditorNavigation::sheetChanged, this,
            [this] { QTimer::singleShot(0, this, &EditorWindow::presentSheet); });
    connect(&m_state, &EditorState::messageChanged, this,
            [this] { QTimer::singleShot(0, this, &EditorWindow::presentMessage); });
    connect(&m_state, &EditorState::pendingReplacementChanged, this,
            [this] { QTimer::singleShot(0, this, &EditorWindow::presentReplacement); });
    connect(&m_state, &EditorState::deleteMomentChanged, this,
            [this] { QTimer::singleShot(0, this, &EditorWindow::presentDeletion); });
    connect(&m_state, &EditorState::diskQuestionDueNow, this,
            [this] { QTimer::singleShot(0, this, &EditorWindow::presentDiskConflict); });
    // The signal covers the whole application, so typesText also has to tell whether the widget
    // belongs to this window. When the focus leaves for another window, or for nothing, typing
    // turns false.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { m_state.setTyping(typesText(now)); });
    connect(&navigation, &EditorNavigation::focusMomentChanged, this,
            &EditorWindow::revealFocusedMoment);
    connect(document, &OpenDocument::editedChanged, this, &EditorWindow::refreshTitle);
    // Stored as the state's message, so that a failure is shown through presentMessage like the
    // others.
    connect(document, &OpenDocument::autosaveFailed, this,
            [this](const QString &message) { m_state.setMessage(message); });
    // The signals report only later changes, so the starting state is applied once by hand.
    refreshPane();
    refreshToolbar();
    refreshTitle();
}

EditorWindow::~EditorWindow() = default;

// Returns null for a pane that has not been built, and leaves the map untouched; callers must
// check.
EditorPane *EditorWindow::pane(StudioPane pane) const
{
    const auto found = m_panes.find(pane);
    return found == m_panes.end() ? nullptr : found->second.get();
}

void EditorWindow::buildToolbar()
{
    QToolBar *bar = addToolBar(L10n::tr(u"Barre d’outils"_s));
    bar->setObjectName(u"editorToolbar"_s);
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    using C = EditorCommand;
    // Makes an action, translates its texts and files it under its command, which is how the
    // refresh methods find it later. Without an icon name the button shows text alone. The action
    // is returned so that the caller can connect it.
    auto add = [&](C command, const QString &text, const QString &help, const QString &icon = {}) {
        QAction *action = icon.isEmpty() ? bar->addAction(L10n::tr(text))
                                         : bar->addAction(FA::icon(icon), L10n::tr(text));
        action->setToolTip(L10n::tr(help));
        m_actions.insert(command, action);
        return action;
    };

    connect(add(C::Home, u"Accueil"_s,
                u"Revenir à l’accueil : créer, importer, ouvrir ou créer avec l’IA (Ctrl+Maj+0)"_s),
            &QAction::triggered, this, [this] {
                // The hook is optional; without it the button does nothing.
                if (m_hooks.openWindow)
                    m_hooks.openWindow(u"welcome"_s);
            });
    bar->addSeparator();

    // Action groups are exclusive by default, so checking one layout unchecks the other two.
    m_layouts = new QActionGroup(this);
    struct Layout
    {
        C command;
        const char16_t *text;
        const char16_t *value;
        const char16_t *help;
        const char16_t *icon;
    };
    const Layout layouts[] = {
        {C::ListLayout, u"Liste", u"list", u"Moments en liste (Ctrl+1)", u"list"},
        {C::ColumnsLayout, u"Colonnes", u"columns", u"Moments en colonnes (Ctrl+2)", u"columns"},
        {C::GridLayout, u"Grille", u"grid", u"Scénario en tableau (Ctrl+3)", u"grid"},
    };
    for (const Layout &layout : layouts) {
        QAction *action = add(layout.command, QString::fromUtf16(layout.text),
                              QString::fromUtf16(layout.help), QString::fromUtf16(layout.icon));
        action->setCheckable(true);
        // This untranslated value is what refreshToolbar compares with the navigation's layout, so
        // it must match the strings used there.
        action->setData(QString::fromUtf16(layout.value));
        m_layouts->addAction(action);
        m_boardOnly.append(action);
        // The triggered signal comes from the user's choice and not from setChecked, so
        // refreshToolbar can set the check marks without choosing a layout again.
        connect(action, &QAction::triggered, this,
                [this, value = QString::fromUtf16(layout.value)] { m_state.chooseLayout(value); });
    }
    QAction *details = add(C::Details, u"Détails"_s,
                           u"Masquer les détails des moments et des activités"_s, u"eye"_s);
    details->setCheckable(true);
    m_boardOnly.append(details);
    connect(details, &QAction::triggered, this, [this](bool on) { m_state.setDetailsVisible(on); });
    // The separator is kept with the board's actions so that it disappears with them and leaves no
    // double line on other panes.
    m_boardOnly.append(bar->addSeparator());

    EditorNavigation &navigation = m_state.navigation();
    connect(add(C::Models, u"Modèles"_s, u"Importer un modèle (Ctrl+Maj+M)"_s, u"layers"_s),
            &QAction::triggered, this,
            [&navigation] { navigation.requestSheet(EditorNavigation::Sheet::Models); });
    connect(add(C::Import, u"Importer"_s,
                u"Importer un scénario JSON, Markdown, CSV, Excel, HTML, Word ou LDJ"_s,
                u"import"_s),
            &QAction::triggered, this,
            [&navigation] { navigation.requestSheet(EditorNavigation::Sheet::Import); });
    bar->addSeparator();
    // Visible only on the assistant pane, where it takes the place of the assistant button; see
    // refreshToolbar.
    QAction *seeScenario = add(C::ShowScenario, u"Voir le scénario"_s, QString(), u"board"_s);
    seeScenario->setToolTip(QString());
    connect(seeScenario, &QAction::triggered, this,
            [&navigation] { navigation.setPane(StudioPane::Board); });
    QAction *assistant =
        add(C::Assistant, u"Assistant IA"_s, u"Afficher l’assistant IA (Ctrl+Alt+I)"_s, u"wand"_s);
    assistant->setCheckable(true);
    connect(assistant, &QAction::triggered, this,
            [&navigation](bool on) { navigation.setShowAssistant(on); });
    connect(add(C::Organize, u"Classer"_s, u"Classer ce scénario (dossier, étiquettes, favori)"_s,
                u"tag"_s),
            &QAction::triggered, this, [this] { m_state.organize(); });
    connect(add(C::Export, u"Exporter"_s, u"Exporter le scénario (Ctrl+Maj+E)"_s, u"export"_s),
            &QAction::triggered, this,
            [&navigation] { navigation.requestSheet(EditorNavigation::Sheet::Export); });
    // The co-editors and the share sheet, shown with a synced document (or the demo).
    m_collaborationButton = new CollaborationToolbarButton(*m_collaboration, bar);
    // A widget placed in a toolbar is shown and hidden through the action returned here, not
    // through the widget itself, so the action is the one to keep.
    m_collaborationAction = bar->addWidget(m_collaborationButton);
    m_collaborationAction->setVisible(m_collaborationDemo);
    connect(m_collaborationButton, &QToolButton::clicked, this,
            [&navigation] { navigation.requestSheet(EditorNavigation::Sheet::Share); });
    // Without an account model the account button opens the account window.
    connect(
        add(C::Account, u"Mon compte"_s, u"Compte et synchronisation du scénario"_s, u"account"_s),
        &QAction::triggered, this, &EditorWindow::accountClicked);
}

namespace {

// Adapts the assistant view to the pane interface. It holds the view without owning it: the stack
// that receives the widget becomes its parent.
class AssistantPane : public EditorPane
{
public:
    explicit AssistantPane(QWidget *view)
        : m_view(view)
    {
    }
    QWidget *widget() override { return m_view; }

private:
    QWidget *m_view = nullptr;
};

} // namespace

// Needs m_assistant, so buildStudio must have made the model first. The document may be absent,
// and the pane then opens without creation mode.
std::unique_ptr<EditorPane> EditorWindow::makeAssistantPane()
{
    AssistantView::Options options;
    options.creationMode = m_document && m_document->document().startWithAI;
    options.onApplied = [this] {
        // Once a scenario has been applied the document no longer counts as one to start with the
        // AI. The flag is changed on a copy, which setFlags then hands back, and the board is
        // shown in either case.
        if (m_document && m_document->document().startWithAI) {
            ScenarioDocument flags = m_document->document();
            flags.startWithAI = false;
            m_document->setFlags(flags);
        }
        m_state.navigation().setPane(StudioPane::Board);
    };
    return std::make_unique<AssistantPane>(new AssistantView(
        *m_assistant, m_state.binding(), assistantServices(m_ai), std::move(options)));
}

// The splitter's children are made in the order sidebar, detail column, assistant panel. The
// handles, stretch factors and sizes at the end count on those positions, 0, 1 and 2.
void EditorWindow::buildStudio()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    // A search engine is made only when the hooks bring none; a shared one is left to its owner.
    auto *own = m_hooks.siteSearch ? nullptr : new SiteSearchService();
    m_siteSearch = new SiteSearchModel(own ? own->engine() : *m_hooks.siteSearch);
    m_sidebar = new EditorSidebar(m_state, *m_siteSearch, m_splitter);
    // Children go in the order they were made: the views, then the model reading the engine,
    // then the window's own engine.
    m_siteSearch->setParent(this);
    if (own)
        own->setParent(this);

    auto *detailColumn = new QWidget(m_splitter);
    auto *detailLayout = new QVBoxLayout(detailColumn);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    detailColumn->setAutoFillBackground(true);
    WindowAppearance::tint(detailColumn, QPalette::Window, &StudioStyle::canvas);
    // Above every pane, pushing its content down, while the window is read-only.
    m_banner = new ReadOnlyBanner(detailColumn);
    // Gives the banner its first text and visibility; later changes arrive through the read-only
    // signal.
    refreshReadOnly();
    detailLayout->addWidget(m_banner);
    m_detail = new QStackedWidget(detailColumn);
    detailLayout->addWidget(m_detail, 1);

    AISettingsStore &settings = m_ai.settings();
    // The teacher profile is read through a function each time it is wanted, so edits in the
    // settings reach the model without rebuilding it.
    m_assistant = std::make_unique<AssistantModel>(
        m_ai.credentials(), [&settings] { return settings.teacherProfile(); },
        m_hooks.assistantRespond);
    // The current state is set by hand because the connection below passes on only later changes.
    m_assistant->setReadOnly(m_state.readOnly());
    connect(&m_state.binding(), &ScenarioBinding::readOnlyChanged, m_assistant.get(),
            &AssistantModel::setReadOnly);
    // The context is local to this method. A pane may use it while being made but must not keep a
    // reference to the context itself.
    const PaneContext context{m_state.binding(), m_state.navigation(), m_services};
    for (StudioPane pane : allStudioPanes) {
        std::unique_ptr<EditorPane> made;
        // EditorPanes::make returns null for the assistant, so it has to be caught here. A
        // makePane hook must return a real pane for all the others, because its widget is used at
        // once.
        if (pane == StudioPane::Assistant)
            made = makeAssistantPane();
        else
            made = m_hooks.makePane ? m_hooks.makePane(pane, context)
                                    : EditorPanes::make(pane, context);
        // The stack becomes the widget's parent, while m_panes owns the pane object around it.
        m_detail->addWidget(made->widget());
        m_panes[pane] = std::move(made);
    }

    // Reads the same model as the assistant pane, so the side panel and the pane show one
    // conversation.
    m_inspector =
        new AssistantView(*m_assistant, m_state.binding(), assistantServices(m_ai), {}, m_splitter);
    m_inspector->setMinimumWidth(inspectorMinimumWidth);
    m_inspector->setMaximumWidth(inspectorMaximumWidth);
    m_inspector->setVisible(m_state.navigation().showAssistant());

    // Handle 1 lies between the sidebar and the detail column, handle 2 before the assistant
    // panel. Handle 0 exists in Qt but stays hidden.
    m_splitter->handle(1)->setAccessibleName(L10n::tr(u"Séparation de la barre latérale"_s));
    m_splitter->handle(2)->setAccessibleName(L10n::tr(u"Séparation du panneau de l’assistant"_s));
    // When the window is resized only the middle column grows or shrinks; the side columns keep
    // the width the user gave them.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    // The middle gets what the side columns leave: with 250 and 370 taken, a default width of 1200
    // would give it 580.
    m_splitter->setSizes({EditorSidebar::idealWidth,
                          defaultSize.width() - EditorSidebar::idealWidth - inspectorIdealWidth,
                          inspectorIdealWidth});
    setCentralWidget(m_splitter);
}

// Only the pane on screen is asked to show the moment, and its answer is not used. Nothing happens
// when no moment is focused.
void EditorWindow::revealFocusedMoment()
{
    const std::optional<QString> &moment = m_state.navigation().focusMoment();
    if (EditorPane *shown = pane(m_state.navigation().pane()); moment && shown)
        shown->reveal(*moment);
}

void EditorWindow::refreshPane()
{
    if (EditorPane *shown = pane(m_state.navigation().pane()))
        m_detail->setCurrentWidget(shown->widget());
}

// Sets the whole toolbar from the current state, so a signal can call it without saying what
// changed. Nothing here fires the actions' triggered signal, so a refresh cannot start another
// change.
void EditorWindow::refreshToolbar()
{
    const EditorNavigation &navigation = m_state.navigation();
    const bool board = navigation.pane() == StudioPane::Board;
    const bool readOnly = m_state.readOnly();
    for (QAction *action : std::as_const(m_boardOnly))
        action->setVisible(board);
    for (QAction *action : m_layouts->actions())
        action->setChecked(action->data().toString() == navigation.boardLayout());
    QAction *details = action(EditorCommand::Details);
    const bool visible = m_state.detailsVisible();
    details->setChecked(visible);
    const QString icon = visible ? u"eye"_s : u"eye.slash"_s;
    // This runs on many signals, so the icon is set only when the name really differs.
    if (details->icon().name() != icon)
        details->setIcon(FA::icon(icon));
    details->setToolTip(visible ? L10n::tr(u"Masquer les détails des moments et des activités"_s)
                                : L10n::tr(u"Afficher les détails des moments et des activités"_s));
    // Both actions bring in another scenario, which a read-only window must not accept.
    action(EditorCommand::Models)->setEnabled(!readOnly);
    action(EditorCommand::Import)->setEnabled(!readOnly);
    const bool assistantPane = navigation.pane() == StudioPane::Assistant;
    // The two actions exclude each other: on the assistant pane one leads back to the board, and
    // elsewhere the other opens the side panel.
    action(EditorCommand::ShowScenario)->setVisible(assistantPane);
    QAction *assistant = action(EditorCommand::Assistant);
    assistant->setVisible(!assistantPane);
    assistant->setEnabled(!readOnly);
    assistant->setChecked(navigation.showAssistant());
    // Without keys there is nothing to file the scenario under, so the action is hidden and the
    // favourite test below stops before reading them.
    const std::optional<OrganizationStore::ItemKeys> keys = currentOrgKeys();
    QAction *organize = action(EditorCommand::Organize);
    organize->setVisible(keys.has_value());
    const bool favorite =
        keys && m_services.organization.organization(keys->primary, keys->fallbacks).isFavorite;
    // On the first call the property is unset, which differs from false as well as from true, so
    // the icon is set once in any case and afterwards only when the favourite changes.
    if (organize->property("favorite") != QVariant(favorite)) {
        organize->setProperty("favorite", favorite);
        organize->setIcon(FA::icon(favorite ? u"star_fill"_s : u"tag"_s));
    }
}

// Without a document there is nothing to organize, and callers take the empty result as a sign to
// hide or skip the organization.
std::optional<OrganizationStore::ItemKeys> EditorWindow::currentOrgKeys() const
{
    if (!m_document)
        return std::nullopt;
    // No account yet, so no site id: a synced file is filed under its sync key.
    return OrganizationStore::documentKeys(m_document->document().syncIdentity, std::nullopt,
                                           m_state.file().currentFile(), ScenarioFolder::current());
}

void EditorWindow::refreshTitle()
{
    const Scenario scenario = m_state.scenario();
    const QString file = m_state.file().currentFile();
    // A file is named as the file manager shows it, without ".json"; an untitled document by
    // the title typed into it, until it has a file. So is a synced design's working file, whose
    // name is its record's id, which means nothing to the teacher.
    const QString typed = scenario.name().trimmed();
    // Only the last suffix is dropped: a file named cours.v2.json gives cours.v2.
    const QString base = QFileInfo(file).completeBaseName();
    const bool workingFile =
        m_document && m_document->document().syncIdentity &&
        base == SyncDocumentIdentity::uuidText(m_document->document().syncIdentity->id);
    const QString name = !file.isEmpty() && !workingFile ? base
                         : !typed.isEmpty()              ? typed
                                                         : L10n::tr(u"Sans titre"_s);
    // Null means that the figures must be counted. Renames and saves come through here too and
    // reuse the text, which spares them a walk through the activities.
    if (m_subtitle.isNull()) {
        const qint64 activities = scenario.activityCount();
        m_subtitle = L10n::fmt(
            L10n::plural(activities, u"%@ min · %lld activité"_s, u"%@ min · %lld activités"_s),
            formatMinutes(scenario.duration()), activities);
        m_subtitleOf = scenario;
    }
    // Qt replaces the [*] mark with its modified sign when the window is modified and removes it
    // otherwise; setWindowModified needs it in the title to have an effect.
    setWindowTitle(name + u"[*] — "_s + m_subtitle);
    // A document that saves in place writes its own edits, so only one that needs an explicit save
    // is marked as modified.
    setWindowModified(m_document && m_document->isEdited() && !m_document->savesInPlace());
}

// Returns true to stop the event before it reaches the field. For a ShortcutOverride this keeps
// the field from claiming the keys, so the menu's shortcut can still fire.
bool EditorWindow::takeUndoKeys(QObject *watched, QEvent *event)
{
    // The document's undo, not a text field's own: Ctrl+Z in a field of this window goes to the
    // window's Edit menu, which undoes the whole typing burst along with every other step.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Shift+Z is accepted beside the platform's own redo keys, which may be others, such
        // as Ctrl+Y.
        const bool redo = key->matches(QKeySequence::Redo) ||
                          key->keyCombination() ==
                              QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        // An expanded editor is a window of its own, so its fields fail this test and keep their
        // own undo.
        if (widget && widget->window() == this && (redo || key->matches(QKeySequence::Undo))) {
            // The burst is closed before the undo stack is used, so that the text just typed
            // counts as one finished step.
            m_state.binding().endTypingBurst();
            // Without a menu item taking the keys (the press arrives), the window does it.
            if (event->type() == QEvent::KeyPress) {
                QUndoStack *stack = m_state.binding().undoStack();
                redo ? stack->redo() : stack->undo();
            }
            return true;
        }
    }
    return false;
}

// Qt sends this event at every show, so m_shown limits the setup to the first one.
void EditorWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The window is already being shown at this point, so it is made transparent and closed from
    // the event loop once the show has finished. The controller closes the document where there is
    // one; otherwise the window closes itself.
    if (!m_state.started()) {
        // A document the user never asked for: the start window stands in for it.
        setWindowOpacity(0);
        QTimer::singleShot(0, this, [this] {
            if (m_hooks.openWindow)
                m_hooks.openWindow(u"welcome"_s);
            if (m_document && m_state.controller())
                m_state.controller()->close(m_document);
            else
                closeForController();
        });
        return;
    }
    m_state.appeared();
    QTimer::singleShot(0, this, &EditorWindow::attachAccount);
    // A damaged organization file was set aside: the user hears of it once.
    if (const std::optional<QString> problem = m_services.organization.takeUnreportedProblem())
        m_state.setMessage(*problem);
    // Releases whatever field of this window took the focus while opening. Focus in another window
    // is left alone.
    QTimer::singleShot(focusReleaseDelayMs, this, [this] {
        if (QWidget *focused = QApplication::focusWidget(); focused && focused->window() == this)
            focused->clearFocus();
    });
    QTimer::singleShot(welcomeCloseDelayMs, this, [this] {
        if (m_hooks.closeWindow)
            m_hooks.closeWindow(u"welcome"_s);
    });
    // A sheet requested before the window was visible was turned away by presentSheet, so it is
    // tried again now.
    if (m_state.navigation().sheet() != EditorState::Sheet::None)
        QTimer::singleShot(0, this, &EditorWindow::presentSheet);
    if (m_collaborationDemo)
        m_collaboration->showDemo(m_state.scenario());
    QTimer::singleShot(0, this, &EditorWindow::attachSiteAccount);
}

// Shows the sheet the navigation asks for, one at a time. A dialog's event loop can bring further
// calls, which m_presenting turns away; their request stays in the navigation and is picked up at
// the end.
void EditorWindow::presentSheet()
{
    if (m_presenting || !isVisible())
        return;
    const EditorState::Sheet sheet = m_state.navigation().sheet();
    if (sheet == EditorState::Sheet::None)
        return;
    m_presenting = true;
    switch (sheet) {
    case EditorState::Sheet::Import:
        m_state.navigation().dismissSheet(sheet);
        if (const std::optional<QString> path = Dialogs::chooseScenarioFile(this))
            m_state.importFile(*path);
        break;
    case EditorState::Sheet::Models: {
        std::optional<Scenario> chosen;
        // The callback needs the dialog before the dialog exists, so it goes through this pointer,
        // which is filled before exec and thus before any choice can be made.
        QDialog *library = nullptr;
        TemplateLibrary gallery(
            [&](const Scenario &scenario) {
                chosen = scenario;
                library->accept();
            },
            this);
        library = &gallery;
        gallery.exec();
        m_state.navigation().dismissSheet(sheet);
        // The choice is applied after the gallery has closed, because replacing the scenario may
        // raise a question of its own.
        if (chosen)
            m_state.replaceOrConfirm(*chosen);
        break;
    }
    case EditorState::Sheet::Export: {
        // Collects the paths of all documents the controller has open, then this window's own,
        // which is added even without a controller. A path can appear twice, and an untitled
        // document may add an empty one.
        QStringList documentFiles;
        if (DocumentController *controller = m_state.controller()) {
            for (const OpenDocument *document : controller->documents())
                documentFiles.append(document->filePath());
        }
        documentFiles.append(m_state.file().currentFile());
        ExportSheet::open(this, m_state.scenario(),
                          m_state.file().currentFile().isEmpty()
                              ? QString()
                              : QFileInfo(m_state.file().currentFile()).absolutePath(),
                          documentFiles);
        m_state.navigation().dismissSheet(sheet);
        break;
    }
    case EditorState::Sheet::Organize:
        m_state.navigation().dismissSheet(sheet);
        presentOrganization();
        break;
    case EditorState::Sheet::Sync:
        m_state.navigation().dismissSheet(sheet);
        presentSync();
        break;
    case EditorState::Sheet::Share:
        m_state.navigation().dismissSheet(sheet);
        presentShare();
        break;
    // A kind with no dialog here must still be dismissed; left pending, it would make the check
    // below post this method again without end.
    default:
        m_state.navigation().dismissSheet(sheet);
        break;
    }
    // Lowered before the next request is looked at, otherwise the posted call would return at
    // once.
    m_presenting = false;
    if (m_state.navigation().sheet() != EditorState::Sheet::None)
        QTimer::singleShot(0, this, &EditorWindow::presentSheet);
}

// The keys are looked up again here because the document may have changed since the toolbar was
// refreshed.
void EditorWindow::presentOrganization()
{
    const std::optional<OrganizationStore::ItemKeys> keys = currentOrgKeys();
    if (!keys)
        return;
    OrganizationStore &store = m_services.organization;
    QStringList suggested;
    // The sheet takes only the names; the counts that come with them are dropped.
    for (const OrganizationStore::TagCount &tag : store.allArchiveTags())
        suggested.append(tag.tag);
    ScenarioOrganizationSheet sheet(
        store, {m_state.scenario().name(), keys->primary, keys->fallbacks, std::nullopt, suggested},
        this);
    sheet.setObjectName(u"organizationSheet"_s);
    sheet.exec();
}

// Starts document sync at most once, and only with both an account model and a document.
void EditorWindow::attachAccount()
{
    SiteAccountModel *account = m_hooks.siteAccount ? m_hooks.siteAccount() : nullptr;
    if (m_documentSync || !account || !m_document)
        return;
    // The presence check may outlive the account model. The guarded pointer then turns null and
    // the check answers that there is no network.
    QPointer<SiteAccountModel> online = account;
    m_presence = std::make_unique<SessionCollaboration>(
        *m_collaboration, [online] { return online && online->networkAvailable(); });
    // Takes a plain pointer to the presence object, which must therefore be made first and live at
    // least as long as the sync.
    m_documentSync = std::make_unique<DocumentSync>(m_state, *account, m_services.organization,
                                                    m_presence.get());
    connect(m_documentSync.get(), &DocumentSync::changed, this, &EditorWindow::refreshSyncLabel);
    refreshSyncLabel();
}

void EditorWindow::refreshSyncLabel()
{
    QAction *account = action(EditorCommand::Account);
    if (!account)
        return;
    // Without a running sync the button keeps its plain account label.
    DocumentSyncLabel::apply(*account, m_documentSync && m_document
                                           ? DocumentSyncLabel::of(*m_documentSync)
                                           : DocumentSyncLabel::account());
}

// With no document sync the click falls back to opening the account window. Otherwise the sync
// decides from its own state.
void EditorWindow::accountClicked()
{
    switch (m_documentSync ? m_documentSync->click() : DocumentSync::Click::openAccount) {
    case DocumentSync::Click::openAccount:
        if (m_hooks.openWindow)
            m_hooks.openWindow(u"site-account"_s);
        break;
    case DocumentSync::Click::wrongAccount:
        m_state.setMessage(SiteSyncError(SiteSyncError::Kind::wrongAccount).message());
        break;
    // Requested through the navigation rather than opened here, so that it waits its turn behind a
    // sheet already on screen.
    case DocumentSync::Click::showSheet:
        m_state.navigation().requestSheet(EditorState::Sheet::Sync);
        break;
    }
}

void EditorWindow::presentSync()
{
    // The request is handled later than the click, so the sync or its workspace may be gone by
    // now.
    if (!m_documentSync || !m_documentSync->workspace())
        return;
    ScenarioSyncSheet sheet(*m_documentSync, {m_hooks.openWindow, m_hooks.openRecord}, this);
    sheet.exec();
}

void EditorWindow::presentMessage()
{
    // Clearing the message at the end can signal a change and post this method again; that second
    // call finds no message and stops here.
    if (!m_state.message())
        return;
    const QString text = *m_state.message();
    Dialogs::alert(this, u"Lumetra"_s, text);
    m_state.setMessage(std::nullopt);
}

void EditorWindow::presentReplacement()
{
    // Only a replacement still waiting is asked about. Both answers go back to the state, which
    // holds the scenario in question.
    if (!m_state.pendingReplacement())
        return;
    if (Dialogs::confirm(
            this, L10n::tr(u"Remplacer le scénario ouvert ?"_s),
            L10n::tr(u"Vous pourrez revenir à la version précédente avec Édition → Annuler."_s),
            L10n::tr(u"Remplacer"_s), false))
        m_state.confirmReplacement();
    else
        m_state.cancelReplacement();
}

void EditorWindow::presentDeletion()
{
    // Answering no withdraws the question by setting an empty moment; a call posted by that change
    // ends here.
    if (!m_state.deleteMoment())
        return;
    if (Dialogs::confirm(this, L10n::tr(u"Supprimer ce moment et ses activités ?"_s), QString(),
                         L10n::tr(u"Supprimer"_s), true))
        m_state.confirmDeleteMoment();
    else
        m_state.askDeleteMoment(std::nullopt);
}

void EditorWindow::refreshReadOnly()
{
    m_banner->setReason(m_state.readOnlyReason());
    m_banner->setVisible(m_state.readOnly());
}

// Tells whether the focused widget is a place in this window where the user can type. A null
// widget skips the loop and gives false.
bool EditorWindow::typesText(const QWidget *widget) const
{
    bool ours = false;
    // The expanded editors are windows of their own, parented to this one.
    for (const QWidget *up = widget; up && !ours; up = up->parentWidget())
        ours = up == this;
    if (!ours)
        return false;
    // A read-only field can hold the focus for selecting and copying, but nothing is typed in it.
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    // A spin box takes the focus itself in place of its inner line edit, so it has to be tested
    // for as well.
    return qobject_cast<const QAbstractSpinBox *>(widget) != nullptr;
}

void EditorWindow::presentDiskConflict()
{
    // The question runs an event loop in which the file can change again; the flag keeps a second
    // dialog from opening over the first.
    if (!m_state.diskQuestionDue() || m_askingAboutFile)
        return;
    m_askingAboutFile = true;
    const bool readable = m_state.diskConflictReadable();
    const QString text = L10n::fmt(u"« %@ » a été modifié par une autre application."_s,
                                   QFileInfo(m_state.file().currentFile()).fileName());
    const QString informative =
        readable ? L10n::tr(u"Vos modifications et celles du fichier touchent les mêmes éléments. "
                            u"Choisissez la version à garder : Édition → Annuler revient sur ce "
                            u"choix."_s)
                 : L10n::tr(u"Le fichier ne se lit plus comme un scénario. Gardez votre version "
                            u"pour l’y enregistrer de nouveau."_s);
    const Dialogs::ChangedFileChoice choice =
        Dialogs::askAboutChangedFile(this, text, informative, readable);
    m_askingAboutFile = false;
    // The file may have changed again while the question was open: the answer goes to the
    // version waiting now.
    switch (choice) {
    case Dialogs::ChangedFileChoice::KeepMine:
        m_state.keepOwnVersion();
        break;
    case Dialogs::ChangedFileChoice::TakeFile:
        m_state.takeFileVersion();
        break;
    // Neither version is chosen, so nothing is passed to the state.
    case Dialogs::ChangedFileChoice::Later:
        break;
    }
}

// True means that nothing stands in the way of closing: the file was written, or there is no
// document. Cancelling the file dialog and a failed write both give false, so settleBeforeClose
// keeps the window open.
bool EditorWindow::saveAs()
{
    if (!m_document)
        return true;
    const std::optional<QString> path =
        Dialogs::chooseSaveFile(this, ScenarioFolder::fileName(m_state.scenario().name()));
    if (!path)
        return false;
    try {
        m_document->saveAs(*path);
        return true;
    } catch (const UserError &error) {
        Dialogs::alert(this, u"Lumetra"_s, error.message());
        return false;
    }
}

// Decides whether the window may close, asking only when edits would be lost. A document that
// saves in place is written silently and raises a question only on failure; an unedited one
// passes; an untitled one and an imported one each get their own wording.
bool EditorWindow::settleBeforeClose()
{
    if (!m_document)
        return true;
    std::optional<QString> question;
    if (m_document->savesInPlace()) {
        try {
            // Writes what is still waiting to be saved. On success there is nothing to ask.
            m_document->flush();
            return true;
        } catch (const UserError &error) {
            // The file could not be written: the user decides where the edits go.
            question = error.message();
        }
    } else if (!m_document->isEdited()) {
        return true;
    } else if (m_document->isUntitled()) {
        question =
            L10n::fmt(u"Enregistrer les modifications de « %@ » ?"_s, m_state.scenario().name());
    } else {
        question = L10n::tr(
            u"Enregistrez le scénario importé au format JSON avec Fichier → Enregistrer sous."_s);
    }
    switch (Dialogs::askToSave(this, *question)) {
    case Dialogs::SaveChoice::SaveAs:
        // Choosing to save is not enough: if the user then cancels the file dialog, the close is
        // cancelled too.
        return saveAs();
    case Dialogs::SaveChoice::Discard:
        return true;
    case Dialogs::SaveChoice::Cancel:
        break;
    }
    return false;
}

// For a close already decided elsewhere. The flag must be set before close, because closeEvent
// runs inside that call and would otherwise ask about saving.
void EditorWindow::closeForController()
{
    m_closingForController = true;
    close();
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closingForController) {
        if (!settleBeforeClose()) {
            // An ignored close event leaves the window open with everything still attached.
            event->ignore();
            return;
        }
        // Raised before the controller is called, since it may close this window in turn; the
        // nested event then skips the question and the controller call.
        m_closingForController = true;
        // What was typed last reaches the record before the document goes.
        m_documentSync.reset();
        if (m_document && m_state.controller())
            m_state.controller()->close(m_document);
    }
    // Serves the path where the controller closes the window; after the branch above it has no
    // effect.
    m_documentSync.reset();
    m_services.focusedEditor.withdraw(this);
    QMainWindow::closeEvent(event);
}

// Runs its setup once. Both the hook and the model it returns may be missing, and the
// collaboration button then keeps its first state.
void EditorWindow::attachSiteAccount()
{
    if (m_siteAccount || !m_hooks.siteAccount)
        return;
    m_siteAccount = m_hooks.siteAccount();
    if (!m_siteAccount)
        return;
    connect(m_siteAccount, &SiteAccountModel::changed, this, &EditorWindow::refreshCollaboration);
    // Linking the document to a record, or leaving it, changes its identity.
    connect(m_document, &OpenDocument::changed, this, [this] {
        // The document signals many kinds of change; only a different sync identity calls for a
        // refresh.
        if (m_document && m_document->document().syncIdentity != m_collaborationIdentity)
            refreshCollaboration();
    });
    refreshCollaboration();
}

// Works out whether the collaboration button applies, and moves the record subscription along when
// the account's workspace is replaced.
void EditorWindow::refreshCollaboration()
{
    SiteSyncWorkspace *workspace = m_siteAccount ? m_siteAccount->workspace() : nullptr;
    if (workspace != m_watchedWorkspace) {
        // Drops every connection from the old workspace to this window, so that its records no
        // longer cause refreshes here.
        if (m_watchedWorkspace)
            disconnect(m_watchedWorkspace, nullptr, this, nullptr);
        m_watchedWorkspace = workspace;
        if (workspace)
            connect(workspace, &SiteSyncWorkspace::recordsChanged, this,
                    &EditorWindow::refreshCollaboration);
    }
    const std::optional<SyncDocumentIdentity> identity =
        m_document ? m_document->document().syncIdentity : std::nullopt;
    // Remembered so that the document's change handler can tell a new identity from the one
    // already handled.
    m_collaborationIdentity = identity;
    // The document must belong to the account now open: one linked under another account's key
    // does not count as synced here.
    const bool synced = workspace && identity && identity->accountKey == workspace->account().key;
    // The document sync runs the presence loop and sets the viewer's read-only state.
    m_collaborationAction->setVisible(m_collaborationDemo || synced);
}

void EditorWindow::presentShare()
{
    SiteSyncWorkspace *workspace = m_siteAccount ? m_siteAccount->workspace() : nullptr;
    if (!workspace)
        return;
    // The sheet asks for the identity and the title each time it needs them, so a document linked
    // while it is open is seen, and one that has been destroyed gives no identity.
    QPointer<OpenDocument> document = m_document;
    ScenarioShareSheet sheet({[document]() -> std::optional<SyncDocumentIdentity> {
                                  return document ? document->document().syncIdentity
                                                  : std::nullopt;
                              },
                              [this] { return m_state.scenario().name(); }},
                             *workspace, *m_siteAccount, *m_collaboration, this);
    sheet.exec();
}

} // namespace lumetra
