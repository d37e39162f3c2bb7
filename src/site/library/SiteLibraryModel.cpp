/*
 * Holds the state of the library window and runs its actions. It follows the account's workspace,
 * keeps a snapshot of its records and designs, and merges that with the scanned files when a view
 * asks after a change. Slow work runs in coroutines that hold the model through a QPointer and
 * check it after each wait; their failures end in the account's message. A removal goes from
 * requestDelete() through a confirmation to confirm(), which checks the record again before
 * anything is deleted.
 */
#include "site/library/SiteLibraryModel.h"

#include "library/OrganizationError.h"
#include "library/OrganizationText.h"
#include "model/L10n.h"
#include "model/ScenarioFolder.h"
#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncHost.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "site/sync/SiteSyncSharing.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The pointer must hold an exception, since rethrowing a null one is undefined. The general
// std::exception handler comes last so that the more precise texts win.
QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const UserError &error) {
        return error.message();
    } catch (const CancellationError &) {
        return L10n::tr(u"L’opération a été annulée."_s);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Rethrowing is the way to learn the type of a stored exception; any type but CancellationError
// gives false.
bool isCancellation(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

SiteLibraryModel::SiteLibraryModel(SiteAccountModel &account, OrganizationStore &organization,
                                   Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_account(account)
    , m_organization(organization)
    , m_hooks(std::move(hooks))
{
    // The workspace is followed first, because windowShown() compares the current one with that of
    // the last refresh to decide whether to start another.
    connect(&m_account, &SiteAccountModel::changed, this, [this] {
        followWorkspace();
        // Only a window on screen refreshes: the key is followed from its first showing.
        if (m_shown)
            windowShown();
        emit changed();
    });
    // The entries stay as they are, because merge() does not read the organization; only tags,
    // counts and searchable texts depend on it.
    connect(&m_organization, &OrganizationStore::archiveChanged, this, [this] {
        m_tagsDirty = true;
        emit changed();
    });
    connect(&m_scanner, &LocalFolderScanner::filesChanged, this, &SiteLibraryModel::invalidate);
    // The account may already have a workspace, for which no signal would come.
    followWorkspace();
}

SiteLibraryModel::~SiteLibraryModel() = default;

std::optional<QString> SiteLibraryModel::accountKey() const
{
    if (!m_workspace)
        return std::nullopt;
    return m_workspace->account().key;
}

void SiteLibraryModel::followWorkspace()
{
    SiteSyncWorkspace *current = m_account.workspace();
    // The account's signal also comes for other changes, and reconnecting to the same workspace
    // would make each of its signals arrive twice.
    if (current == m_workspace)
        return;
    // The old workspace may live on, and its signals must no longer trigger snapshots here.
    if (m_workspace)
        disconnect(m_workspace, nullptr, this, nullptr);
    m_workspace = current;
    if (m_workspace) {
        // All four signals lead to one slot, which compares the whole state and so need not know
        // which of them came.
        for (auto signal :
             {&SiteSyncWorkspace::recordsChanged, &SiteSyncWorkspace::remoteDesignsChanged,
              &SiteSyncWorkspace::syncingChanged, &SiteSyncWorkspace::refreshingChanged})
            connect(m_workspace, signal, this, &SiteLibraryModel::takeSnapshot);
        // The signals tell only of later changes, so what the workspace holds already is read at
        // once.
        takeSnapshot();
    } else {
        // Drops the former account's records and designs, which leaves the files alone in the
        // list.
        m_wsState = {};
        invalidate();
    }
}

void SiteLibraryModel::takeSnapshot()
{
    if (!m_workspace)
        return;
    WorkspaceObserverState next{m_workspace->records(), m_workspace->remoteDesigns(),
                                m_workspace->syncing(), m_workspace->refreshing()};
    // A listing that names designs was read by some refresh, this library's or the account's.
    if (!next.remoteDesigns.isEmpty())
        m_listed = m_workspace;
    // Several signals can announce the same state; an equal snapshot stops here and the views are
    // not redrawn.
    if (next == m_wsState)
        return;
    // Must be worked out before the move below overwrites the old state. A change in `syncing` or
    // `refreshing` alone redraws the rows but keeps the merged list.
    const bool listChanged =
        next.records != m_wsState.records || next.remoteDesigns != m_wsState.remoteDesigns;
    m_wsState = std::move(next);
    if (listChanged)
        invalidate();
    else
        emit changed();
}

void SiteLibraryModel::invalidate()
{
    // Both flags go together: allEntries() clears just the first, and the tags would otherwise
    // stay those of the old list.
    m_entriesDirty = true;
    m_tagsDirty = true;
    emit changed();
}

void SiteLibraryModel::touch() { emit changed(); }

const QList<LibraryUnifiedEntry> &SiteLibraryModel::allEntries()
{
    if (m_entriesDirty) {
        m_entries = SiteLibraryEntries::merge(m_scanner.files(), m_wsState, accountKey(),
                                              ScenarioFolder::current());
        m_entriesDirty = false;
    }
    return m_entries;
}

const LibrarySidebarCounts &SiteLibraryModel::sidebarCounts()
{
    availableTags();
    return m_counts;
}

const QList<OrganizationStore::TagCount> &SiteLibraryModel::availableTags()
{
    // One pass refreshes tags, counts and searchable texts, so sidebarCounts() and searchables()
    // simply call this before returning their part.
    if (m_tagsDirty || m_entriesDirty) {
        const QList<LibraryUnifiedEntry> &entries = allEntries();
        m_tags = SiteLibraryEntries::availableTags(entries, m_organization);
        m_counts = SiteLibraryEntries::sidebarCounts(entries, m_organization);
        m_searchables = SiteLibraryEntries::searchables(entries, m_organization);
        m_tagsDirty = false;
    }
    return m_tags;
}

const QList<SiteLibraryEntries::Searchable> &SiteLibraryModel::searchables()
{
    availableTags();
    return m_searchables;
}

QList<qsizetype> SiteLibraryModel::filteredPositions()
{
    // Both arguments come from the same cached list, which keeps each position aligned with its
    // text.
    return SiteLibraryEntries::filteredPositions(allEntries(), searchables(), m_filters);
}

QList<LibraryUnifiedEntry> SiteLibraryModel::filteredEntries()
{
    // This call has already brought the list up to date, so allEntries() in the loop returns the
    // cached one.
    const QList<qsizetype> positions = filteredPositions();
    QList<LibraryUnifiedEntry> kept;
    kept.reserve(positions.size());
    for (qsizetype i : positions)
        kept.append(allEntries().at(i));
    return kept;
}

QString SiteLibraryModel::headerTitle() const
{
    return SiteLibraryEntries::headerTitle(m_filters.selection, m_organization);
}

std::optional<LibraryUnifiedEntry> SiteLibraryModel::entry(const QString &id)
{
    for (const LibraryUnifiedEntry &entry : allEntries()) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

// Matches the primary key alone. A fallback key finds nothing, even though the entry's
// organization may be looked up under it.
std::optional<LibraryUnifiedEntry> SiteLibraryModel::entryWithKey(const QString &primaryKey)
{
    for (const LibraryUnifiedEntry &entry : allEntries()) {
        if (entry.primaryKey == primaryKey)
            return entry;
    }
    return std::nullopt;
}

void SiteLibraryModel::setSelection(const std::optional<LibrarySidebarItem> &selection)
{
    changeFilter(m_filters.selection, selection);
}

void SiteLibraryModel::setSearch(const QString &search) { changeFilter(m_filters.search, search); }

void SiteLibraryModel::setDateFilter(LibraryDateFilter filter)
{
    changeFilter(m_filters.dateFilter, filter);
}

void SiteLibraryModel::setTagFilter(const std::optional<QString> &tag)
{
    changeFilter(m_filters.tagFilter, tag);
}

void SiteLibraryModel::setSortOrder(LibrarySortOrder order)
{
    changeFilter(m_filters.sortOrder, order);
}

void SiteLibraryModel::setSourceFilter(LibrarySourceFilter filter)
{
    changeFilter(m_filters.sourceFilter, filter);
}

bool SiteLibraryModel::hasExternalFilters() const
{
    // The date and tag filters are not counted. A search of blanks does count here, unlike in
    // narrowsResults().
    return !m_filters.search.isEmpty() || m_filters.sourceFilter != LibrarySourceFilter::all ||
           (m_filters.selection && m_filters.selection->kind != LibrarySidebarItem::Kind::All);
}

void SiteLibraryModel::resetExternalFilters()
{
    // The filters are written directly so that the views hear of one change at the end, not one
    // per filter.
    m_filters.search.clear();
    m_filters.sourceFilter = LibrarySourceFilter::all;
    if (m_filters.selection && m_filters.selection->kind == LibrarySidebarItem::Kind::Tag)
        m_filters.selection = LibrarySidebarItem::all();
    touch();
}

void SiteLibraryModel::resetAllFilters()
{
    m_filters.dateFilter = LibraryDateFilter::All;
    m_filters.tagFilter.reset();
    resetExternalFilters();
}

void SiteLibraryModel::tapTag(const QString &tag)
{
    // Tags are compared by key, so a tap on another spelling with the same key still switches the
    // filter off.
    const QString key = OrganizationText::tagKey(tag);
    if (m_filters.tagFilter && OrganizationText::tagKey(*m_filters.tagFilter) == key) {
        setTagFilter(std::nullopt);
    } else if (m_filters.selection && m_filters.selection->kind == LibrarySidebarItem::Kind::Tag &&
               OrganizationText::tagKey(m_filters.selection->value) == key) {
        setSelection(LibrarySidebarItem::all());
    } else {
        setTagFilter(tag);
    }
}

void SiteLibraryModel::setExamining(const std::optional<QUuid> &id)
{
    if (m_examining == id)
        return;
    // Set before the signals, as the slots read it back. The early return above keeps a repeated
    // call from announcing the same sheet again.
    m_examining = id;
    emit examiningChanged();
    touch();
}

void SiteLibraryModel::setOrganizingTarget(const std::optional<OrganizeTarget> &target)
{
    if (m_organizing == target)
        return;
    m_organizing = target;
    emit organizingTargetChanged();
}

void SiteLibraryModel::report(const std::exception_ptr &failure) { report(failureText(failure)); }

void SiteLibraryModel::report(const QString &message) { m_account.setMessage(message); }

std::optional<qint64> SiteLibraryModel::userID() const
{
    // The signed-in user comes first, then the cached one, so an id can be known without a current
    // session. With neither there is none, which removeRecordTask() passes on as it is.
    if (const std::optional<SiteUser> &user = m_account.auth().user())
        return user->id;
    if (const std::optional<SiteUser> &cached = m_account.cachedUser())
        return cached->id;
    return std::nullopt;
}

// Refresh.

bool SiteLibraryModel::refreshAvailable() const
{
    return m_workspace && m_account.networkAvailable() && !m_wsState.refreshing;
}

void SiteLibraryModel::windowShown()
{
    SiteSyncWorkspace *workspace = m_workspace;
    const bool available = m_account.networkAvailable();
    // Workspace and network together form the key of a refresh. Showing the window again with the
    // same key does nothing, while going from offline to online changes the key and starts a new
    // run. The first showing always passes, as m_shown is still false.
    if (m_shown && workspace == m_refreshWorkspace && available == m_refreshAvailable)
        return;
    m_shown = true;
    // Stored before the run starts, because the refresh itself can make the account emit
    // `changed`, which calls this method again.
    m_refreshWorkspace = workspace;
    m_refreshAvailable = available;
    // The new epoch makes earlier runs outdated. A QCoro task starts at once and goes on after its
    // handle is dropped, so nothing has to keep `run`.
    [[maybe_unused]] QCoro::Task<void> run = refreshRun(this, ++m_refreshEpoch);
}

QCoro::Task<void> SiteLibraryModel::refreshRun(QPointer<SiteLibraryModel> self, quint64 epoch)
{
    // The local folder is read even when offline or without a workspace; only the rest needs the
    // site.
    self->m_scanner.reload();
    // Held weakly, since the workspace can be destroyed while the refresh is awaited.
    QPointer<SiteSyncWorkspace> workspace = self->m_workspace;
    if (!workspace || !self->m_account.networkAvailable())
        co_return;
    std::exception_ptr failure;
    try {
        co_await workspace->refresh();
    } catch (...) {
        // Kept rather than reported on the spot: whether to speak at all depends on the model
        // still existing and on this run still being the current one.
        failure = std::current_exception();
    }
    // A run overtaken by another key ends silently, as a cancelled one does.
    if (!self || self->m_refreshEpoch != epoch)
        co_return;
    if (!failure) {
        // A successful refresh counts as a reading even when it lists no design, a case
        // takeSnapshot() cannot recognise because it looks for a non-empty listing.
        self->m_listed = workspace;
        self->touch();
    } else if (!isCancellation(failure)) {
        self->report(failure);
    }
}

void SiteLibraryModel::refreshNow()
{
    m_scanner.reload();
    // refreshButton() dereferences the workspace as soon as it starts, so it must not be started
    // without one.
    if (!m_workspace)
        return;
    [[maybe_unused]] QCoro::Task<void> run = refreshButton(this);
}

QCoro::Task<void> SiteLibraryModel::refreshButton(QPointer<SiteLibraryModel> self)
{
    // This run has no epoch: a refresh asked for by hand reports any failure, a cancellation
    // included, where refreshRun() stays silent.
    QPointer<SiteSyncWorkspace> workspace = self->m_workspace;
    std::exception_ptr failure;
    try {
        co_await workspace->refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->report(failure);
    } else if (workspace) {
        // Names the workspace that was refreshed, not the current one. If the account changed
        // meanwhile, refreshedOnce() stays false for the new workspace until its own listing is
        // read.
        self->m_listed = workspace;
        self->touch();
    }
}

bool SiteLibraryModel::refreshedOnce() const { return m_workspace && m_listed == m_workspace; }

// Opening.

void SiteLibraryModel::open(const LibraryUnifiedEntry &entry)
{
    // The record goes first, so a synced scenario opens as a record even when its file is known. A
    // plain file opens directly, and a design known only on the site is downloaded first.
    if (entry.record) {
        openRecord(entry.record->id);
    } else if (entry.localFile) {
        try {
            if (m_hooks.openFile)
                m_hooks.openFile(entry.localFile->url);
        } catch (const UserError &error) {
            report(error.message());
        }
    } else if (entry.summary) {
        // One download at a time: m_opening holds the design's id while it runs, and further
        // requests are ignored rather than queued.
        if (!m_workspace || m_opening || !m_account.networkAvailable())
            return;
        // Set before the task, which runs at once up to its first wait. deleteDisabled() reads it
        // too, so a design cannot be deleted while it is being downloaded.
        m_opening = entry.summary->id;
        touch();
        [[maybe_unused]] QCoro::Task<void> run = downloadTask(this, entry.summary->id);
    }
}

void SiteLibraryModel::openRecord(const QUuid &id)
{
    if (!m_workspace)
        return;
    [[maybe_unused]] QCoro::Task<void> run = openRecordTask(this, id);
}

QCoro::Task<void> SiteLibraryModel::openRecordTask(QPointer<SiteLibraryModel> self, QUuid id)
{
    try {
        QPointer<SiteSyncWorkspace> workspace = self->m_workspace;
        // The record hook is preferred; without it the record's working file opens as an ordinary
        // file, and without either hook nothing happens.
        if (self->m_hooks.openRecord) {
            co_await self->m_hooks.openRecord(id, *workspace);
        } else if (self->m_hooks.openFile) {
            self->m_hooks.openFile(workspace->workingFile(id));
        }
    } catch (...) {
        // The model may have gone while the hook was awaited, and then there is nobody to report
        // to.
        if (self)
            self->report(std::current_exception());
    }
}

QCoro::Task<void> SiteLibraryModel::downloadTask(QPointer<SiteLibraryModel> self, qint64 id)
{
    std::exception_ptr failure;
    try {
        QPointer<SiteSyncWorkspace> workspace = self->m_workspace;
        const SiteSyncRecord record = co_await workspace->downloadToMac(id);
        if (!self || !workspace)
            co_return;
        // The download returns a local record, and it is that record's id, not the design's, that
        // the hooks work with.
        if (self->m_hooks.openRecord)
            co_await self->m_hooks.openRecord(record.id, *workspace);
        else if (self->m_hooks.openFile)
            self->m_hooks.openFile(workspace->workingFile(record.id));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->report(failure);
    else
        self->m_scanner.reload();
    // Cleared after a failure as well, since open() refuses every other download while it is set.
    self->m_opening.reset();
    self->touch();
}

void SiteLibraryModel::synchronize(const QUuid &id)
{
    if (!m_workspace)
        return;
    [[maybe_unused]] QCoro::Task<void> run = synchronizeTask(this, id);
}

QCoro::Task<void> SiteLibraryModel::synchronizeTask(QPointer<SiteLibraryModel> self, QUuid id)
{
    QPointer<SiteSyncWorkspace> workspace = self->m_workspace;
    std::exception_ptr failure;
    try {
        co_await workspace->synchronize(id);
    } catch (...) {
        failure = std::current_exception();
    }
    // Both can disappear during the wait, and the lines below use both.
    if (!self || !workspace)
        co_return;
    if (failure) {
        self->report(failure);
        co_return;
    }
    // Read again after the synchronisation, because a conflict shows in the record's status and
    // not as an exception.
    const std::optional<SiteSyncRecord> record = workspace->record(id);
    if (record && record->status() == SiteSyncStatus::conflict)
        self->setExamining(id);
}

void SiteLibraryModel::keepCopy(const QUuid &id)
{
    if (!m_workspace)
        return;
    try {
        // The copy is a record of its own with a new id to open; the deleted record's id would
        // lead back to the original.
        const SiteSyncRecord copy = m_workspace->copyDeleted(id);
        openRecord(copy.id);
    } catch (const UserError &error) {
        report(error.message());
    }
}

// Removal.

QString SiteLibraryModel::marker(const QUuid &id)
{
    // The same upper-case form without braces as in the "rec-" ids of the list. In m_deleting
    // these markers share one set with the "remote-" ones, and the two forms cannot collide.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool SiteLibraryModel::sharedWithMe(std::optional<qint64> designID) const
{
    if (!m_workspace || !designID)
        return false;
    // A design missing from the listing gives false, which means unknown rather than owned;
    // deleteDisabled() therefore asks separately whether the listing was read.
    const std::optional<SiteDesignSummary> summary = m_workspace->summary(designID);
    return summary && isShareRole(summary->role);
}

bool SiteLibraryModel::deleteDisabled(const LibraryUnifiedEntry &entry) const
{
    const bool offline = !m_account.networkAvailable();
    if (entry.record) {
        const SiteSyncRecord &record = *entry.record;
        // A record being synchronised or already being deleted must not get a second operation on
        // top.
        if (m_wsState.syncing.contains(record.id) || m_deleting.contains(marker(record.id)))
            return true;
        // Nothing is left on the site to delete, so this works offline too.
        if (!record.remoteID || record.remoteMissing)
            return false;
        // Before the account's listing was read, the design may be someone else's: deleting it
        // would take it from its owner.
        if (!m_workspace || (!m_workspace->summary(record.remoteID) && !refreshedOnce()))
            return true;
        return offline;
    }
    // merge() gives a summary without a record only to designs known on the site alone, so this
    // branch needs the network in every case.
    if (entry.summary) {
        if (m_opening == entry.summary->id ||
            m_deleting.contains(u"remote-"_s + QString::number(entry.summary->id)))
            return true;
        return offline;
    }
    // A plain local file can go to the trash at any time, offline or without an account.
    return false;
}

void SiteLibraryModel::requestDelete(const LibraryUnifiedEntry &entry)
{
    // A refused request opens no dialog, so a pending confirmation always began with an entry that
    // could be deleted.
    if (deleteDisabled(entry))
        return;
    if (entry.record)
        setPending(Pending{Confirmation::Kind::record, entry.record, std::nullopt, std::nullopt});
    else if (entry.summary)
        setPending(Pending{Confirmation::Kind::remote, std::nullopt, entry.summary, std::nullopt});
    else if (entry.localFile)
        setPending(Pending{Confirmation::Kind::file, std::nullopt, std::nullopt, entry.localFile});
}

void SiteLibraryModel::setPending(std::optional<Pending> pending)
{
    m_pending = std::move(pending);
    emit confirmationChanged();
    touch();
}

std::optional<SiteLibraryModel::Confirmation> SiteLibraryModel::pendingConfirmation() const
{
    if (!m_pending)
        return std::nullopt;
    // The texts are made at each call and not stored, so they follow the record's sharing and the
    // listing as they are now.
    return present(*m_pending);
}

std::optional<SiteLibraryModel::Confirmation>
SiteLibraryModel::present(const Pending &pending) const
{
    const QString leaveTitle = L10n::tr(u"Quitter ce scénario partagé ?"_s);
    const QString deleteTitle = L10n::tr(u"Supprimer ce scénario ?"_s);
    const QString leaveButton = L10n::tr(u"Quitter le partage"_s);
    const QString deleteButton = L10n::tr(u"Supprimer"_s);
    switch (pending.kind) {
    case Confirmation::Kind::record: {
        // A record does not carry the role, so it is looked up in the workspace's listing; a site
        // design below has it in its own summary.
        const bool shared = sharedWithMe(pending.record->remoteID);
        return Confirmation{pending.kind, shared ? leaveTitle : deleteTitle,
                            removalWarning(*pending.record), shared ? leaveButton : deleteButton};
    }
    case Confirmation::Kind::remote: {
        const bool shared = isShareRole(pending.summary->role);
        return Confirmation{
            pending.kind, shared ? leaveTitle : deleteTitle,
            shared ? leaveWarning()
                   : L10n::tr(u"Il sera définitivement supprimé de votre compte Lumetra."_s),
            shared ? leaveButton : deleteButton};
    }
    case Confirmation::Kind::file:
        break;
    }
    return Confirmation{pending.kind, L10n::tr(u"Placer ce scénario dans la Corbeille ?"_s),
                        L10n::tr(u"Le fichier local sera déplacé dans la Corbeille."_s),
                        deleteButton};
}

void SiteLibraryModel::cancelConfirmation()
{
    if (m_pending)
        setPending(std::nullopt);
}

void SiteLibraryModel::confirm()
{
    if (!m_pending)
        return;
    // A copy, because setPending() empties m_pending before the removal starts.
    Pending shown = *m_pending;
    if (shown.kind == Confirmation::Kind::record && m_workspace) {
        // The record may have changed under the dialog (uploaded, listed as shared): what the
        // teacher agreed to must still be what happens.
        const std::optional<SiteSyncRecord> now = m_workspace->record(shown.record->id);
        // The record went away while the dialog was open, so the dialog closes and nothing is
        // deleted.
        if (!now) {
            setPending(std::nullopt);
            return;
        }
        Pending fresh = shown;
        fresh.record = now;
        // A reduced entry is enough here, as deleteDisabled() reads only the record and the
        // summary.
        LibraryUnifiedEntry entry;
        entry.record = now;
        entry.summary = m_workspace->summary(now->remoteID);
        if (deleteDisabled(entry)) {
            setPending(std::nullopt);
            return;
        }
        // What is compared is the dialog's wording, not the record, so a change that does not
        // affect the promise passes. If a record that was only on this computer has been uploaded
        // meanwhile, the warning now names the account as well: the dialog stays with the new text
        // and needs a second confirmation.
        if (present(fresh) != present(shown)) {
            setPending(fresh);
            return;
        }
        shown = fresh;
    }
    // Closes the dialog before the removal starts, so a second confirm() finds nothing pending.
    setPending(std::nullopt);
    switch (shown.kind) {
    case Confirmation::Kind::record:
        if (m_workspace) {
            // Marked before the task starts, so that deleteDisabled() refuses the same record
            // until the task takes the marker away.
            m_deleting.insert(marker(shown.record->id));
            touch();
            [[maybe_unused]] QCoro::Task<void> run = removeRecordTask(this, *shown.record);
        }
        break;
    case Confirmation::Kind::remote:
        if (m_workspace) {
            // Must be written exactly as in deleteDisabled() and removeRemoteTask(), which look
            // the marker up and remove it.
            m_deleting.insert(u"remote-"_s + QString::number(shown.summary->id));
            touch();
            [[maybe_unused]] QCoro::Task<void> run = removeRemoteTask(this, *shown.summary);
        }
        break;
    case Confirmation::Kind::file:
        // Without a hook Qt moves the file itself, and its `false` is turned into a UserError so
        // that the handler below reports it like the others.
        try {
            if (m_hooks.moveToTrash) {
                m_hooks.moveToTrash(shown.file->url);
            } else if (!QFile::moveToTrash(shown.file->url)) {
                throw UserError(L10n::fmt(u"« %@ » n’a pas pu être placé dans la Corbeille."_s,
                                          shown.file->title));
            }
            m_scanner.reload();
        } catch (const UserError &error) {
            report(error.message());
        }
        break;
    }
}

QCoro::Task<void> SiteLibraryModel::removeRecordTask(QPointer<SiteLibraryModel> self,
                                                     SiteSyncRecord record)
{
    QPointer<SiteSyncWorkspace> workspace = self->m_workspace;
    std::exception_ptr failure;
    try {
        if (record.remoteID && self->sharedWithMe(record.remoteID)) {
            // Never the deletion path: without a user id leaving is refused, and the design
            // stays its owner's.
            co_await workspace->sharing().leave(*record.remoteID, self->userID());
        } else {
            // The path and the identity are taken before the deletion, since the host needs them
            // afterwards, when the record is gone.
            const QString workingFile = workspace->workingFileURL(record.id);
            const SyncDocumentIdentity identity{record.id, workspace->account().key};
            co_await workspace->deleteRecord(record.id);
            // Checked again because the workspace can be destroyed during the wait. The host hears
            // of the removal only once it has succeeded.
            if (workspace && workspace->host())
                workspace->host()->removedFromSite(identity, workingFile, record.local);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->report(failure);
    // Removed after a failure too, otherwise the record could not be deleted again in this session
    // of the model.
    self->m_deleting.remove(marker(record.id));
    self->m_scanner.reload();
    self->touch();
}

QCoro::Task<void> SiteLibraryModel::removeRemoteTask(QPointer<SiteLibraryModel> self,
                                                     SiteDesignSummary summary)
{
    QPointer<SiteSyncWorkspace> workspace = self->m_workspace;
    std::exception_ptr failure;
    try {
        // The role comes from the summary that was confirmed. A shared design is left, and only
        // the user's own is deleted from the site.
        if (isShareRole(summary.role))
            co_await workspace->sharing().leave(summary.id, self->userID());
        else
            co_await workspace->deleteRemote(summary);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->report(failure);
    self->m_deleting.remove(u"remote-"_s + QString::number(summary.id));
    self->touch();
}

QString SiteLibraryModel::removalWarning(const SiteSyncRecord &record) const
{
    // Without a design on the site the removal touches this computer alone, so the account is not
    // mentioned.
    if (!record.remoteID || record.remoteMissing)
        return L10n::fmt(u"Il sera définitivement supprimé de %@."_s, machineName());
    if (sharedWithMe(record.remoteID)) {
        // One reason is enough to promise a copy: a pending or conflicting status, unsent content,
        // or edits in an open window. The last counts only when the hook is set.
        const bool unsent = record.status() == SiteSyncStatus::pending ||
                            record.status() == SiteSyncStatus::conflict ||
                            SiteSyncLocalCopy::hasUnsentContent(record) ||
                            (m_hooks.hasOpenEdits && m_hooks.hasOpenEdits(record));
        if (!unsent)
            return leaveWarning();
        return leaveWarning() + u' ' +
               L10n::fmt(u"Les modifications pas encore envoyées seront gardées dans une copie "
                         u"sur %@."_s,
                         machineName());
    }
    return L10n::fmt(u"Il sera définitivement supprimé de %@ et de votre compte Lumetra."_s,
                     machineName());
}

QString SiteLibraryModel::leaveWarning()
{
    return L10n::fmt(u"Il disparaîtra de votre compte et de %@. Son propriétaire le conserve et "
                     u"peut vous inviter à nouveau."_s,
                     machineName());
}

// Organization.

void SiteLibraryModel::toggleFavorite(const LibraryUnifiedEntry &entry)
{
    // The whole organization is read, changed and written back, so the folder and tags survive.
    // The fallbacks go along in both calls because an entry's primary key changes with its state,
    // for example from a file key to a site key after an upload.
    ItemOrganization org = m_organization.organization(entry.primaryKey, entry.fallbacks);
    org.isFavorite = !org.isFavorite;
    m_organization.setOrganization(org, entry.primaryKey, entry.fallbacks);
}

void SiteLibraryModel::moveToFolder(const LibraryUnifiedEntry &entry,
                                    const std::optional<QString> &folderID)
{
    ItemOrganization org = m_organization.organization(entry.primaryKey, entry.fallbacks);
    // No folder id takes the scenario out of its folder.
    org.folderID = folderID;
    m_organization.setOrganization(org, entry.primaryKey, entry.fallbacks);
}

bool SiteLibraryModel::dropOntoFolder(const QString &folderID, const QStringList &keys)
{
    if (keys.isEmpty())
        return false;
    for (const QString &key : keys) {
        // A key that is no longer in the list is filed all the same, only without fallbacks. The
        // result tells whether anything was dropped, not whether each key was known.
        const std::optional<LibraryUnifiedEntry> found = entryWithKey(key);
        const QStringList fallbacks = found ? found->fallbacks : QStringList();
        ItemOrganization org = m_organization.organization(key, fallbacks);
        org.folderID = folderID;
        m_organization.setOrganization(org, key, fallbacks);
    }
    return true;
}

void SiteLibraryModel::createFolder(const QString &name, FolderColor color)
{
    const ScenarioOrgFolder folder =
        m_organization.createFolder(name, color, accountKey(), /*autoNumber=*/false);
    // The new folder is selected at once, which needs the id the store has just given it.
    setSelection(LibrarySidebarItem::folder(folder.id));
}

void SiteLibraryModel::renameFolder(const ScenarioOrgFolder &folder, const QString &name,
                                    FolderColor color)
{
    // The name goes first: if the store throws on it, the colour stays unchanged too.
    m_organization.renameFolder(folder.id, name, accountKey());
    m_organization.setFolderColor(folder.id, color);
}

void SiteLibraryModel::deleteFolder(const ScenarioOrgFolder &folder)
{
    // The selection moves away before the deletion, so the views never filter by a folder that no
    // longer exists. Another selection is left alone.
    if (m_filters.selection == LibrarySidebarItem::folder(folder.id))
        setSelection(LibrarySidebarItem::all());
    m_organization.deleteFolder(folder.id);
}

} // namespace lumetra
