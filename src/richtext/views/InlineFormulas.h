#pragma once

namespace lumetra {

class LazyTextField;

namespace InlineFormulas {

// The formulas of the field's resting text are drawn typeset, through the process's shared
// formula images, each one as written until its image is ready.
void attach(LazyTextField *field);

} // namespace InlineFormulas

} // namespace lumetra
