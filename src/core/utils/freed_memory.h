#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zuvelo {

// Gives the room a finished large step freed (encoded catalogue texts, upload batches) back to
// the system. The allocator keeps freed room in the arena of the thread that used it, and every
// worker thread has one of its own, so without this a first load stays counted against the app
// at well above what a restart from the cache holds. Walks every arena: call it off the UI
// thread, after large steps only.
inline void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace zuvelo
