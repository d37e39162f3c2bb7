#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>

class QTimer;

namespace lumetra {

class DeadlineTimer;
class SiteSyncWorkspace;

// The passes a workspace runs on its own: each record's automatic synchronisation with its
// retries, and the refresh that follows local changes to the organization. Their timers belong
// to the workspace, so a window that closes hands its pending sync over instead of cancelling
// it. Main thread.
class SiteAutomaticSync : public QObject
{
    Q_OBJECT

public:
    struct Timings
    {
        std::chrono::milliseconds firstRetry{2000};
        std::chrono::milliseconds maxRetry{300000};
        std::chrono::milliseconds organizationSync{1200};
    };

    // `workspace` must outlive this.
    SiteAutomaticSync(SiteSyncWorkspace &workspace, Timings timings, QObject *parent = nullptr);

    // Never fails. Records that wait for the user are left alone; a request during a running
    // pass is served by one more pass; a failure that time can mend is retried with back-off,
    // one that needs the user is told through automaticSyncFailed.
    QCoro::Task<void> synchronizeAutomatically(QUuid id);
    // Runs synchronizeAutomatically after `delay`.
    void scheduleAutomaticSync(const QUuid &id, std::chrono::milliseconds delay);
    bool automaticSyncScheduled(const QUuid &id) const;
    // After reconnecting, or a first sign-in: every record with unsent changes, at most
    // maxPendingInFlight at a time, so that a large account neither holds the window for the
    // start of thousands of uploads nor serialises them all before the first one is sent.
    // A cancelled pass drops the ones still waiting.
    void synchronizePending();
    static constexpr int maxPendingInFlight = 4;
    qsizetype pendingQueued() const { return m_pendingQueue.size() - m_pendingNext; }
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds max);
    // A pass of the sheet or the library ended: an automatic request parked meanwhile has
    // nothing else to serve it, and the edit behind it would wait for the next one.
    void passEnded(const QUuid &id);

    // A workspace refresh after the delay; each call pushes it back.
    void scheduleOrganizationSync();
    bool organizationSyncScheduled() const;
    void setOrganizationSyncDelay(std::chrono::milliseconds delay);

signals:
    // An automatic synchronisation stopped on an error that only the user can mend.
    void automaticSyncFailed(const QUuid &id, const QString &message);

private:
    void ended(const QUuid &id, std::exception_ptr failure);
    DeadlineTimer *organizationSyncTimer();
    void startPending();
    QCoro::Task<void> runPending(QUuid id);

    SiteSyncWorkspace &m_workspace;
    Timings m_timings;
    QSet<QUuid> m_queued;
    // Records whose automatic loop runs now: it serves what was queued during its own pass.
    QSet<QUuid> m_loops;
    QHash<QUuid, QTimer *> m_timers;
    QHash<QUuid, int> m_retryAttempts;
    DeadlineTimer *m_organizationSyncTimer = nullptr;
    QList<QUuid> m_pendingQueue;
    qsizetype m_pendingNext = 0;
    int m_pendingInFlight = 0;
    bool m_startingPending = false;
};

} // namespace lumetra
