#pragma once

#include "model/Scenario.h"

#include <QString>

namespace lumetra {

// The text of one side of a conflict: what that side holds where the two versions differ.
namespace SiteConflictText {

// Scenarios reach 20 MB; a text view of that size freezes the sheet.
inline constexpr qsizetype maxBytes = 64 * 1024;

// The root entries of `side` that `other` lacks or holds differently, as one pretty JSON object
// with sorted keys, cut after maxBytes with a closing ellipsis line. Empty when none differ.
QString differing(const Scenario &side, const Scenario &other);

} // namespace SiteConflictText

} // namespace lumetra
