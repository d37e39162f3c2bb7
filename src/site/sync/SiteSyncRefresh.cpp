#include "library/OrganizationStore.h"
#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QPointer>

namespace lumetra {

using Kind = SiteSyncError::Kind;

namespace {

QSet<qint64> listedIDs(const QList<SiteDesignSummary> &items)
{
    QSet<qint64> ids;
    ids.reserve(items.size());
    for (const SiteDesignSummary &item : items)
        ids.insert(item.id);
    return ids;
}

QCoro::Task<void> refreshQuietly(QPointer<SiteSyncWorkspace> self)
{
    try {
        if (self)
            co_await self->refresh();
    } catch (...) {
        // The next change or the periodic refresh tries again.
    }
}

// A child of the workspace: the pending organization sync ends with it.
QTimer *organizationSyncTimer(SiteSyncWorkspace &workspace, QTimer *&timer)
{
    if (!timer) {
        timer = new QTimer(&workspace);
        timer->setSingleShot(true);
        timer->setInterval(SiteSyncWorkspace::organizationSyncDelay);
        QObject::connect(timer, &QTimer::timeout, &workspace, [self = QPointer(&workspace)] {
            [[maybe_unused]] QCoro::Task<void> run = refreshQuietly(self);
        });
    }
    return timer;
}

} // namespace

QCoro::Task<void> SiteSyncWorkspace::refresh()
{
    if (m_refreshing)
        co_return;
    const QPointer<SiteSyncWorkspace> self(this);
    setRefreshing(true);
    std::exception_ptr failure;
    try {
        const SiteListPayload listing = co_await m_service->listWithFolders();
        if (!self)
            throw CancellationError();
        m_remoteDesigns = listing.items;
        emit remoteDesignsChanged();
        const QSet<qint64> listed = listedIDs(listing.items);
        QList<QUuid> listedAgain;
        for (const SiteSyncRecord &each : std::as_const(m_records)) {
            if (!each.remoteID)
                continue;
            m_organization.promoteKey(OrganizationStore::syncKey(m_account.key, each.id),
                                      OrganizationStore::remoteKey(m_account.key, *each.remoteID));
            if (each.remoteMissing && listed.contains(*each.remoteID) &&
                !m_syncing.contains(each.id))
                listedAgain.append(each.id);
        }
        // The site holds the design again: it is no longer deleted there.
        for (const QUuid &id : std::as_const(listedAgain)) {
            if (const std::optional<qsizetype> at = position(id)) {
                QList<SiteSyncRecord> copy = m_records;
                copy[*at].remoteMissing = false;
                commit(std::move(copy), id);
            }
        }
        if (listing.folders && organizationSync) {
            try {
                co_await organizationSync(listing.items, *listing.folders);
            } catch (...) {
                // The organization reports its own failures.
            }
            if (!self)
                throw CancellationError();
        }
        co_await forgetScenariosDeletedOnSite(listed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        setRefreshing(false);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SiteSyncWorkspace::forgetScenariosDeletedOnSite(QSet<qint64> listed)
{
    const QPointer<SiteSyncWorkspace> self(this);
    QList<QUuid> candidates;
    for (const SiteSyncRecord &each : std::as_const(m_records)) {
        if (each.remoteID && !listed.contains(*each.remoteID) && !m_syncing.contains(each.id))
            candidates.append(each.id);
    }
    QList<QUuid> gone;
    for (const QUuid &id : std::as_const(candidates)) {
        const std::optional<SiteSyncRecord> current = record(id);
        if (!current || !current->remoteID || m_syncing.contains(id))
            continue;
        if (current->remoteMissing) {
            gone.append(id);
            continue;
        }
        try {
            co_await m_service->download(*current->remoteID);
        } catch (const SiteSyncError &error) {
            if (error.kind() == Kind::missing)
                gone.append(id);
        } catch (...) {
            // Asked again by the next refresh.
        }
        if (!self)
            co_return;
    }
    if (gone.isEmpty())
        co_return;
    // A listing that leaves a design out and its 404 could both be a passing fault of the
    // site; a second listing has to agree before anything is forgotten.
    QSet<qint64> listedAgain;
    try {
        listedAgain = listedIDs((co_await m_service->listWithFolders()).items);
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    if (flushOpenDocuments)
        flushOpenDocuments();
    qsizetype removed = 0;
    for (const QUuid &id : std::as_const(gone)) {
        const std::optional<SiteSyncRecord> current = record(id);
        if (!current || !current->remoteID || m_syncing.contains(id) ||
            listedAgain.contains(*current->remoteID))
            continue;
        try {
            const bool mayRemove = removed < maxForgottenPerRefresh;
            if (forgetDeletedOnSite(id, mayRemove) && mayRemove)
                ++removed;
        } catch (...) {
            // Left as it is on disk and in memory; the next refresh tries again.
        }
    }
}

bool SiteSyncWorkspace::forgetDeletedOnSite(const QUuid &id, bool mayRemove)
{
    const std::optional<qsizetype> at = position(id);
    if (!at)
        return true;
    const SiteSyncRecord &current = m_records.at(*at);
    const bool unsent =
        !current.base || current.local != *current.base || current.remoteConflict.has_value();
    if (!unsent && mayRemove) {
        forgetRecord(id);
        return true;
    }
    if (current.remoteMissing)
        return false;
    QList<SiteSyncRecord> copy = m_records;
    copy[*at].remoteMissing = true;
    commit(std::move(copy), id);
    return false;
}

void SiteSyncWorkspace::scheduleOrganizationSync()
{
    organizationSyncTimer(*this, m_organizationSyncTimer)->start();
}

void SiteSyncWorkspace::setOrganizationSyncDelay(std::chrono::milliseconds delay)
{
    organizationSyncTimer(*this, m_organizationSyncTimer)->setInterval(delay);
}

bool SiteSyncWorkspace::organizationSyncScheduled() const
{
    return m_organizationSyncTimer && m_organizationSyncTimer->isActive();
}

} // namespace lumetra
