/*
 * Carries the edits of one open document into its sync record and brings the record's changes
 * back, with m_checkpoint as the common ancestor of a three-way merge. An edit restarts two
 * single-shot timers: the short one stages into the workspace, the longer one stages and then
 * starts a synchronisation. A record whose version moved is merged with the window's content
 * instead. Both paths advance the checkpoint, so comparing it with the editor's scenario and the
 * record's local copy tells which side has moved.
 */
#include "site/library/DocumentSyncObserver.h"

#include "editor/EditorState.h"
#include "model/L10n.h"
#include "model/ScenarioMerge.h"
#include "model/UserError.h"
#include "site/library/DocumentCollaboration.h"
#include "site/sync/SiteAutomaticSync.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

DocumentSyncObserver::DocumentSyncObserver(Setup setup, QObject *parent)
    : QObject(parent)
    , m_editor(setup.editor)
    , m_checkpoint(*setup.checkpoint)
    , m_workspace(setup.workspace)
    , m_collaboration(setup.collaboration)
    , m_online(std::move(setup.online))
{
    m_stageTimer.setSingleShot(true);
    m_stageTimer.setInterval(stageDelay);
    m_syncTimer.setSingleShot(true);
    // Stages started by a timer persist asynchronously; those made before a merge or at
    // destruction pass false.
    connect(&m_stageTimer, &QTimer::timeout, this, [this] { flushStage(true); });
    connect(&m_syncTimer, &QTimer::timeout, this, &DocumentSyncObserver::syncDue);
    connect(&m_editor->binding(), &ScenarioBinding::changed, this,
            &DocumentSyncObserver::documentChanged);
    connect(m_workspace, &SiteSyncWorkspace::recordVersionsChanged, this,
            &DocumentSyncObserver::recordChanged);
    connect(m_workspace, &SiteSyncWorkspace::recordsChanged, this,
            &DocumentSyncObserver::networkChanged);
    // The merge works on the record, so edits still waiting on the stage timer must be in it
    // first. Merges of other records are ignored.
    connect(m_workspace, &SiteSyncWorkspace::aboutToMerge, this, [this](const QUuid &recordID) {
        if (const std::optional<SyncDocumentIdentity> id = identity(); id && id->id == recordID)
            flushStage(false);
    });
    connect(m_workspace, &SiteSyncWorkspace::remoteDesignsChanged, this,
            &DocumentSyncObserver::listingChanged);
    connect(m_workspace, &SiteSyncWorkspace::localCopyKept, this,
            [this](const QUuid &recordID, const QString &copyName) {
                if (const std::optional<SyncDocumentIdentity> id = identity();
                    id && id->id == recordID)
                    report(L10n::fmt(u"Vous ne pouvez plus que consulter ce scénario. Vos "
                                     u"modifications pas encore envoyées restent sur cet "
                                     u"ordinateur dans « %@ », dans Mon compte et mes "
                                     u"scénarios."_s,
                                     copyName));
            });
    // Read before the first stage, so that recordChanged reacts only to versions that differ from
    // the one found here.
    if (const std::optional<SyncDocumentIdentity> id = identity())
        m_version = m_workspace->recordVersion(id->id);
    stageOnAppear();
    updateReadOnly();
    scheduleSync();
    networkChanged();
}

DocumentSyncObserver::~DocumentSyncObserver()
{
    m_stageTimer.stop();
    // Must be read before stop(), since an inactive QTimer reports -1. A window closed 1200 ms
    // into the 3000 ms delay hands the remaining 1800 ms to the workspace's own scheduler.
    const auto remaining = std::chrono::milliseconds(m_syncTimer.remainingTime());
    const bool syncWasDue = m_syncTimer.isActive();
    m_syncTimer.stop();
    if (m_collaboration && m_presence)
        m_collaboration->stopPresence();
    // The QPointer is null once the workspace is destroyed, and then there is no record to stage
    // into.
    if (!m_workspace)
        return;
    flushStage(false);
    // The window goes, its pending synchronisation does not.
    if (const std::optional<SyncDocumentIdentity> id = identity();
        id && syncWasDue && m_online && m_online())
        m_workspace->automatic().scheduleAutomaticSync(
            id->id, std::max(remaining, std::chrono::milliseconds(0)));
    m_editor->setReadOnly(false);
}

std::optional<SyncDocumentIdentity> DocumentSyncObserver::identity() const
{
    OpenDocument *document = m_editor->document();
    if (!document || !m_workspace)
        return std::nullopt;
    const std::optional<SyncDocumentIdentity> &id = document->document().syncIdentity;
    // A document linked under another account's key counts as having no identity here, so record()
    // comes back empty and nothing is staged or synchronised for it.
    if (!id || id->accountKey != m_workspace->account().key)
        return std::nullopt;
    return id;
}

std::optional<SiteSyncRecord> DocumentSyncObserver::record() const
{
    const std::optional<SyncDocumentIdentity> id = identity();
    return id ? m_workspace->record(id->id) : std::nullopt;
}

void DocumentSyncObserver::report(const QString &message) { m_editor->setMessage(message); }

void DocumentSyncObserver::show(const Scenario &scenario)
{
    m_editor->binding().applyOutside(scenario);
}

void DocumentSyncObserver::stageOnAppear()
{
    const std::optional<SiteSyncRecord> current = record();
    if (!current)
        return;
    const Scenario document = m_editor->scenario();
    // Both sides already hold the same content, so only the checkpoint has to catch up.
    if (current->local == document) {
        m_checkpoint = document;
        return;
    }
    // An ordinary stage fits when the record is still at the checkpoint or the document has left
    // it: checkpoint A, record A, document C stages C against A. What falls through is a document
    // equal to the checkpoint beside a record that differs from both.
    if (current->local == m_checkpoint || document != m_checkpoint) {
        stage(false);
        return;
    }
    // The file holds what the record never received (a checkpoint that did not land, edits
    // made signed out, a copy opened as it is): its content is merged with the record's
    // against their last agreement with the site, never replaced by the record's older copy.
    const Scenario &working = current->local;
    // Without a base the record's own content serves as ancestor, so the document's differences
    // are the only changes the merge sees.
    const Scenario merged =
        ScenarioMerge::merge(current->base.value_or(working), document, working, true);
    // Set before staging: if the stage throws, the merged text still differs from the checkpoint
    // and a later flush offers it again.
    m_checkpoint = working;
    if (merged != document)
        show(merged);
    try {
        m_workspace->stage(*identity(), merged, working, false);
        m_checkpoint = merged;
    } catch (const UserError &error) {
        report(error.message());
    }
}

void DocumentSyncObserver::stage(bool persistAsync)
{
    const std::optional<SyncDocumentIdentity> id = identity();
    if (!id || !m_workspace->record(id->id))
        return;
    try {
        // The checkpoint advances only once the workspace has accepted the stage. After a
        // UserError it keeps its old value, so the same edits still count as pending.
        m_workspace->stage(*id, m_editor->scenario(), m_checkpoint, persistAsync);
        m_checkpoint = m_editor->scenario();
    } catch (const UserError &error) {
        report(error.message());
    }
}

void DocumentSyncObserver::updateReadOnly()
{
    const std::optional<SiteSyncRecord> current = record();
    // The viewer mark is dropped as soon as the record is gone or its sync time differs from the
    // one noted in listingChanged. From then on the record's own readOnly flag decides alone.
    if (m_listedViewer && (!current || current->lastSyncedAt != m_listedAt))
        m_listedViewer = false;
    m_editor->setReadOnly(current && (current->readOnly.value_or(false) || m_listedViewer));
}

void DocumentSyncObserver::listingChanged()
{
    const std::optional<SyncDocumentIdentity> id = identity();
    const std::optional<SiteSyncRecord> current = record();
    // Only a record known to the site, still editable and not yet marked can change state here;
    // the mark also stops repeated listings from starting another pass.
    if (!id || !current || !current->remoteID || current->readOnly.value_or(false) ||
        m_listedViewer)
        return;
    const QList<SiteDesignSummary> &listed = m_workspace->remoteDesigns();
    const auto design = std::find_if(listed.begin(), listed.end(), [&](const auto &summary) {
        return summary.id == *current->remoteID;
    });
    if (design == listed.end() || design->role != u"viewer"_s)
        return;
    // What the window holds goes into the record before the window stops taking edits; the
    // download asked for below keeps it as a scenario of its own.
    flushStage(false);
    // Read again because the flush may have changed the record. Its sync time is the reference
    // that updateReadOnly compares with.
    const std::optional<SiteSyncRecord> staged = record();
    if (!staged)
        return;
    m_listedViewer = true;
    m_listedAt = staged->lastSyncedAt;
    updateReadOnly();
    if (m_online && m_online()) [[maybe_unused]]
        QCoro::Task<void> pass = m_workspace->automatic().synchronizeAutomatically(id->id);
}

void DocumentSyncObserver::scheduleSync()
{
    // Stopped before the record check, so a document without a record leaves no synchronisation
    // pending.
    m_syncTimer.stop();
    if (!record())
        return;
    const bool shared = m_collaboration && m_collaboration->shared();
    // Starting again restarts the delay, so it runs from the latest edit: unshared edits at 0 s
    // and 2 s synchronise at 5 s, shared ones 1 s after the last.
    m_syncTimer.start(shared ? sharedSyncDelay : syncDelay);
}

void DocumentSyncObserver::scheduleStageAndSync()
{
    m_stageTimer.start();
    scheduleSync();
}

void DocumentSyncObserver::documentChanged()
{
    // A change that only brings the window to the checkpoint, such as showing the record's
    // content, starts no timer.
    if (identity() && m_editor->scenario() != m_checkpoint)
        scheduleStageAndSync();
}

void DocumentSyncObserver::recordChanged()
{
    const std::optional<SyncDocumentIdentity> id = identity();
    // The slot is not told which record changed, so the version comparison filters out the others.
    // Without an identity the version counts as 0.
    const quint64 version = id ? m_workspace->recordVersion(id->id) : 0;
    if (version == m_version)
        return;
    m_version = version;
    reconcileFromWorkspace(true);
    updateReadOnly();
}

void DocumentSyncObserver::syncDue()
{
    const std::optional<SyncDocumentIdentity> id = identity();
    if (!id || !m_online || !m_online())
        return;
    // Staged first so that the pass sends what the window holds now.
    flushStage(true);
    [[maybe_unused]] QCoro::Task<void> pass =
        m_workspace->automatic().synchronizeAutomatically(id->id);
}

// Ends in one of three ways. With checkpoint A and window B, a record at B only moves the
// checkpoint, a record at A receives B, and a record at C is merged with B over A by
// reconcileFromWorkspace.
void DocumentSyncObserver::flushStage(bool persistAsync, bool rethrow)
{
    // Text still held in an input must enter the scenario before it is compared, or it would miss
    // this stage.
    m_editor->binding().commitPendingInput();
    m_stageTimer.stop();
    const std::optional<SyncDocumentIdentity> id = identity();
    const std::optional<SiteSyncRecord> current = record();
    if (!id || !current)
        return;
    const Scenario document = m_editor->scenario();
    if (current->local == document) {
        m_checkpoint = document;
        return;
    }
    if (current->local != m_checkpoint) {
        reconcileFromWorkspace(persistAsync);
        return;
    }
    // Held as a copy so that the collaboration is told the change from the content it really
    // started from, even if the checkpoint moves during the stage.
    const Scenario before = m_checkpoint;
    try {
        m_workspace->stage(*id, document, m_checkpoint, persistAsync);
    } catch (const UserError &error) {
        if (rethrow)
            throw;
        report(error.message());
        return;
    }
    if (m_collaboration)
        m_collaboration->noteLocalChange(before, m_editor->scenario());
    m_checkpoint = m_editor->scenario();
}

void DocumentSyncObserver::reconcileFromWorkspace(bool persistAsync)
{
    const std::optional<SyncDocumentIdentity> id = identity();
    const std::optional<SiteSyncRecord> current = record();
    if (!id || !current)
        return;
    // A key still held by an expanded editor would otherwise meet the merged text as a
    // collision and be dropped.
    m_editor->binding().commitPendingInput();
    const Scenario remote = current->local;
    const Scenario document = m_editor->scenario();
    if (remote == document) {
        m_checkpoint = remote;
        return;
    }
    // The record has not moved, so the difference is the window's own edit and is left to the
    // stage timer.
    if (remote == m_checkpoint)
        return;
    m_stageTimer.stop();
    // A window without edits since the checkpoint takes the record's content whole; otherwise both
    // sets of changes are merged over the checkpoint.
    const Scenario merged = document == m_checkpoint
                                ? remote
                                : ScenarioMerge::merge(m_checkpoint, document, remote, true);
    // The record's content becomes the checkpoint before the merged text is shown and staged.
    // Should the stage fail, the window's share of the merge still counts as an unstaged edit.
    m_checkpoint = remote;
    show(merged);
    // Nothing of the window's own survives beyond the record, so there is nothing to stage.
    if (merged == remote)
        return;
    try {
        m_workspace->stage(*id, merged, remote, persistAsync);
        m_checkpoint = merged;
    } catch (const UserError &error) {
        report(error.message());
    }
}

void DocumentSyncObserver::networkChanged()
{
    if (!m_collaboration)
        return;
    const std::optional<SyncDocumentIdentity> id = identity();
    const std::optional<SiteSyncRecord> current = record();
    std::optional<std::pair<QUuid, qint64>> target;
    // Presence needs an identity, a record with a site id and the network; losing one of them
    // empties the target and stops the loop.
    if (id && current && current->remoteID && m_online && m_online())
        target = std::pair{id->id, *current->remoteID};
    // The same record and site id mean that the loop is already in the right state, so repeated
    // signals do not restart it.
    if (target == m_presence)
        return;
    m_presence = target;
    if (target)
        m_collaboration->startPresence(*m_workspace, target->first);
    else
        m_collaboration->stopPresence();
}

} // namespace lumetra
