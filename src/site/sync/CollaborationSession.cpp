/*
 * Runs a presence loop that reports this window's focus to the site, reads back the other clients
 * and starts a sync when the site holds a newer revision. Each turn sends one request if the
 * network allows, applies the reply, then sleeps on a fresh gate until its time is up or a local
 * change wakes it. The loop is a coroutine that can outlive both the session and the workspace, so
 * it holds guarded pointers and checks them, with the generation number, after each suspension.
 * Starting or stopping raises that number, which makes an older loop end at its next check.
 */
#include "site/sync/CollaborationSession.h"

#include "model/ScenarioMerge.h"
#include "site/sync/SiteAutomaticSync.h"
#include "site/sync/SiteSyncSharing.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <memory>

using namespace Qt::StringLiterals;

namespace lumetra {

// One pause of the loop: ends when its time is up or when it is woken, whichever comes first.
// Both arrive through the event loop, so a wake never runs the loop inside its caller; stopping
// ends it at once.
class CollaborationSession::Gate
{
public:
    Gate() = default;
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;

    void release()
    {
        // A gate opens once and stays open, so a timer left over from an early wake finds nothing
        // to do. The waiter is emptied before it resumes because the coroutine runs on inside this
        // call.
        if (std::exchange(m_open, true))
            return;
        if (m_waiter)
            std::exchange(m_waiter, {}).resume();
    }

    // Releases later from the event loop, unless the gate is gone by then.
    static void releaseLater(const std::shared_ptr<Gate> &gate, std::chrono::milliseconds delay)
    {
        QTimer::singleShot(delay, [weak = std::weak_ptr<Gate>(gate)] {
            if (const std::shared_ptr<Gate> held = weak.lock())
                held->release();
        });
    }

    // The coroutine machinery may copy what it awaits: the copy points at the gate.
    struct Awaiter
    {
        Gate *gate;
        // A gate released before anyone awaits it does not suspend the loop at all.
        bool await_ready() const { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> waiter) { gate->m_waiter = waiter; }
        void await_resume() const {}
    };

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiter;
};

namespace {

QString newClientID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

// The gate outlives the wait: the coroutine frame holds it while suspended.
QCoro::Task<void> waitFor(std::shared_ptr<CollaborationSession::Gate> gate)
{
    co_await CollaborationSession::Gate::Awaiter{gate.get()};
}

// The site only learns that this client left; nothing comes back to the loop.
QCoro::Task<void> sendLeave(QPointer<SiteSyncWorkspace> workspace, QUuid id, QString clientID)
{
    if (!workspace)
        co_return;
    try {
        // The arguments are held by value in this coroutine, so the request can finish after the
        // session is gone.
        co_await workspace->sharing().presence(id, std::move(clientID), std::nullopt, true);
    } catch (...) {
    }
}

QCoro::Task<void> synchronize(QPointer<SiteSyncWorkspace> workspace, QUuid id)
{
    if (workspace)
        co_await workspace->automatic().synchronizeAutomatically(id);
}

} // namespace

QStringList splitFocus(const QString &focus)
{
    // "moment:a:b:c" gives "moment", "a" and "b:c"; "scenario::title" gives an empty middle part;
    // text without a colon comes back whole as the single part.
    const qsizetype first = focus.indexOf(u':');
    if (first < 0)
        return {focus};
    const qsizetype second = focus.indexOf(u':', first + 1);
    if (second < 0)
        return {focus.left(first), focus.mid(first + 1)};
    return {focus.left(first), focus.mid(first + 1, second - first - 1), focus.mid(second + 1)};
}

CollaborationSession::CollaborationSession(QObject *parent)
    : QObject(parent)
    , m_clientID(newClientID())
    , m_now([] { return std::chrono::steady_clock::now(); })
{
}

CollaborationSession::~CollaborationSession()
{
    // The views may be gone already; the site still hears that this client leaves.
    disconnect(this, nullptr, nullptr, nullptr);
    stop();
}

void CollaborationSession::setEditingField(const std::optional<QString> &field)
{
    if (field == m_editingField)
        return;
    m_editingField = field;
    // While not shared, the new field simply goes out with the next regular report.
    if (m_shared)
        wake();
}

void CollaborationSession::noteLocalChange(const Scenario &from, const Scenario &to)
{
    if (!m_shared)
        return;
    const std::optional<QString> focus = ScenarioMerge::changedFocus(from, to);
    if (!focus)
        return;
    // Repeated edits of one field only renew its time, so typing does not cause a request per
    // change. No wake is needed either while a field is being edited, since that field takes
    // precedence in focusToSend().
    const bool same = m_recent && m_recent->first == *focus;
    m_recent = std::pair(*focus, m_now());
    if (same || m_editingField)
        return;
    wake();
}

void CollaborationSession::markShared()
{
    if (m_shared)
        return;
    setShared(true);
    wake();
}

void CollaborationSession::showDemo(const Scenario &scenario)
{
    // Moments without activities are skipped; if none has any, the first sample participant has no
    // focus.
    std::optional<QString> firstActivity;
    const QList<Moment> moments = scenario.moments();
    for (const Moment &moment : moments) {
        const QList<Activity> activities = moment.activities();
        if (!activities.isEmpty()) {
            firstActivity = u"activity:"_s + activities.first().id() + u":instructions"_s;
            break;
        }
    }
    std::optional<QString> secondMoment;
    if (moments.size() >= 2)
        secondMoment = u"moment:"_s + moments.at(1).id() + u":objectives"_s;
    setParticipants({{2, u"Ruver"_s, newClientID(), firstActivity},
                     {3, u"Rore"_s, newClientID(), secondMoment}});
    setShared(true);
}

QList<SiteParticipant> distinctUsers(const QList<SiteParticipant> &participants)
{
    QList<SiteParticipant> unique;
    QSet<qint64> seen;
    for (const SiteParticipant &participant : participants) {
        if (!seen.contains(participant.userId)) {
            seen.insert(participant.userId);
            unique.append(participant);
        }
    }
    return unique;
}

QList<SiteParticipant> CollaborationSession::people() const
{
    return distinctUsers(m_participants);
}

QList<SiteParticipant> CollaborationSession::participantsOn(const QString &item) const
{
    QList<SiteParticipant> found;
    // Without this check an empty item would match a focus whose id part is empty, such as
    // "moment::key".
    if (item.isEmpty())
        return found;
    for (const SiteParticipant &participant : m_participants) {
        if (!participant.focus)
            continue;
        const QStringList parts = splitFocus(*participant.focus);
        if (parts.size() >= 2 && (parts[0] == u"moment"_s || parts[0] == u"activity"_s) &&
            parts[1] == item)
            found.append(participant);
    }
    return found;
}

QList<SiteParticipant> CollaborationSession::participantsEditing(const QString &field) const
{
    QList<SiteParticipant> found;
    for (const SiteParticipant &participant : m_participants) {
        if (participant.focus == field)
            found.append(participant);
    }
    return found;
}

void CollaborationSession::run(SiteSyncWorkspace &workspace, const QUuid &recordID,
                               NetworkAvailable available)
{
    stop();
    m_running = recordID;
    m_workspace = &workspace;
    // A new run forgets the earlier back-off, so its first stale reply starts a sync without
    // waiting.
    m_syncRevision = 0;
    m_syncAttempts = 0;
    // A QCoro task starts at once and runs on when its handle is dropped, so the first turn begins
    // inside this call and the members it reads must be set before.
    [[maybe_unused]] QCoro::Task<void> loopTask =
        loop(QPointer(&workspace), recordID, std::move(available), ++m_generation);
}

void CollaborationSession::stop()
{
    if (!m_running)
        return;
    // Emptying m_running first turns a nested stop(), for example from a participantsChanged
    // handler, into a no-op.
    const QUuid id = *std::exchange(m_running, std::nullopt);
    // This must come before the release below: the loop resumes inside that call and ends only
    // because its generation no longer matches.
    ++m_generation;
    m_pendingWake = false;
    // The loop ends now rather than on its next turn, which may never come.
    if (const std::shared_ptr<Gate> sleeping = std::exchange(m_sleep, {}).lock())
        sleeping->release();
    setParticipants({});
    if (m_shared) [[maybe_unused]]
        QCoro::Task<void> leave = sendLeave(m_workspace, id, m_clientID);
    // The leave request already has its own copy of this pointer.
    m_workspace.clear();
}

void CollaborationSession::wake()
{
    // Without a sleeping gate the loop is in the middle of a turn or not running. The flag then
    // makes a running turn skip its pause, so a change made during a request is still reported
    // promptly.
    if (const std::shared_ptr<Gate> sleeping = m_sleep.lock())
        Gate::releaseLater(sleeping, std::chrono::milliseconds(0));
    else
        m_pendingWake = true;
}

void CollaborationSession::setParticipants(QList<SiteParticipant> participants)
{
    if (participants == m_participants)
        return;
    m_participants = std::move(participants);
    emit participantsChanged();
}

void CollaborationSession::setShared(bool shared)
{
    if (shared == m_shared)
        return;
    m_shared = shared;
    emit sharedChanged();
}

std::optional<QString> CollaborationSession::focusToSend() const
{
    if (m_editingField)
        return m_editingField;
    // With the default window of 20 s, a change made 19 s ago is still sent and one made 20 s ago
    // is not.
    if (m_recent && m_now() - m_recent->second < m_timing.recentWindow)
        return m_recent->first;
    return std::nullopt;
}

void CollaborationSession::followRevision(SiteSyncWorkspace &workspace, const QUuid &id,
                                          qint64 siteRevision)
{
    const std::optional<SiteSyncRecord> held = workspace.record(id);
    // A held record without a revision counts as revision 0, so any positive site revision is
    // newer.
    if (!held || held->revision.value_or(0) >= siteRevision)
        return;
    const auto now = m_now();
    // A newer site revision starts a pass at once, even if the back-off for the previous one has
    // not run out.
    if (siteRevision > m_syncRevision) {
        m_syncRevision = siteRevision;
        m_syncAttempts = 0;
    } else if (now < m_syncRetryAt || workspace.syncing().contains(id) ||
               workspace.automatic().automaticSyncScheduled(id)) {
        // The sync started for this revision is still running, waiting or backing off.
        return;
    }
    ++m_syncAttempts;
    // With the defaults the waits are 5, 10, 20, 40, 80 and 160 s, then 300 s from the seventh
    // attempt on. Limiting the shift to 16 keeps the product far from overflow however many
    // attempts follow.
    const auto wait = std::min<std::chrono::milliseconds>(
        m_timing.syncRetry * (1LL << std::min(m_syncAttempts - 1, 16)), m_timing.syncRetryMax);
    m_syncRetryAt = now + wait;
    // The pass is not awaited, so presence reports go on while it runs.
    [[maybe_unused]] QCoro::Task<void> pass = synchronize(QPointer(&workspace), id);
}

QCoro::Task<void> CollaborationSession::loop(QPointer<SiteSyncWorkspace> workspace, QUuid id,
                                             NetworkAvailable available, quint64 generation)
{
    const QPointer<CollaborationSession> self(this);
    int failures = 0;
    // The session pointer is tested first, because reading m_generation through a destroyed
    // session would be invalid.
    const auto live = [&] { return self && m_generation == generation && workspace; };
    while (live()) {
        m_pendingWake = false;
        const bool sharedAtStart = m_shared;
        // This wait stands when the network is unavailable; the participants and the failure count
        // then stay as they were.
        std::chrono::milliseconds wait = cadence(sharedAtStart);
        if (!available || available()) {
            std::optional<SitePresence> reply;
            bool failed = false;
            try {
                reply =
                    co_await workspace->sharing().presence(id, m_clientID, focusToSend(), false);
            } catch (...) {
                failed = true;
            }
            // The session or workspace may have gone during the request, whether it succeeded or
            // threw, so no member is touched before this check.
            if (!live())
                co_return;
            if (failed) {
                ++failures;
                setParticipants({});
                // By default the first failure waits 5 s, the second 10 s, and from the twelfth on
                // the wait stays at 60 s.
                wait = std::min<std::chrono::milliseconds>(m_timing.failureStep * failures,
                                                           m_timing.failureMax);
            } else if (reply) {
                QList<SiteParticipant> others;
                for (const SiteParticipant &participant : std::as_const(reply->participants)) {
                    if (participant.clientId != m_clientID)
                        others.append(participant);
                }
                // Computed before the list is moved away on the next step.
                const bool shared = reply->shared || !others.isEmpty();
                setParticipants(std::move(others));
                setShared(shared);
                followRevision(*workspace, id, reply->revision);
                failures = 0;
                // Read again after the reply: a scenario that has just become shared is polled
                // after 2 s by default instead of 12 s.
                wait = cadence(m_shared);
            }
        }
        if (std::exchange(m_pendingWake, false))
            continue;
        const auto gate = std::make_shared<Gate>();
        // Published before the wait so that wake() and stop() can find the gate; only the weak
        // pointer is kept, so it expires with the pause.
        m_sleep = gate;
        Gate::releaseLater(gate, wait);
        co_await waitFor(gate);
        if (!self)
            co_return;
        // After stop() the member is already empty, and the loop condition then ends this run.
        if (m_sleep.lock() == gate)
            m_sleep.reset();
    }
}

} // namespace lumetra
