/*
 * Builds the sync dialog of the editor's document and runs what its buttons start. The rows are a
 * function of the current state: refresh() throws the body away and builds another whenever the
 * sync object or the account signals a change, or when the busy flag or message is set.
 * synchronize() is a coroutine, so the dialog, the workspace and the document can all change or
 * vanish while it waits; it holds guarded pointers and checks them again afterwards. Conflicts and
 * deletions on the site end in opened(), which shows the copy and closes the dialog.
 */
#include "site/library/views/ScenarioSyncSheet.h"

#include "editor/EditorState.h"
#include "model/L10n.h"
#include "model/UserError.h"
#include "site/library/DocumentSync.h"
#include "site/library/views/DocumentSyncLabel.h"
#include "site/library/views/SheetRows.h"
#include "site/library/views/SiteConflictContent.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncFailures.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "style/FA.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QWidget *iconLabel(const QString &icon, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *image = new QLabel(row);
    image->setPixmap(FA::icon(icon).pixmap(16, 16));
    layout->addWidget(image);
    auto *label = new QLabel(text, row);
    // Plain text keeps Qt from reading markup in an account name or other outside text.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    layout->addStretch(1);
    row->setAccessibleName(text);
    return row;
}

QString thisComputer() { return L10n::pick(u"cet ordinateur"_s, u"this computer"_s); }

} // namespace

QString ScenarioSyncSheet::lastSyncText(const QDateTime &when)
{
    const QLocale locale = L10n::locale();
    const QDateTime local = when.toLocalTime();
    // English puts the month first and every other language the day: 5 March 2024 is "Mar 5, 2024"
    // or "5 mars 2024".
    const QString date = locale.toString(
        local.date(), L10n::language() == u"en"_s ? u"MMM d, yyyy"_s : u"d MMM yyyy"_s);
    return date + u' ' + locale.toString(local.time(), QLocale::ShortFormat);
}

ScenarioSyncSheet::ScenarioSyncSheet(DocumentSync &sync, Hooks hooks, QWidget *parent)
    : QDialog(parent)
    , m_documentSync(&sync)
    , m_workspace(sync.workspace())
    , m_hooks(std::move(hooks))
{
    setObjectName(u"scenarioSyncSheet"_s);
    setWindowTitle(L10n::tr(u"Synchroniser le scénario"_s));
    setModal(true);
    setMinimumWidth(580);
    setMaximumWidth(900);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(28, 28, 28, 28);
    m_column->setSpacing(20);
    m_column->addLayout(SheetRows::titleRow(windowTitle(), this));
    // Connected before sheetOpened(), so a change signalled during that call already reaches the
    // sheet.
    connect(&sync, &DocumentSync::changed, this, &ScenarioSyncSheet::refresh);
    connect(&sync.account(), &SiteAccountModel::changed, this, &ScenarioSyncSheet::refresh);
    sync.sheetOpened();
    refresh();
}

// Read afresh at each call, because the document's identity and the workspace can change while the
// sheet is open. Empty when the window, the workspace, the document or its identity is missing.
std::optional<SiteSyncRecord> ScenarioSyncSheet::record() const
{
    if (!m_documentSync || !m_workspace)
        return std::nullopt;
    const OpenDocument *document = m_documentSync->editor().document();
    const std::optional<SyncDocumentIdentity> identity =
        document ? document->document().syncIdentity : std::nullopt;
    return identity ? m_workspace->record(identity->id) : std::nullopt;
}

void ScenarioSyncSheet::refresh()
{
    if (!m_documentSync)
        return;
    // The sheet shows the account's current workspace; without one there is nothing to show.
    m_workspace = m_documentSync->workspace();
    if (!m_workspace) {
        // While a pass runs the sheet stays open without its workspace; setBusy(false) comes back
        // here at the end and closes it then.
        if (!m_busy)
            reject();
        return;
    }
    // Rebuilt whole at each change. The old rows go later: the change may come from one of
    // their own buttons.
    if (m_body) {
        m_body->hide();
        // Losing its parent also takes the old body out of the column layout, so the new one does
        // not end up below it.
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    // The button belonged to the old body. It stays null when the record is in conflict or missing
    // on the site, since those branches build no sync row; callers of syncButton() must expect
    // that.
    m_syncButton = nullptr;
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    m_column->addWidget(m_body);
    // Disabling the body disables all its rows at once, whatever each button sets for itself
    // below.
    m_body->setEnabled(!m_busy);
    const bool online = m_documentSync->account().networkAvailable();

    column->addWidget(iconLabel(u"person.crop.circle"_s, m_workspace->account().label, m_body));
    const QString name = m_documentSync->editor().scenario().name();
    auto *title = new QLabel(name.isEmpty() ? L10n::tr(u"Sans titre"_s) : name, m_body);
    title->setObjectName(u"syncScenarioName"_s);
    title->setTextFormat(Qt::PlainText);
    title->setFont(StudioStyle::font(TextStyle::Headline, QFont::DemiBold));
    column->addWidget(title);

    const std::optional<SiteSyncRecord> current = record();
    const auto syncRow = [&] {
        auto *row = new QHBoxLayout();
        row->addStretch(1);
        if (m_busy) {
            auto *progress = new QProgressBar(m_body);
            // An empty range makes Qt draw an indeterminate bar: the pass reports no progress to
            // show.
            progress->setRange(0, 0);
            progress->setMaximumWidth(80);
            row->addWidget(progress);
        }
        m_syncButton = new QPushButton(L10n::tr(u"Synchroniser"_s), m_body);
        m_syncButton->setObjectName(u"syncButton"_s);
        m_syncButton->setDefault(true);
        // A pass started elsewhere, such as an automatic one, also blocks the button while it
        // handles this record. A scenario not yet added has no record to test and needs only the
        // network.
        m_syncButton->setEnabled(online &&
                                 !(current && m_workspace->syncing().contains(current->id)));
        connect(m_syncButton, &QPushButton::clicked, this,
                [this] { [[maybe_unused]] QCoro::Task<void> run = synchronize(); });
        row->addWidget(m_syncButton);
        column->addLayout(row);
    };

    if (!current) {
        column->addWidget(secondaryLabel(
            L10n::fmt(u"Ce scénario sera enregistré dans votre compte sur %@."_s, serviceName),
            TextStyle::Body, m_body));
        syncRow();
    } else {
        const DocumentSyncLabel::Look look = DocumentSyncLabel::of(current);
        QWidget *status = iconLabel(look.icon, look.text, m_body);
        status->setObjectName(u"syncStatus"_s);
        column->addWidget(status);
        // The conflict is tested first, so a record with both flags set shows the conflict.
        // Neither of the first two branches offers plain synchronisation.
        if (current->remoteConflict) {
            column->addWidget(new SiteConflictContent(
                *current, *m_workspace, [this](const SiteSyncRecord &copy) { opened(copy); },
                m_body));
        } else if (current->remoteMissing) {
            column->addWidget(secondaryLabel(
                L10n::fmt(u"Votre travail reste sur %@. Vous pouvez en faire une nouvelle copie "
                          u"indépendante."_s,
                          thisComputer()),
                TextStyle::Body, m_body));
            auto *keep = new QPushButton(L10n::tr(u"Conserver une copie"_s), m_body);
            keep->setObjectName(u"keepCopyButton"_s);
            connect(keep, &QPushButton::clicked, this, &ScenarioSyncSheet::keepCopy);
            column->addWidget(keep, 0, Qt::AlignLeft);
        } else {
            if (current->lastSyncedAt) {
                const QString when = lastSyncText(*current->lastSyncedAt);
                column->addWidget(
                    secondaryLabel(L10n::fmt(u"Dernière synchronisation : %@"_s, when),
                                   TextStyle::Caption, m_body));
            }
            syncRow();
        }
    }
    if (!online) {
        auto *row = new QHBoxLayout();
        row->addWidget(secondaryLabel(L10n::tr(u"Reconnectez votre compte pour synchroniser."_s),
                                      TextStyle::Callout, m_body),
                       1);
        auto *account = new QPushButton(L10n::tr(u"Mon compte"_s), m_body);
        account->setObjectName(u"syncAccountButton"_s);
        // Without this, focus alone would make it the dialog's default button in place of the sync
        // button.
        account->setAutoDefault(false);
        connect(account, &QPushButton::clicked, this, [this] {
            // The sheet is modal and would block the account window, so it closes first.
            reject();
            if (m_hooks.openWindow)
                m_hooks.openWindow(u"site-account"_s);
        });
        row->addWidget(account);
        column->addLayout(row);
    }
    QLabel *error = SheetRows::errorText(m_body);
    error->setObjectName(u"syncMessage"_s);
    error->setFont(StudioStyle::font(TextStyle::Callout));
    // Without a message of its own, the sheet says why the last attempt, perhaps an automatic
    // one, did not get through.
    const std::optional<QString> why = m_message ? m_message
                                       : current && current->status() == SiteSyncStatus::pending
                                           ? m_workspace->failures().lastFailure(current->id)
                                           : std::nullopt;
    if (why) {
        error->setText(*why);
        error->setVisible(true);
    }
    column->addWidget(error);
    column->addStretch(1);
    // A child added to a dialog already on screen must be shown explicitly, and before
    // adjustSize(), which measures only what is not hidden.
    m_body->show();
    // The sheet fits its rows again: a conflict's versions leave a lot of room behind them.
    adjustSize();
}

void ScenarioSyncSheet::setBusy(bool busy)
{
    // Set before the signal, so that a listener calling busy() reads the new value.
    m_busy = busy;
    emit busyChanged(busy);
    refresh();
}

void ScenarioSyncSheet::setMessage(std::optional<QString> message)
{
    m_message = std::move(message);
    refresh();
}

QCoro::Task<void> ScenarioSyncSheet::synchronize()
{
    if (m_busy || !m_documentSync || !m_workspace)
        co_return;
    // Tells after the wait whether the sheet still exists; until that is checked, no member may be
    // touched.
    const QPointer<ScenarioSyncSheet> self(this);
    // Cleared before setBusy(), whose refresh would otherwise draw the previous message again.
    m_message.reset();
    setBusy(true);
    // The account may replace its workspace while the pass runs: this one is the pass's.
    const QPointer<SiteSyncWorkspace> running = m_workspace;
    SiteSyncWorkspace &workspace = *running;
    EditorState &editor = m_documentSync->editor();
    std::optional<QString> failure;
    try {
        // First use: the scenario gets a record and the document is linked to it. The identity is
        // then read back from the document, so both cases continue the same way, and nothing is
        // sent if there is none.
        if (!record()) {
            const SyncDocumentIdentity added = workspace.addLocal(editor.scenario());
            m_documentSync->linked(added);
        }
        const OpenDocument *document = editor.document();
        const std::optional<SyncDocumentIdentity> identity =
            document ? document->document().syncIdentity : std::nullopt;
        if (identity) {
            m_documentSync->stageForSync(*identity);
            // Kept for comparison after the wait. If the teacher renames the scenario meanwhile,
            // the two differ and the editor keeps the newer work.
            const Scenario scenario = editor.scenario();
            co_await workspace.synchronize(identity->id);
            if (!self)
                co_return;
            // The window or the workspace may be gone by now; the sheet still ends idle.
            const OpenDocument *after = m_documentSync ? editor.document() : nullptr;
            const std::optional<SiteSyncRecord> synced =
                running ? running->record(identity->id) : std::nullopt;
            // The synced version replaces the editor's content only if the same document is still
            // linked, nothing was edited during the pass, and the record exists without a
            // conflict.
            if (after && after->document().syncIdentity == identity &&
                editor.scenario() == scenario && synced && !synced->remoteConflict)
                editor.binding().applyOutside(synced->local);
        }
    } catch (const UserError &error) {
        // Held in a local variable, since the sheet may be gone when the error arrives.
        failure = error.message();
    } catch (const CancellationError &) {
        // The pass ended for a reason the teacher already sees (the account changed).
    }
    if (!self)
        co_return;
    // Assigned directly, because setBusy() refreshes next and one rebuild then shows both the
    // message and the idle state.
    m_message = failure;
    setBusy(false);
}

void ScenarioSyncSheet::keepCopy()
{
    const std::optional<SiteSyncRecord> current = record();
    if (!current || !m_workspace)
        return;
    try {
        // The catch below serves copyDeleted(); a failure to open the copy is already handled in
        // opened(). Either way the sheet stays open with the message.
        opened(m_workspace->copyDeleted(current->id));
    } catch (const UserError &error) {
        setMessage(error.message());
    }
}

void ScenarioSyncSheet::opened(const SiteSyncRecord &copy)
{
    // After keeping both the window shows the site's version; the copy opens beside it.
    if (const std::optional<SiteSyncRecord> current = record();
        current && m_documentSync && !current->remoteConflict && !current->remoteMissing)
        m_documentSync->editor().binding().applyOutside(current->local);
    try {
        if (m_hooks.openRecord)
            m_hooks.openRecord(copy.id);
        // Reached only when the hook did not throw, or when none is set; otherwise the sheet stays
        // to show the error.
        accept();
    } catch (const UserError &error) {
        setMessage(error.message());
    }
}

} // namespace lumetra
