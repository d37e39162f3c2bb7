#pragma once

#include "model/SyncDocumentIdentity.h"

#include <optional>

namespace lumetra {

class OpenDocument;
class OrganizationStore;
class SiteSyncWorkspace;

// A new scenario that waits for its first upload joins the account.
namespace DocumentLinking {

// Whether the document may join the account now: it carries the upload marker and no
// identity, and is a JSON file that this application wrote into the save folder (a marked file
// brought in from elsewhere does not join) with content of its own.
bool ready(const OpenDocument &document);

// Links a ready document: its file is written with the new identity first, then the record is
// added under that identity, so that a process ended between the two never leaves a record
// whose file still waits to be linked (which would make a second record, and a second design).
// The organization entry of the file follows the record. Throws UserError and then leaves the
// document waiting as before; none when the document is not ready.
std::optional<SyncDocumentIdentity> link(OpenDocument &document, SiteSyncWorkspace &workspace,
                                         OrganizationStore &organization);

} // namespace DocumentLinking

} // namespace lumetra
