#pragma once

#include "core/utils/huge_slabs.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>

namespace zuvelo {

// Gives the room a finished large step freed (encoded catalogue texts, upload batches, the spare
// record slabs) back to the system. The allocator keeps freed room in the arena of the thread that
// used it, and every worker thread has one of its own, so without this a first load stays counted
// against the app at well above what a restart from the cache holds. Walks every arena: call it
// off the UI thread, after large steps only.
inline void returnFreedMemory()
{
    HugeSlabs::releaseSpare();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Gives the whole pages inside a buffer that is about to be freed back to the system at once, so
// its room does not wait in an allocator arena for returnFreedMemory(). Touches no allocator
// lock, so it is cheap enough for every large buffer a worker lets go of. Only for a buffer the
// caller alone owns and frees right after: its content is gone.
inline void discardPages(const void* data, std::size_t size)
{
#ifdef __linux__
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const auto end = (std::uintptr_t(data) + size) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace zuvelo
