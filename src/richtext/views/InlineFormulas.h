#pragma once

namespace lumetra {

class LazyTextField;

namespace InlineFormulas {

// The formulas of the field's resting text are drawn typeset, through the formula images its
// window hands down (WindowFormulas), each one as written until its image is ready or without any.
void attach(LazyTextField *field);

} // namespace InlineFormulas

} // namespace lumetra
