/*
 * Wraps glibc's malloc_trim so that callers need no platform check.
 */
#include "platform/HeapRelease.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumetra {

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace lumetra
