#pragma once

#include "model/Scenario.h"
#include "model/SyncDocumentIdentity.h"
#include "site/sync/SiteSyncRecords.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace lumetra {

class DocumentCollaboration;
class EditorState;
class SiteSyncWorkspace;

// Keeps one open document and its record in the account's workspace in step, both ways: the
// window's edits are staged after a short pause and synchronised after a longer one; what the
// workspace changes in the record comes back into the window merged with the edits made
// meanwhile, as one undo step. Made by the window while the document's identity belongs to the
// workspace's account; destroying it stages what is pending. Main thread.
class DocumentSyncObserver : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds stageDelay{400};
    static constexpr std::chrono::milliseconds syncDelay{3000};
    static constexpr std::chrono::milliseconds sharedSyncDelay{1000};

    struct Setup
    {
        EditorState *editor = nullptr;
        // The last scenario on which the document and the record agreed; owned by the window,
        // so that it outlives an observer dropped at sign-out and made again at sign-in.
        Scenario *checkpoint = nullptr;
        SiteSyncWorkspace *workspace = nullptr;
        DocumentCollaboration *collaboration = nullptr;
        // The account's network state, read when a synchronisation is due.
        std::function<bool()> online;
    };

    explicit DocumentSyncObserver(Setup setup, QObject *parent = nullptr);
    ~DocumentSyncObserver() override;

    // Stages pending edits now, or takes the record's changes when it moved (the sync sheet
    // opening, a record about to be copied). A failed stage is told to the window, or thrown
    // with `rethrow` for a caller that shows it itself.
    void flushStage(bool persistAsync, bool rethrow = false);
    bool stagePending() const { return m_stageTimer.isActive(); }
    bool syncPending() const { return m_syncTimer.isActive(); }
    // The document's identity when it belongs to the workspace's account.
    std::optional<SyncDocumentIdentity> identity() const;
    // Starts or stops the presence loop as the record's site id and the network allow.
    void networkChanged();

private:
    std::optional<SiteSyncRecord> record() const;
    // The stage made when the observer comes: what the file holds may be newer than the record.
    void stageOnAppear();
    void stage(bool persistAsync);
    void updateReadOnly();
    // The account's listing names the record's design as held with the viewer role.
    void listingChanged();
    void scheduleSync();
    void scheduleStageAndSync();
    void documentChanged();
    void recordChanged();
    void reconcileFromWorkspace(bool persistAsync);
    void syncDue();
    // Puts a merged scenario into the window as an outside change (one undo step).
    void show(const Scenario &scenario);
    void report(const QString &message);

    EditorState *m_editor;
    Scenario &m_checkpoint;
    QPointer<SiteSyncWorkspace> m_workspace;
    DocumentCollaboration *m_collaboration;
    std::function<bool()> m_online;
    QTimer m_stageTimer;
    QTimer m_syncTimer;
    quint64 m_version = 0;
    std::optional<std::pair<QUuid, qint64>> m_presence;
    // A listing said the account may only read the design; it holds until the record next
    // syncs, since only a download turns the record itself read-only.
    bool m_listedViewer = false;
    std::optional<QDateTime> m_listedAt;
};

} // namespace lumetra
