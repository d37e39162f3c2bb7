#pragma once

#include "model/SyncDocumentIdentity.h"
#include "site/sync/SiteSyncRecords.h"

#include <QString>

#include <optional>

class QAction;

namespace lumetra {

class SiteSyncWorkspace;

// The icon and text of a document's sync state, shared by the toolbar and the sync sheet.
namespace DocumentSyncLabel {

struct Look
{
    QString icon;
    QString text;

    bool operator==(const Look &) const = default;
};

// A record's status; without a record, "Synchroniser".
Look of(const std::optional<SiteSyncRecord> &record);
// The record of the identity when it belongs to the workspace's account.
Look of(const std::optional<SyncDocumentIdentity> &identity, const SiteSyncWorkspace &workspace);
// Without a workspace the button is the account's.
Look account();
void apply(QAction &action, const Look &look);

} // namespace DocumentSyncLabel

} // namespace lumetra
