#pragma once

#include "model/Scenario.h"
#include "site/account/SiteRecords.h"

#include <QHash>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <exception>

namespace lumetra {

class SiteSyncWorkspacePrivate;

// One synchronisation of a record with the site: the first upload, or a download merged into
// the working copy and uploaded with the expected revision, retried on a stale revision, and
// what a failure leaves behind. Internal to the workspace.
class SiteSyncExchange
{
public:
    // A stale revision is downloaded and merged again this many times before giving up.
    static constexpr int maxSaveRetries = 3;

    explicit SiteSyncExchange(SiteSyncWorkspacePrivate &workspace);

    QCoro::Task<void> synchronize(QUuid id);

private:
    QCoro::Task<void> firstUpload(QUuid id);
    QCoro::Task<void> update(QUuid id, qint64 remoteID);
    QCoro::Task<void> recover(QUuid id, bool hadSiteID, std::exception_ptr failure);
    // A 404 of the sync path: forgotten only when a listing leaves the design out too.
    QCoro::Task<void> forgetConfirmed(QUuid id, qint64 remoteID);
    void integrate(const SiteDesign &design, const QUuid &id);

    SiteSyncWorkspacePrivate &d;
    // The copy of an update whose answer never came: the site may hold it, and finding it there
    // is finding this computer's own work, not a co-editor's.
    QHash<QUuid, Scenario> m_unconfirmedUploads;
};

} // namespace lumetra
