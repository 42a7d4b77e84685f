#pragma once

#include "core/utils/per_thread.h"

#include <cstddef>

namespace zuvelo {

// Hands out the blocks of records made in bulk (a whole playlist parsed at once, a cache read, a
// list reply) from slabs of 2 MiB, asked for as huge pages: a million records then cost a few
// hundred page faults instead of tens of thousands, which is most of the time of making them. A
// slab goes back to HugeSlabs (as a spare for the next bulk step) when the arena has left it and
// its last record is freed, so records may outlive the arena and be freed on any thread; a record
// kept long keeps its slab. One arena per thread.
class ChannelArena {
public:
    // Fewer records than this made by one thread take their blocks from the heap: a slab pinned
    // by a handful of records would hold far more than they need.
    static constexpr std::size_t kWorthFrom = 4096;

    ChannelArena() = default;
    ~ChannelArena();
    ChannelArena(const ChannelArena&) = delete;
    ChannelArena& operator=(const ChannelArena&) = delete;

    // Memory for a block of `size` bytes, aligned for a record; null when it does not fit a slab
    // or no slab can be had (the caller allocates it on its own then).
    void* allocate(std::size_t size);
    // Frees a block allocate() gave.
    static void release(void* block) noexcept;

private:
    void leaveSlab() noexcept;

    char* m_slab = nullptr;
    std::size_t m_used = 0;
    std::size_t m_blocks = 0;  // handed out from the current slab
};

// The arenas of one bulk step whose work is handed out in pieces to whichever threads take them:
// each thread makes its records in its own arena (mine()), and a piece does not start a slab of
// its own. The arenas are left when this goes.
using ChannelArenas = PerThread<ChannelArena>;

}  // namespace zuvelo
