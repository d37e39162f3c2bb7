#pragma once

#include "model/Scenario.h"

#include <QStringList>

#include <optional>

namespace lumetra {

// Which local files of a record whose design left the account may go to the Trash without
// asking. Run after the open windows have written their edits to their files.
namespace SiteDeletionTrash {

// The files that hold exactly `base`, the last copy both sides agreed on (markers aside). A file
// that cannot be read or decoded, or that differs (an edit that never reached the site), stays;
// without a base every file stays.
QStringList filesToTrash(const QStringList &files, const std::optional<Scenario> &base);

} // namespace SiteDeletionTrash

} // namespace lumetra
