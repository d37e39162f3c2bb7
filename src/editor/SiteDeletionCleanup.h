#pragma once

#include "model/Scenario.h"
#include "model/SyncDocumentIdentity.h"

#include <QString>

#include <optional>

namespace lumetra {

class DocumentController;

// Removes the local traces of a synced record whose design is gone: its open documents write
// their edits, then its files in the save folder (and any open elsewhere) that hold exactly
// `base`, the last copy both sides agreed on, go to the trash and their windows close. A file
// with anything else (an edit that never reached the site) stays, open if it was. Silent.
namespace SiteDeletionCleanup {

void apply(DocumentController &controller, const SyncDocumentIdentity &identity,
           const std::optional<QString> &workingFile, const std::optional<Scenario> &base);

} // namespace SiteDeletionCleanup

} // namespace lumetra
