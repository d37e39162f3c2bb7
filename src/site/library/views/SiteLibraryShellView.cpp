/*
 * Builds the library window's content, a folder sidebar beside a toolbar, filters and a list, and
 * keeps it in step with a SiteLibraryModel. User input goes one way: sidebar, search and filter
 * widgets call setters on the model's listing, and its `changed` signal brings control back to
 * rebuild(), which rewrites the widgets from the model's state. Folder edits, confirmations,
 * organizing and examining run in window-modal dialogs that do not block the caller, so their
 * results arrive in callbacks when the dialog finishes. The widgets have to exist before the
 * model's signals are connected and the first rebuild() runs.
 */
#include "site/library/views/SiteLibraryShellView.h"

#include "library/LibrarySidebarCounts.h"
#include "library/views/FolderEditorSheet.h"
#include "library/views/LibraryFilterBar.h"
#include "library/views/OrganizationSidebar.h"
#include "library/views/ScenarioOrganizationSheet.h"
#include "model/L10n.h"
#include "site/library/SiteAccountState.h"
#include "site/library/views/SiteAccountControls.h"
#include "site/library/views/SiteLibraryList.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "style/FA.h"
#include "style/PlainMessageBox.h"
#include "style/SecondaryLabel.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

// Takes ownership of the library hook and passes its raw pointer to the model, so m_host has to be
// initialised before m_library. C++ follows the order in which the members are declared, not the
// order of this list, so keep m_host declared first. That same order destroys the model before the
// host it points to.
SiteLibraryShellView::SiteLibraryShellView(SiteAccountModel &model, OrganizationStore &organization,
                                           Hooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_host(std::move(hooks.library))
    , m_library(std::make_unique<SiteLibraryModel>(model, organization, m_host.get()))
    , m_examine(std::move(hooks.examine))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    layout->addWidget(split);

    m_sidebar = new OrganizationSidebar(organization, split);
    m_sidebar->setMinimumWidth(200);
    m_sidebar->setMaximumWidth(300);
    split->addWidget(m_sidebar);
    // makeDetail() creates m_list and the other widgets that the connections below and rebuild()
    // dereference, so it cannot move after them.
    split->addWidget(makeDetail());
    // Index 1 is the detail pane: it takes the extra width when the window grows, while the
    // sidebar stays near its 230 pixels, within its limits of 200 and 300.
    split->setStretchFactor(1, 1);
    split->setSizes({230, 750});
    // QSplitter's handle(1) is the one between the two panes; handle(0) exists but stays hidden,
    // so naming that one would give a screen reader nothing.
    split->handle(1)->setAccessibleName(L10n::tr(u"Séparation de la barre latérale"_s));

    // The callbacks capture the model itself, not the local unique_ptr access, so they stay valid
    // only as long as m_library keeps this same object.
    SiteLibraryModel &library = *m_library;
    m_sidebar->onDropOntoFolder = [&library](const QString &id, const QStringList &keys) {
        return library.organizer().dropOntoFolder(id, keys);
    };
    m_sidebar->onCreateFolder = [this] { showFolderEditor(std::nullopt); };
    m_sidebar->onRenameFolder = [this](const ScenarioOrgFolder &folder) {
        showFolderEditor(folder);
    };
    m_sidebar->onDeleteFolder = [this](const ScenarioOrgFolder &folder) {
        confirmFolderDeletion(folder);
    };
    // Only the model is told of the new selection. The title, the folder buttons and the rows
    // follow in rebuild(), which reads the selection back from the listing's filters.
    connect(m_sidebar, &OrganizationSidebar::selectionChanged, this,
            [&library](const std::optional<LibrarySidebarItem> &selection) {
                library.listing().setSelection(selection);
            });
    connect(m_list, &SiteLibraryList::newFolderRequested, this,
            [this] { showFolderEditor(std::nullopt); });
    connect(m_library.get(), &SiteLibraryModel::changed, this, &SiteLibraryShellView::rebuild);
    connect(m_library.get(), &SiteLibraryModel::confirmationChanged, this,
            &SiteLibraryShellView::syncConfirmation);
    connect(m_library.get(), &SiteLibraryModel::organizingTargetChanged, this,
            &SiteLibraryShellView::syncOrganizing);
    connect(m_library.get(), &SiteLibraryModel::examiningChanged, this,
            &SiteLibraryShellView::syncExamining);
    // Fills the widgets once from the current state, since no signal has yet announced it.
    rebuild();
}

// Members are destroyed before the QWidget base deletes the child widgets, so the model is already
// gone while the children are being torn down. A child's destructor must therefore not call back
// into it.
SiteLibraryShellView::~SiteLibraryShellView() = default;

// Builds the right-hand pane and stores the widgets that rebuild() later updates. Texts and
// visibility that depend on the library are left unset here, because rebuild() decides them. The
// pane starts as a child of this view and is reparented when the constructor adds it to the
// splitter.
QWidget *SiteLibraryShellView::makeDetail()
{
    SiteLibraryModel &library = *m_library;
    auto *detail = new QWidget(this);
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_toolBar = new QToolBar(detail);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_search = new QLineEdit(m_toolBar);
    m_search->setObjectName(u"librarySearch"_s);
    m_search->setPlaceholderText(L10n::tr(u"Rechercher un scénario, dossier ou étiquette"_s));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(320);
    m_toolBar->addWidget(m_search);
    // An expanding empty widget takes up the free width, which pushes the actions and the account
    // menu to the far end of the toolbar.
    auto *spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_newFolder =
        m_toolBar->addAction(FA::icon(u"folder.badge.plus"_s), L10n::tr(u"Nouveau dossier"_s),
                             [this] { showFolderEditor(std::nullopt); });
    m_newFolder->setToolTip(L10n::tr(u"Nouveau dossier"_s));
    m_refresh = m_toolBar->addAction(FA::icon(u"arrow.clockwise"_s), L10n::tr(u"Actualiser"_s),
                                     [&library] { library.refreshNow(); });
    m_refresh->setToolTip(L10n::tr(u"Actualiser la liste des scénarios"_s));
    m_refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // With a window-wide context, Ctrl+R works wherever the focus is in the window, the search
    // field included.
    m_refresh->setShortcutContext(Qt::WindowShortcut);
    m_accountMenu = new SiteAccountMenu(library.account(), m_toolBar);
    m_toolBar->addWidget(m_accountMenu);
    column->addWidget(m_toolBar);
    // Each edit goes straight to the listing, and so does a text set by rebuild(), because
    // textChanged also fires for setText(). The m_rebuilding guard stops that second case from
    // recursing.
    connect(m_search, &QLineEdit::textChanged, this,
            [&library](const QString &text) { library.listing().setSearch(text); });

    auto *header = new QWidget(detail);
    auto *block = new QVBoxLayout(header);
    block->setContentsMargins(20, 16, 20, 12);
    block->setSpacing(12);

    m_strip = new QFrame(header);
    m_strip->setObjectName(u"accountStrip"_s);
    // The `#accountStrip` selector limits the background to the frame itself; a bare rule would
    // also apply to the label and button inside it.
    m_strip->setStyleSheet(u"#accountStrip { background: %1; border-radius: 10px; }"_s.arg(
        StudioStyle::css(StudioStyle::field(this))));
    auto *strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(12, 8, 12, 8);
    strip->setSpacing(12);
    auto *cloud = new FA(u"icloud"_s, 15, m_strip);
    cloud->setColor(StudioStyle::secondary(this));
    strip->addWidget(cloud);
    QLabel *invitation = secondaryLabel(
        L10n::tr(u"Connectez votre compte Lumetra pour synchroniser vos scénarios, dossiers, "
                 u"étiquettes et favoris."_s),
        TextStyle::Caption, m_strip);
    invitation->setWordWrap(true);
    // Caps the wrapped invitation at two lines of its own font plus 2 pixels: with a line spacing
    // of 15, that is 32 pixels.
    invitation->setMaximumHeight(invitation->fontMetrics().lineSpacing() * 2 + 2);
    strip->addWidget(invitation, 1);
    strip->addSpacing(8);
    m_connection = new SiteConnectionButton(library.account(), m_strip);
    strip->addWidget(m_connection);
    block->addWidget(m_strip);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_folderIcon = new FA(u"folder.fill"_s, 18, header);
    row->addWidget(m_folderIcon);
    m_title = new QLabel(header);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(StudioStyle::font(TextStyle::Title2, QFont::DemiBold));
    row->addWidget(m_title);
    m_count = secondaryLabel({}, TextStyle::Callout, header);
    m_count->setWordWrap(false);
    row->addWidget(m_count);
    row->addStretch(1);
    row->addSpacing(12);
    m_rename = new QPushButton(L10n::tr(u"Renommer…"_s), header);
    studioButtons(m_rename, false);
    // The folder is looked up at the time of the click, so the editor opens with its current name
    // and colour. The kind of the selection is not checked here; rebuild() shows this button only
    // while a folder is selected. If the lookup finds nothing, the click does nothing.
    connect(m_rename, &QPushButton::clicked, this, [this] {
        if (const auto folder = m_library->organization().folder(
                m_library->listing().filters().selection
                    ? m_library->listing().filters().selection->value
                    : QString()))
            showFolderEditor(folder);
    });
    row->addWidget(m_rename);
    m_deleteFolder = new QToolButton(header);
    m_deleteFolder->setIcon(FA::icon(u"trash"_s));
    m_deleteFolder->setToolTip(L10n::tr(u"Supprimer le dossier"_s));
    connect(m_deleteFolder, &QToolButton::clicked, this, [this] {
        if (const auto folder = m_library->organization().folder(
                m_library->listing().filters().selection
                    ? m_library->listing().filters().selection->value
                    : QString()))
            confirmFolderDeletion(*folder);
    });
    row->addWidget(m_deleteFolder);
    m_sources = new QWidget(header);
    m_sources->setAccessibleName(L10n::tr(u"Source"_s));
    auto *segments = new QHBoxLayout(m_sources);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the others. The
    // filter's enum value serves as the button id, and sourceButton(), rebuild() and the click
    // handler all convert through it. An enum value of -1 would not work, since Qt takes that as a
    // request to choose an id itself.
    m_sourceGroup = new QButtonGroup(m_sources);
    for (LibrarySourceFilter filter : LibrarySources::allFilters()) {
        auto *segment = new QToolButton(m_sources);
        segment->setCheckable(true);
        segment->setText(LibrarySources::label(filter));
        segment->setObjectName(u"source-"_s + LibrarySources::rawText(filter));
        m_sourceGroup->addButton(segment, int(filter));
        segments->addWidget(segment);
    }
    // idClicked reports clicks but not setChecked(), so rebuild() can check a segment without
    // sending the filter back to the listing.
    connect(m_sourceGroup, &QButtonGroup::idClicked, this,
            [&library](int id) { library.listing().setSourceFilter(LibrarySourceFilter(id)); });
    row->addWidget(m_sources);
    block->addLayout(row);

    m_filterBar = new LibraryFilterBar(header);
    connect(m_filterBar, &LibraryFilterBar::dateFilterChanged, this,
            [&library](LibraryDateFilter filter) { library.listing().setDateFilter(filter); });
    connect(m_filterBar, &LibraryFilterBar::tagFilterChanged, this,
            [&library](const std::optional<QString> &tag) { library.listing().setTagFilter(tag); });
    connect(m_filterBar, &LibraryFilterBar::sortOrderChanged, this,
            [&library](LibrarySortOrder order) { library.listing().setSortOrder(order); });
    // This resets only what the listing counts as external filters, whereas the button on the
    // empty page calls resetAllFilters().
    m_filterBar->onReset = [&library] { library.listing().resetExternalFilters(); };
    block->addWidget(m_filterBar);
    column->addWidget(header);

    auto *divider = new QWidget(detail);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, StudioStyle::line(this));
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    // Two pages share this space, the list and a message for when no row is left; rebuild() picks
    // one each time.
    m_stack = new QStackedWidget(detail);
    m_list = new SiteLibraryList(library, m_stack);
    m_stack->addWidget(m_list);
    m_empty = new QWidget(m_stack);
    auto *empty = new QVBoxLayout(m_empty);
    empty->addStretch(1);
    auto *stackIcon = new FA(u"square.stack"_s, 34, m_empty);
    stackIcon->setColor(StudioStyle::secondary(this));
    empty->addWidget(stackIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setTextFormat(Qt::PlainText);
    m_emptyTitle->setFont(StudioStyle::font(TextStyle::Headline, QFont::DemiBold));
    empty->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyDescription = secondaryLabel({}, TextStyle::Callout, m_empty);
    m_emptyDescription->setWordWrap(true);
    m_emptyDescription->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyDescription, 0, Qt::AlignHCenter);
    m_emptyReset = new QPushButton(L10n::tr(u"Réinitialiser les filtres"_s), m_empty);
    studioButtons(m_emptyReset, false);
    connect(m_emptyReset, &QPushButton::clicked, this,
            [&library] { library.listing().resetAllFilters(); });
    empty->addWidget(m_emptyReset, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    m_stack->addWidget(m_empty);
    column->addWidget(m_stack, 1);
    return detail;
}

// Returns null when the group has no button for the filter, since qobject_cast passes a null
// pointer through.
QToolButton *SiteLibraryShellView::sourceButton(LibrarySourceFilter filter) const
{
    return qobject_cast<QToolButton *>(m_sourceGroup->button(int(filter)));
}

// Tells the model about each show event, not just the first, so windowShown() has to cope with
// repeated calls.
void SiteLibraryShellView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_library->windowShown();
}

// Rewrites the whole view from the model's state and can be called at any time. Setting a widget
// may emit a signal that reaches the model and comes back here through `changed`; m_rebuilding
// makes that nested call return at once. The nested call is dropped, not queued.
void SiteLibraryShellView::rebuild()
{
    if (std::exchange(m_rebuilding, true))
        return;
    SiteLibraryModel &library = *m_library;
    const SiteLibraryEntries::Filters &filters = library.listing().filters();
    const bool hasWorkspace = library.workspace() != nullptr;
    const QList<OrganizationStore::TagCount> &tags = library.listing().availableTags();

    m_sidebar->setAccountKey(library.accountKey());
    m_sidebar->setCounts(library.listing().sidebarCounts());
    m_sidebar->setTags(tags);
    m_sidebar->setSelection(filters.selection);

    // The invitation to connect shows only while no username is known for the account.
    m_strip->setVisible(!SiteAccountTexts::knownUsername(library.account()));
    // The folder is looked up again on each rebuild, so a new name or colour shows up. When the
    // selection is no folder, or its folder is no longer found, the result is empty and the icon
    // and both folder buttons disappear.
    const std::optional<ScenarioOrgFolder> folder =
        filters.selection && filters.selection->kind == LibrarySidebarItem::Kind::Folder
            ? library.organization().folder(filters.selection->value)
            : std::nullopt;
    m_folderIcon->setVisible(bool(folder));
    if (folder)
        m_folderIcon->setColor(folderDisplayColor(folder->color));
    m_title->setText(library.listing().headerTitle());
    m_rename->setVisible(bool(folder));
    m_deleteFolder->setVisible(bool(folder));
    // The source segments give way to the rename and delete buttons while a folder is selected,
    // and they also stay hidden without a workspace.
    m_sources->setVisible(!folder && hasWorkspace);
    if (QAbstractButton *segment = m_sourceGroup->button(int(filters.sourceFilter)))
        segment->setChecked(true);

    m_filterBar->setAvailableTags(tags);
    m_filterBar->setDateFilter(filters.dateFilter);
    m_filterBar->setTagFilter(filters.tagFilter);
    m_filterBar->setSortOrder(filters.sortOrder);
    m_filterBar->setHasExternalFilters(library.listing().hasExternalFilters());
    // setText() moves the cursor to the end and drops the undo history even for an identical text.
    // Without this test, typing in the middle of a word would throw the cursor to its end after
    // each rebuild.
    if (m_search->text() != filters.search)
        m_search->setText(filters.search);

    // Each position indexes both `all` and `searchables`, so the two lists must have the same
    // order and length. With positions 0 and 3, rows 0 and 1 show entries 0 and 3, and their tag
    // flags come from searchables 0 and 3.
    const QList<qsizetype> positions = library.listing().filteredPositions();
    const QList<LibraryUnifiedEntry> &all = library.listing().allEntries();
    const QList<SiteLibraryEntries::Searchable> &searchables = library.listing().searchables();
    QList<LibraryUnifiedEntry> shown;
    QList<bool> hasTags;
    shown.reserve(positions.size());
    hasTags.reserve(positions.size());
    for (qsizetype i : positions) {
        shown.append(all.at(i));
        hasTags.append(!searchables.at(i).organization.tags.isEmpty());
    }
    m_count->setText(LibrarySidebarCounts::text(shown.size()));
    // The current entry's id is read before setEntries() replaces the rows, because a row number
    // may mean another entry afterwards. If the entry moves from row 1 to row 4 after a new sort,
    // indexOf() gives 4 and that row becomes current. If a filter removed it, no row is selected
    // in its place.
    const QModelIndex current = m_list->currentIndex();
    const QString currentID =
        current.isValid() ? m_list->rows()->entries().value(current.row()).id : QString();
    m_list->rows()->setEntries(shown, hasTags);
    if (const int at = m_list->rows()->indexOf(currentID); at >= 0)
        m_list->setCurrentIndex(m_list->rows()->index(at));
    if (shown.isEmpty()) {
        const SiteLibraryEntries::EmptyState state = SiteLibraryEntries::emptyState(filters);
        m_emptyTitle->setText(state.title);
        m_emptyDescription->setText(state.description);
        // A wrapped label centred in a box layout gets only its one-line height.
        constexpr int descriptionWidth = 360;
        // The height is computed from the text, so this has to follow setText().
        m_emptyDescription->setFixedSize(descriptionWidth,
                                         m_emptyDescription->heightForWidth(descriptionWidth));
        m_emptyReset->setVisible(state.offersReset);
        m_stack->setCurrentWidget(m_empty);
    } else {
        m_stack->setCurrentWidget(m_list);
    }

    const WorkspaceObserverState &ws = library.wsState();
    // Without a workspace the refresh action is hidden; with one it stays visible and is merely
    // disabled while a refresh is not available.
    m_refresh->setVisible(hasWorkspace);
    m_refresh->setEnabled(library.refreshAvailable());
    m_refresh->setText(ws.refreshing ? L10n::tr(u"Actualisation…"_s) : L10n::tr(u"Actualiser"_s));
    m_accountMenu->setLocked(library.opening().has_value());
    m_accountMenu->setSyncing(ws.refreshing || !ws.syncing.isEmpty());
    // This is the only place that releases the guard. A return added anywhere above, after the
    // guard is set, would leave it on and turn all later rebuilds into no-ops.
    m_rebuilding = false;
}

// Shows a dialog without blocking and runs `onClosed`, if there is one, however the dialog ends.
// Deletion on close is deferred to the event loop, so the callback can still read the dialog, for
// example its clicked button. The connection has this view as its context, so no callback runs
// once the view is gone.
void SiteLibraryShellView::present(QDialog *dialog, std::function<void()> onClosed)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [onClosed = std::move(onClosed)] {
        if (onClosed)
            onClosed();
    });
    dialog->open();
}

// Opens the editor to rename the given folder, or to create one when `editing` is empty. The sheet
// outlives this call, so the save callback keeps its own copy of the folder. Nothing here resets
// m_sheet: the guard relies on the pointer reading null once the closed dialog is deleted.
void SiteLibraryShellView::showFolderEditor(std::optional<ScenarioOrgFolder> editing)
{
    if (m_sheet)
        return;
    SiteLibraryModel &library = *m_library;
    FolderEditorSheet::OnSave save;
    if (editing) {
        save = [&library, folder = *editing](const QString &name, FolderColor color) {
            library.organizer().renameFolder(folder, name, color);
        };
    } else {
        save = [&library](const QString &name, FolderColor color) {
            library.organizer().createFolder(name, color);
        };
    }
    m_sheet = new FolderEditorSheet(editing, std::move(save), this);
    present(m_sheet, {});
}

// Asks before deleting, under the same one-sheet-at-a-time guard as the folder editor. `folder`
// may refer to a caller's local that ends as soon as the box is open, so the callback captures a
// copy.
void SiteLibraryShellView::confirmFolderDeletion(const ScenarioOrgFolder &folder)
{
    if (m_sheet)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, L10n::tr(u"Supprimer ce dossier ?"_s),
                                L10n::tr(u"Supprimer ce dossier ?"_s), QMessageBox::Cancel, this);
    PlainMessageBox::setInformativeText(
        *box, L10n::fmt(u"Les scénarios du dossier « %@ » seront conservés."_s, folder.name));
    QPushButton *remove =
        box->addButton(L10n::tr(u"Supprimer le dossier"_s), QMessageBox::DestructiveRole);
    SiteLibraryModel &library = *m_library;
    m_sheet = box;
    present(box, [&library, box, remove, folder] {
        // Escape counts as Cancel, the box's only other button, so the folder is deleted only when
        // the destructive button itself was clicked.
        if (box->clickedButton() == remove)
            library.organizer().deleteFolder(folder);
    });
}

// Makes the box on screen match the model's pending removal. An older box is closed first, and
// when nothing is pending any more, closing it is all that happens.
void SiteLibraryShellView::syncConfirmation()
{
    const std::optional<SiteLibraryRemoval::Confirmation> shown =
        m_library->removal().pendingConfirmation();
    if (m_confirmation) {
        // Closing the old box must not cancel the confirmation that replaces it.
        disconnect(m_confirmation, nullptr, this, nullptr);
        m_confirmation->close();
    }
    if (!shown)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, shown->title, shown->title,
                                QMessageBox::Cancel, this);
    PlainMessageBox::setInformativeText(*box, shown->message);
    QPushButton *confirm = box->addButton(shown->confirm, QMessageBox::DestructiveRole);
    m_confirmation = box;
    // The box closes before its button's own signal arrives: the button it closed with decides.
    present(box, [this, box, confirm] {
        // An answer counts only while its box is still the current one; a box that has been
        // replaced must not confirm or cancel its successor's removal.
        if (m_confirmation != box)
            return;
        if (box->clickedButton() == confirm)
            m_library->removal().confirm();
        else
            m_library->removal().cancelConfirmation();
    });
}

// Opens the tag and folder sheet for the model's target, unless another sheet already holds
// m_sheet. Closing the sheet clears the target, whatever the result; the call that may follow from
// that change finds no target and stops at the first test.
void SiteLibraryShellView::syncOrganizing()
{
    const std::optional<OrganizeTarget> target = m_library->organizer().organizingTarget();
    if (!target || m_sheet)
        return;
    QStringList suggested;
    for (const OrganizationStore::TagCount &tag : m_library->listing().availableTags())
        suggested.append(tag.tag);
    auto *sheet = new ScenarioOrganizationSheet(
        m_library->organization(),
        {target->title, target->primaryKey, target->fallbacks, m_library->accountKey(), suggested},
        this);
    m_sheet = sheet;
    present(sheet, [this] { m_library->organizer().setOrganizingTarget(std::nullopt); });
}

// Opens the dialog supplied by the `examine` hook, provided there is an id, a hook and a workspace
// to give it. It is tracked in m_conflict, apart from m_sheet, so an open folder or organizing
// sheet does not hold it back.
void SiteLibraryShellView::syncExamining()
{
    const std::optional<QUuid> id = m_library->examining();
    if (!id || m_conflict || !m_examine || !m_library->workspace())
        return;
    QDialog *sheet = m_examine(*id, *m_library->workspace(), this);
    // The hook may decline by returning null. No dialog will then finish and clear the id, so it
    // is cleared here; otherwise the model would go on examining an entry with nothing on screen.
    if (!sheet) {
        m_library->setExamining(std::nullopt);
        return;
    }
    m_conflict = sheet;
    present(sheet, [this] { m_library->setExamining(std::nullopt); });
}

} // namespace lumetra
