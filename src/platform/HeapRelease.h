#pragma once

namespace lumetra {

// Hands the pages that freed buffers leave inside the heap back to the system. The allocator
// keeps large freed blocks for reuse, so without this the memory of one huge reply stays with
// the process after the reply is over. Cheap when little is free; a no-op off glibc.
void releaseFreeHeap();

} // namespace lumetra
