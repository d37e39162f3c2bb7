#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/account/SiteSyncService.h"
#include "site/sync/SiteSyncDisk.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QDateTime>
#include <QPointer>

namespace lumetra {

using namespace Qt::StringLiterals;
using Kind = SiteSyncError::Kind;

namespace {

// Takes the id out of the syncing set on every way out, unless the workspace went meanwhile.
class SyncingHold
{
public:
    SyncingHold(SiteSyncWorkspace *workspace, QUuid id, std::function<void(QSet<QUuid>)> set)
        : m_workspace(workspace)
        , m_id(id)
        , m_set(std::move(set))
    {
        m_set(m_workspace->syncing() + QSet<QUuid>{m_id});
    }
    ~SyncingHold()
    {
        if (m_workspace)
            m_set(m_workspace->syncing() - QSet<QUuid>{m_id});
    }
    SyncingHold(const SyncingHold &) = delete;
    SyncingHold &operator=(const SyncingHold &) = delete;

private:
    QPointer<SiteSyncWorkspace> m_workspace;
    QUuid m_id;
    std::function<void(QSet<QUuid>)> m_set;
};

} // namespace

std::optional<SiteSyncRecord> SiteSyncWorkspace::recordOfDesign(qint64 designID) const
{
    for (const SiteSyncRecord &record : m_records) {
        if (record.remoteID == designID)
            return record;
    }
    return std::nullopt;
}

void SiteSyncWorkspace::removeRemoteDesign(qint64 designID)
{
    const qsizetype removed = m_remoteDesigns.removeIf(
        [designID](const SiteDesignSummary &design) { return design.id == designID; });
    if (removed > 0)
        emit remoteDesignsChanged();
}

SyncDocumentIdentity SiteSyncWorkspace::addLocal(const Scenario &scenario,
                                                 const std::optional<QUuid> &id)
{
    if (id && record(*id))
        throw SiteSyncError(Kind::invalidResponse);
    SiteSyncRecord added;
    added.id = id.value_or(QUuid::createUuid());
    added.local = scenario;
    QList<SiteSyncRecord> list = m_records;
    list.prepend(added);
    // The caller has already marked its file with the identity: the record is on disk before
    // the file can be reopened, and a failure to write it reaches the caller.
    commit(std::move(list), added.id, true);
    return SyncDocumentIdentity{added.id, m_account.key};
}

SiteSyncRecord SiteSyncWorkspace::copyDeleted(const QUuid &id)
{
    const std::optional<SiteSyncRecord> deleted = record(id);
    if (m_syncing.contains(id) || !deleted || !deleted->remoteMissing)
        throw SiteSyncError(Kind::invalidResponse);
    SiteSyncRecord copy;
    copy.id = QUuid::createUuid();
    copy.local = deleted->local;
    QList<SiteSyncRecord> list = m_records;
    list.prepend(copy);
    commit(std::move(list), std::nullopt);
    return copy;
}

QCoro::Task<SiteSyncRecord> SiteSyncWorkspace::downloadToMac(qint64 designID)
{
    if (const std::optional<SiteSyncRecord> held = recordOfDesign(designID))
        co_return *held;
    QPointer<SiteSyncWorkspace> alive(this);
    const SiteDesign design = co_await m_service->download(designID);
    if (!alive)
        throw CancellationError();
    // Two quick requests for one design make one record.
    if (const std::optional<SiteSyncRecord> held = recordOfDesign(designID))
        co_return *held;
    SiteSyncRecord fetched;
    fetched.id = QUuid::createUuid();
    fetched.remoteID = design.id;
    fetched.revision = design.revision;
    fetched.local = design.document;
    fetched.base = design.document;
    fetched.lastSyncedAt = QDateTime::currentDateTimeUtc();
    if (design.role == u"viewer"_s)
        fetched.readOnly = true;
    QList<SiteSyncRecord> list = m_records;
    list.prepend(fetched);
    commit(std::move(list), std::nullopt);
    co_return fetched;
}

std::optional<SiteDesignSummary> SiteSyncWorkspace::summary(std::optional<qint64> designID) const
{
    if (!designID)
        return std::nullopt;
    for (const SiteDesignSummary &design : m_remoteDesigns) {
        if (design.id == *designID)
            return design;
    }
    return std::nullopt;
}

QString SiteSyncWorkspace::workingFileURL(const QUuid &id) const
{
    if (!m_disk)
        throw SiteSyncError(Kind::missing);
    return m_disk->accountFolder(m_account) + u"/Documents/"_s +
           SyncDocumentIdentity::uuidText(id) + u".json"_s;
}

QString SiteSyncWorkspace::workingFile(const QUuid &id)
{
    const std::optional<SiteSyncRecord> held = record(id);
    if (!m_disk || !held)
        throw SiteSyncError(Kind::missing);
    return m_disk->workingFile(*held, m_account);
}

QCoro::Task<void> SiteSyncWorkspace::deleteRecord(QUuid id)
{
    if (m_syncing.contains(id))
        throw SiteSyncError(Kind::busy);
    const std::optional<SiteSyncRecord> held = record(id);
    if (!held)
        throw SiteSyncError(Kind::missing);
    if (!held->remoteID || held->remoteMissing) {
        remove(id);
        co_return;
    }
    if (!held->revision)
        throw SiteSyncError(Kind::invalidResponse);
    QPointer<SiteSyncWorkspace> alive(this);
    {
        const SyncingHold hold(this, id, [this](QSet<QUuid> ids) { setSyncing(std::move(ids)); });
        co_await deleteOnSite(*held->remoteID, *held->revision);
    }
    if (!alive)
        throw CancellationError();
    // Gone from the site: the listing must not offer it again as a design of the account.
    removeRemoteDesign(*held->remoteID);
    remove(id);
}

QCoro::Task<void> SiteSyncWorkspace::deleteRemote(SiteDesignSummary summary)
{
    QPointer<SiteSyncWorkspace> alive(this);
    co_await deleteOnSite(summary.id, summary.revision);
    if (!alive)
        throw CancellationError();
    removeRemoteDesign(summary.id);
}

QCoro::Task<void> SiteSyncWorkspace::deleteOnSite(qint64 designID, qint64 revision)
{
    QPointer<SiteSyncWorkspace> alive(this);
    std::optional<Kind> refused;
    try {
        co_await m_service->deleteDesign(designID, revision);
    } catch (const SiteSyncError &error) {
        if (error.kind() != Kind::missing && error.kind() != Kind::conflict)
            throw;
        refused = error.kind();
    }
    if (!refused)
        co_return;
    if (!alive)
        throw CancellationError();
    if (*refused == Kind::conflict)
        throw SiteSyncError(Kind::changedBeforeDeletion);
    // Only the service's own 404 reaches here; a site that still returns the design kept it.
    bool gone = false;
    try {
        co_await m_service->download(designID);
    } catch (const SiteSyncError &error) {
        if (error.kind() != Kind::missing)
            throw;
        gone = true;
    }
    if (!gone)
        throw SiteSyncError(Kind::deletionUnavailable);
}

void SiteSyncWorkspace::remove(const QUuid &id)
{
    if (m_syncing.contains(id))
        throw SiteSyncError(Kind::busy);
    if (!record(id))
        throw SiteSyncError(Kind::missing);
    dropRecord(id);
}

void SiteSyncWorkspace::dropRecord(const QUuid &id)
{
    QList<SiteSyncRecord> remaining = m_records;
    remaining.removeIf([&id](const SiteSyncRecord &each) { return each.id == id; });
    commit(std::move(remaining), std::nullopt);
    if (m_disk) {
        try {
            m_disk->removeWorkingFile(id, m_account);
        } catch (const std::exception &) {
        }
    }
}

SiteSyncRecord SiteSyncWorkspace::keepBoth(const QUuid &id)
{
    const auto position = m_recordIndices.constFind(id);
    const std::optional<SiteSyncRecord> held = record(id);
    if (m_syncing.contains(id) || !held || !held->remoteConflict)
        throw SiteSyncError(Kind::invalidResponse);
    const SiteSyncRecord copy = SiteSyncLocalCopy::renamedCopy(held->local);
    const SiteDesign &site = *held->remoteConflict;
    QList<SiteSyncRecord> list = m_records;
    SiteSyncRecord &settled = list[*position];
    settled.local = site.document;
    settled.base = site.document;
    settled.revision = site.revision;
    settled.lastSyncedAt = QDateTime::currentDateTimeUtc();
    settled.remoteConflict.reset();
    list.prepend(copy);
    commit(std::move(list), std::nullopt);
    return copy;
}

} // namespace lumetra
