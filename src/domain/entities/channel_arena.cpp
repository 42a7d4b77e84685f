#include "domain/entities/channel_arena.h"

#include "core/utils/huge_slabs.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace zuvelo {

namespace {

constexpr std::size_t kSlabSize = HugeSlabs::kSlabSize;
constexpr std::size_t kAlign = 16;
// While the arena still allocates from a slab, its count holds this much on top of the blocks
// freed so far, so it cannot reach zero before the arena leaves it.
constexpr std::int64_t kOpen = std::int64_t(1) << 40;

struct alignas(kAlign) SlabHeader {
    std::atomic<std::int64_t> live;
};

SlabHeader* slabOf(void* block)
{
    return reinterpret_cast<SlabHeader*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabSize - 1));
}

void freeSlab(SlabHeader* slab) noexcept
{
    slab->~SlabHeader();
    HugeSlabs::give(reinterpret_cast<char*>(slab));
}

}  // namespace

ChannelArena::~ChannelArena()
{
    leaveSlab();
}

void ChannelArena::leaveSlab() noexcept
{
    if (!m_slab)
        return;
    auto* header = reinterpret_cast<SlabHeader*>(m_slab);
    if (header->live.fetch_sub(kOpen - std::int64_t(m_blocks), std::memory_order_acq_rel) ==
        kOpen - std::int64_t(m_blocks))
        freeSlab(header);
    m_slab = nullptr;
}

void* ChannelArena::allocate(std::size_t size)
{
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (size > kSlabSize - sizeof(SlabHeader))
        return nullptr;
    if (!m_slab || kSlabSize - m_used < size) {
        leaveSlab();
        m_slab = HugeSlabs::take();
        if (!m_slab)
            return nullptr;
        new (m_slab) SlabHeader{kOpen};
        m_used = sizeof(SlabHeader);
        m_blocks = 0;
    }
    void* block = m_slab + m_used;
    m_used += size;
    ++m_blocks;
    return block;
}

void ChannelArena::release(void* block) noexcept
{
    SlabHeader* slab = slabOf(block);
    if (slab->live.fetch_sub(1, std::memory_order_acq_rel) == 1)
        freeSlab(slab);
}

}  // namespace zuvelo
