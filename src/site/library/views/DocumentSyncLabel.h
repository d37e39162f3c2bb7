#pragma once

#include "model/SyncDocumentIdentity.h"
#include "site/sync/SiteSyncRecords.h"

#include <QString>

#include <optional>

class QAction;

namespace lumetra {

class DocumentSync;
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
// Signed out, a record in step when last seen is only on this computer: nothing reaches the
// site until the account signs in again.
Look of(const std::optional<SiteSyncRecord> &record, bool signedIn);
// The record of the identity when it belongs to the workspace's account.
Look of(const std::optional<SyncDocumentIdentity> &identity, const SiteSyncWorkspace &workspace);
// Without a workspace the button is the account's.
Look account();
// What the editor's account button shows for its document.
Look of(const DocumentSync &sync);
void apply(QAction &action, const Look &look);

} // namespace DocumentSyncLabel

} // namespace lumetra
