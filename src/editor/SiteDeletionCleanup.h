#pragma once

#include "model/SyncDocumentIdentity.h"

#include <QString>

#include <optional>

namespace lumetra {

class DocumentController;

// Removes the local traces of a synced record whose design is gone: its open documents close
// and its files in the save folder (and any open elsewhere) go to the trash. Silent.
namespace SiteDeletionCleanup {

void apply(DocumentController &controller, const SyncDocumentIdentity &identity,
           const std::optional<QString> &workingFile);

} // namespace SiteDeletionCleanup

} // namespace lumetra
