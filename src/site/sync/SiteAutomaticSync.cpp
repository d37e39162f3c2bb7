/*
 * Runs a workspace's synchronisation passes from timers and detached coroutines. A request for a
 * record enters a loop that repeats while new requests arrive during its own pass; a failure
 * leaves the loop for ended(), which gives up, reports it or sets the record's timer to enter the
 * loop again. Records with unsent changes wait in a list read through an index, and a pass that
 * ends makes room for the next. The record coroutines can outlast this object, so they test a
 * QPointer after their await before touching a member.
 */
#include "site/sync/SiteAutomaticSync.h"

#include "model/UserError.h"
#include "platform/DeadlineTimer.h"
#include "site/account/SiteSyncError.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace lumetra {

using Kind = SiteSyncError::Kind;

SiteAutomaticSync::SiteAutomaticSync(SiteSyncWorkspace &workspace, Timings timings, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_timings(timings)
{
}

QCoro::Task<void> SiteAutomaticSync::synchronizeAutomatically(QUuid id)
{
    if (!m_workspace.record(id))
        co_return;
    // The running pass is either this class's own loop, which looks at m_queued when the pass
    // succeeds, or one started elsewhere, after which passEnded() picks the id up.
    if (m_workspace.syncing().contains(id)) {
        m_queued.insert(id);
        co_return;
    }
    const QPointer<SiteAutomaticSync> self(this);
    m_loops.insert(id);
    for (;;) {
        // Cleared before the pass, so an id found afterwards was added while it ran. Three
        // requests during one pass leave one entry and cost one more pass.
        m_queued.remove(id);
        const std::optional<SiteSyncRecord> current = m_workspace.record(id);
        if (!current || current->remoteConflict || current->remoteMissing)
            break;
        std::exception_ptr failure;
        try {
            co_await m_workspace.synchronize(id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            m_loops.remove(id);
            ended(id, failure);
            co_return;
        }
        m_retryAttempts.remove(id);
        if (!m_queued.contains(id))
            break;
    }
    m_loops.remove(id);
}

void SiteAutomaticSync::ended(const QUuid &id, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError &) {
        // Cancelled or signed out: what waits for its turn is not sent either.
        m_pendingQueue.clear();
        // The index counts into the list just cleared; kept as it was, it would make
        // pendingQueued() negative and startPending() pass over new entries.
        m_pendingNext = 0;
        return;
    } catch (const SiteSyncError &error) {
        switch (error.kind()) {
        case Kind::unauthorized:
        case Kind::forbidden:
        case Kind::rejected:
        case Kind::wrongAccount:
            // Time will not mend these; reconnecting runs synchronizePending.
            m_retryAttempts.remove(id);
            emit automaticSyncFailed(id, error.message());
            return;
        case Kind::missing:
            return;
        default:
            break;
        }
    } catch (...) {
        // Transport failures, a full disk: worth another try later.
    }
    const int attempt = m_retryAttempts.value(id, 0);
    m_retryAttempts.insert(id, attempt + 1);
    auto delay = m_timings.firstRetry;
    // Doubling stops at the cap, so a high attempt count cannot overflow the delay. With the
    // default 2 s and 300 s, attempts 0, 1 and 7 wait 2, 4 and 256 s; attempt 8 reaches 512 s,
    // which is then cut to 300 s.
    for (int i = 0; i < attempt && delay < m_timings.maxRetry; ++i)
        delay *= 2;
    scheduleAutomaticSync(id, std::min(delay, m_timings.maxRetry));
}

void SiteAutomaticSync::scheduleAutomaticSync(const QUuid &id, std::chrono::milliseconds delay)
{
    QTimer *&timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, this, [this, id] {
            // A QCoro task starts at the call and runs on after its handle is dropped.
            [[maybe_unused]] QCoro::Task<void> pass = synchronizeAutomatically(id);
        });
    }
    timer->start(delay);
}

bool SiteAutomaticSync::automaticSyncScheduled(const QUuid &id) const
{
    const QTimer *timer = m_timers.value(id);
    return timer && timer->isActive();
}

void SiteAutomaticSync::synchronizePending()
{
    QSet<QUuid> waiting(m_pendingQueue.cbegin() + m_pendingNext, m_pendingQueue.cend());
    for (const SiteSyncRecord &each : m_workspace.records()) {
        if (each.status() != SiteSyncStatus::pending || each.readOnly.value_or(false) ||
            waiting.contains(each.id))
            continue;
        // The queue takes over from the back-off: a timer left running would ask for a second
        // pass, and a later failure starts again from the first delay.
        m_retryAttempts.remove(each.id);
        if (QTimer *timer = m_timers.value(each.id))
            timer->stop();
        m_pendingQueue.append(each.id);
    }
    startPending();
}

void SiteAutomaticSync::startPending()
{
    // A pass that ends at once comes back here: the loop below serves it.
    if (m_startingPending)
        return;
    m_startingPending = true;
    // runPending() raises the count before it first suspends, so this condition sees it. With ten
    // long passes waiting, four start here and each one that ends lets another start.
    while (m_pendingInFlight < maxPendingInFlight && m_pendingNext < m_pendingQueue.size()) {
        // Copied, with the index moved on, before the call: a pass cancelled at once clears the
        // list and resets the index within it.
        const QUuid id = m_pendingQueue.at(m_pendingNext++);
        [[maybe_unused]] QCoro::Task<void> pass = runPending(id);
    }
    if (m_pendingNext == m_pendingQueue.size()) {
        m_pendingQueue.clear();
        m_pendingNext = 0;
    }
    m_startingPending = false;
}

QCoro::Task<void> SiteAutomaticSync::runPending(QUuid id)
{
    const QPointer<SiteAutomaticSync> self(this);
    // An edit may have sent it meanwhile, or the record may be gone.
    const std::optional<SiteSyncRecord> current = m_workspace.record(id);
    if (!current || current->status() != SiteSyncStatus::pending)
        co_return;
    ++m_pendingInFlight;
    co_await synchronizeAutomatically(id);
    if (!self)
        co_return;
    --m_pendingInFlight;
    startPending();
}

void SiteAutomaticSync::setRetryDelays(std::chrono::milliseconds first,
                                       std::chrono::milliseconds max)
{
    m_timings.firstRetry = first;
    m_timings.maxRetry = max;
}

void SiteAutomaticSync::passEnded(const QUuid &id)
{
    // A running loop serves the id itself. The zero delay starts the pass from the event loop, not
    // inside the caller, and replaces any longer retry wait.
    if (m_queued.contains(id) && !m_loops.contains(id))
        scheduleAutomaticSync(id, std::chrono::milliseconds(0));
}

namespace {

QCoro::Task<void> refreshQuietly(QPointer<SiteSyncWorkspace> workspace)
{
    try {
        if (workspace)
            co_await workspace->refresh();
    } catch (...) {
        // The next change or the periodic refresh tries again.
    }
}

} // namespace

DeadlineTimer *SiteAutomaticSync::organizationSyncTimer()
{
    if (!m_organizationSyncTimer) {
        m_organizationSyncTimer = new DeadlineTimer(this);
        m_organizationSyncTimer->setInterval(m_timings.organizationSync);
        QObject::connect(m_organizationSyncTimer, &DeadlineTimer::timeout, this,
                         [workspace = QPointer(&m_workspace)] {
                             [[maybe_unused]] QCoro::Task<void> run = refreshQuietly(workspace);
                         });
    }
    return m_organizationSyncTimer;
}

void SiteAutomaticSync::scheduleOrganizationSync() { organizationSyncTimer()->restart(); }

bool SiteAutomaticSync::organizationSyncScheduled() const
{
    // Reads the member instead of calling organizationSyncTimer(), so asking does not create the
    // timer.
    return m_organizationSyncTimer && m_organizationSyncTimer->isActive();
}

void SiteAutomaticSync::setOrganizationSyncDelay(std::chrono::milliseconds delay)
{
    m_timings.organizationSync = delay;
    organizationSyncTimer()->setInterval(delay);
}

} // namespace lumetra
