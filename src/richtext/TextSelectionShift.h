#pragma once

#include "richtext/MarkdownEditSurface.h"

namespace lumetra {

// Where a selection belongs after its text was replaced wholesale (a merge, a co-editor's change):
// a position in the unchanged beginning stays, one in the unchanged end moves with it, one inside
// the replaced stretch goes to the end of the new stretch.
namespace TextSelectionShift {

qsizetype adjusted(qsizetype position, QStringView from, QStringView to);
TextRange adjusted(TextRange range, QStringView from, QStringView to);

} // namespace TextSelectionShift

} // namespace lumetra
