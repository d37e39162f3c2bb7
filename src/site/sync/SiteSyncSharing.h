#pragma once

#include "site/account/SiteRecords.h"

#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace lumetra {

class SiteSyncWorkspacePrivate;

// A workspace's shares and presence: leaving a design shared with the user, the share sheet's
// invitations and member removals, and the presence reports of open documents, each keeping the
// listed "shared" mark in step. Main thread.
class SiteSyncSharing
{
public:
    explicit SiteSyncSharing(SiteSyncWorkspacePrivate &workspace);

    // Takes the signed-in user off a design shared with them. Without a known user id nothing is
    // sent. Unsent local work is kept as a scenario of its own before the record goes.
    QCoro::Task<void> leave(qint64 designID, std::optional<qint64> userID);
    QCoro::Task<SiteSharing> invite(qint64 designID, QString email, SiteShareRole role);
    QCoro::Task<std::optional<SiteSharing>> removeMember(qint64 designID, qint64 userID);
    // One presence report of an open document; none for a record the site does not hold.
    QCoro::Task<std::optional<SitePresence>> presence(QUuid id, QString clientID,
                                                      std::optional<QString> focus, bool leave);

private:
    SiteSyncWorkspacePrivate &d;
};

} // namespace lumetra
