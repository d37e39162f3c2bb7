#pragma once

#include "library/OrganizationService.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

namespace lumetra {

// What the store and the web service last agreed on for one account: without it a change on
// one side cannot be told from an old value on the other.
struct OrganizationSyncState
{
    // By the site's folder id; the colour as a known colour name.
    QHash<qint64, RemoteOrganizationFolder> folders;
    // By design id; tags as sent.
    QHash<qint64, RemoteOrganizationItem> items;

    bool operator==(const OrganizationSyncState &) const = default;

    // By account key. Compact JSON; reading skips what it cannot use and gives nothing for
    // bytes that are not a JSON object.
    static QByteArray toJson(const QMap<QString, OrganizationSyncState> &accounts);
    static QMap<QString, OrganizationSyncState> fromJson(const QByteArray &bytes);
};

} // namespace lumetra
