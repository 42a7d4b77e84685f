/*
 * Holds one process-wide cache, built with default limits on first use.
 */
#include "core/cache/memory_cache.h"

namespace zuvelo {

MemoryCache<QString, std::any>& AppMemoryCache::channels()
{
    static MemoryCache<QString, std::any> cache;
    return cache;
}

}  // namespace zuvelo
