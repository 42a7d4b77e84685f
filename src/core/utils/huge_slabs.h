#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zuvelo {

// Slabs of 2 MiB, aligned to their size and asked for as huge pages, for allocators that make
// many small blocks at once (the record arenas). First touch of fresh memory costs more than
// filling it, most of all in a virtual machine, so a slab whose blocks are all gone is kept as a
// spare and written over by the next bulk step (a reload, the next reply) instead of faulting
// fresh pages in. At most kMaxSpare are kept, and releaseSpare() gives them back (after large
// steps, with the allocator's own freed room).
class HugeSlabs {
public:
    static constexpr std::size_t kSlabSize = std::size_t(2) << 20;
    static constexpr std::size_t kMaxSpare = 64;

    // A spare slab, or a new one; null when none can be had.
    static char* take()
    {
        {
            Spares& spares = instance();
            std::lock_guard lock(spares.mutex);
            if (!spares.slabs.empty()) {
                char* slab = spares.slabs.back();
                spares.slabs.pop_back();
                return slab;
            }
        }
        return map();
    }

    // A slab take() gave, all its blocks gone: kept as a spare, or unmapped when enough are kept.
    static void give(char* slab) noexcept
    {
        {
            Spares& spares = instance();
            std::lock_guard lock(spares.mutex);
            if (spares.slabs.size() < kMaxSpare) {
                spares.slabs.push_back(slab);  // capacity reserved up front: no allocation here
                return;
            }
        }
        unmap(slab);
    }

    // Gives every spare back to the system.
    static void releaseSpare() noexcept
    {
        std::vector<char*> slabs;
        {
            Spares& spares = instance();
            std::lock_guard lock(spares.mutex);
            slabs.swap(spares.slabs);
            spares.slabs.reserve(kMaxSpare);
        }
        for (char* slab : slabs)
            unmap(slab);
    }

    static std::size_t spareCount()
    {
        Spares& spares = instance();
        std::lock_guard lock(spares.mutex);
        return spares.slabs.size();
    }

private:
    struct Spares {
        Spares() { slabs.reserve(kMaxSpare); }
        std::mutex mutex;
        std::vector<char*> slabs;
    };

    static Spares& instance()
    {
        // Never destroyed: records may be freed while the process exits.
        static Spares* spares = new Spares;
        return *spares;
    }

    static char* map()
    {
#if defined(__linux__)
        void* mapped =
            mmap(nullptr, 2 * kSlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kSlabSize - 1) & ~(kSlabSize - 1);
        if (aligned > start)
            munmap(mapped, aligned - start);
        if (const std::uintptr_t end = start + 2 * kSlabSize; end > aligned + kSlabSize)
            munmap(reinterpret_cast<void*>(aligned + kSlabSize), end - aligned - kSlabSize);
        auto* slab = reinterpret_cast<char*>(aligned);
        madvise(slab, kSlabSize, MADV_HUGEPAGE);  // a hint: without huge pages the slab still works
        return slab;
#else
        return static_cast<char*>(std::aligned_alloc(kSlabSize, kSlabSize));
#endif
    }

    static void unmap(char* slab) noexcept
    {
#if defined(__linux__)
        munmap(slab, kSlabSize);
#else
        std::free(slab);
#endif
    }
};

}  // namespace zuvelo
