#pragma once

#include "model/Scenario.h"
#include "site/account/SiteRecords.h"
#include "site/sync/SiteSyncRecords.h"

#include <QString>

#include <optional>

namespace lumetra {

// The local version of a synced scenario kept apart as a scenario of its own, whenever the
// workspace is about to replace or drop content that never reached the site.
namespace SiteSyncLocalCopy {

// The record holds content that the site does not have: there is no agreed copy yet, or the
// working copy differs from it beyond the view state, and it is not what `siteCopy` holds either.
bool hasUnsentContent(const SiteSyncRecord &record,
                      const std::optional<Scenario> &siteCopy = std::nullopt);
// "<name> — copie locale", the name given to a kept local version.
QString copyName(const Scenario &scenario);
// A new record, never uploaded, holding `scenario` under its copy name.
SiteSyncRecord renamedCopy(const Scenario &scenario);
// What a download with the viewer role would overwrite: the record's unsent content as a copy,
// or none when the design is not held as a viewer or nothing is unsent.
std::optional<SiteSyncRecord> keptBeforeViewer(const SiteSyncRecord &record,
                                               const SiteDesign &design);

} // namespace SiteSyncLocalCopy

} // namespace lumetra
