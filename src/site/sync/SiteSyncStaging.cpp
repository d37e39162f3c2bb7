#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/sync/SiteSyncDisk.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QPointer>

#include <algorithm>

namespace lumetra {

using Kind = SiteSyncError::Kind;

void SiteSyncWorkspace::stage(const SyncDocumentIdentity &identity, const Scenario &scenario,
                              const std::optional<Scenario> &previous, bool persistAsync)
{
    if (identity.accountKey != m_account.key)
        throw SiteSyncError(Kind::wrongAccount);
    const std::optional<qsizetype> at = position(identity.id);
    if (!at)
        throw SiteSyncError(Kind::missing);
    const SiteSyncRecord &current = m_records.at(*at);
    if (current.local == scenario)
        return;
    if (previous && current.local != *previous)
        throw SiteSyncError(Kind::localChanged);
    SiteSyncRecord updated = current;
    updated.local = scenario;
    if (m_disk) {
        const bool taken = persistAsync ? m_disk->checkpointInBackground(updated, m_account)
                                        : m_disk->checkpoint(updated, m_account);
        if (taken) {
            m_records[*at] = std::move(updated);
            bumpVersion(identity.id);
            emit recordsChanged();
            emit recordVersionsChanged();
            return;
        }
    }
    QList<SiteSyncRecord> copy = m_records;
    copy[*at].local = scenario;
    commit(std::move(copy), identity.id);
}

QCoro::Task<void> SiteSyncWorkspace::synchronizeAutomatically(QUuid id)
{
    if (!record(id))
        co_return;
    if (m_syncing.contains(id)) {
        m_queuedAutomatic.insert(id);
        co_return;
    }
    const QPointer<SiteSyncWorkspace> self(this);
    m_automaticLoops.insert(id);
    for (;;) {
        m_queuedAutomatic.remove(id);
        const std::optional<SiteSyncRecord> current = record(id);
        if (!current || current->remoteConflict || current->remoteMissing)
            break;
        std::exception_ptr failure;
        try {
            co_await synchronize(id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            m_automaticLoops.remove(id);
            automaticSyncEnded(id, failure);
            co_return;
        }
        m_retryAttempts.remove(id);
        if (!m_queuedAutomatic.contains(id))
            break;
    }
    m_automaticLoops.remove(id);
}

void SiteSyncWorkspace::automaticSyncEnded(const QUuid &id, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError &) {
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
    auto delay = m_firstRetryDelay;
    for (int i = 0; i < attempt && delay < m_maxRetryDelay; ++i)
        delay *= 2;
    scheduleAutomaticSync(id, std::min(delay, m_maxRetryDelay));
}

void SiteSyncWorkspace::scheduleAutomaticSync(const QUuid &id, std::chrono::milliseconds delay)
{
    QTimer *&timer = m_automaticTimers[id];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, this, [this, id] {
            [[maybe_unused]] QCoro::Task<void> pass = synchronizeAutomatically(id);
        });
    }
    timer->start(delay);
}

void SiteSyncWorkspace::synchronizePending()
{
    QList<QUuid> pending;
    for (const SiteSyncRecord &each : std::as_const(m_records)) {
        if (each.status() == SiteSyncStatus::pending && !each.readOnly.value_or(false))
            pending.append(each.id);
    }
    for (const QUuid &id : std::as_const(pending)) {
        m_retryAttempts.remove(id);
        if (QTimer *timer = m_automaticTimers.value(id))
            timer->stop();
        [[maybe_unused]] QCoro::Task<void> pass = synchronizeAutomatically(id);
    }
}

void SiteSyncWorkspace::setRetryDelays(std::chrono::milliseconds first,
                                       std::chrono::milliseconds max)
{
    m_firstRetryDelay = first;
    m_maxRetryDelay = max;
}

bool SiteSyncWorkspace::automaticSyncScheduled(const QUuid &id) const
{
    const QTimer *timer = m_automaticTimers.value(id);
    return timer && timer->isActive();
}

} // namespace lumetra
