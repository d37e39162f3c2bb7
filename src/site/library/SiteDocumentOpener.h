#pragma once

#include "model/SyncDocumentIdentity.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace lumetra {

class DocumentController;
class OpenDocument;
class SiteSyncWorkspace;

// Opens a synced record as a document: the window already open on it comes forward; otherwise
// its copy in the save folder opens, or its working file when there is no save folder.
namespace SiteDocumentOpener {

// Throws UserError (the working file, the library copy, the reader).
OpenDocument *open(const QUuid &id, SiteSyncWorkspace &workspace, DocumentController &controller);

} // namespace SiteDocumentOpener

// Which file of the save folder holds a record's copy.
namespace SiteFolderFile {

// The first linked file of the folder, written when there is none. An existing file is brought
// up to the record only while it still holds the record's base, the copy last agreed with the
// site: anything else is work the record has not received, which opening then merges in. None
// without a save folder or such a record. Throws UserError when a write fails.
std::optional<QString> url(const SyncDocumentIdentity &identity, SiteSyncWorkspace &workspace);

} // namespace SiteFolderFile

} // namespace lumetra
