#include "core/cache/memory_cache.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using zuvelo::ManualClock;
using zuvelo::MemoryCache;

namespace {

QString key(int i)
{
    return QStringLiteral("k%1").arg(i);
}

TEST(MemoryCache, EvictsLeastRecentlyUsedPastTheLimitAndLogsIt)
{
    ManualClock clock;
    MemoryCache<QString, int> cache(clock);
    LogCapture log;
    for (int i = 0; i < 1001; ++i)
        cache.put(key(i), i);
    EXPECT_EQ(cache.length(), 1000u);
    EXPECT_FALSE(cache.get(key(0)).has_value());
    EXPECT_EQ(cache.get(key(1000)), 1000);
    EXPECT_TRUE(log.contains(QStringLiteral("📤 Memory cache evicted: k0")));
}

TEST(MemoryCache, ReadMakesAnEntryMostRecentlyUsed)
{
    ManualClock clock;
    MemoryCache<QString, int> cache(clock);
    for (int i = 0; i < 1000; ++i)
        cache.put(key(i), i);
    ASSERT_EQ(cache.get(key(0)), 0);
    cache.put(key(1000), 1000);
    EXPECT_EQ(cache.get(key(0)), 0);
    EXPECT_FALSE(cache.get(key(1)).has_value());
}

TEST(MemoryCache, PutOfExistingKeyMovesItToTheEndAndRenewsItsTime)
{
    ManualClock clock;
    MemoryCache<QString, int> cache(clock, 2);
    cache.put(QStringLiteral("a"), 1);
    cache.put(QStringLiteral("b"), 2);
    clock.advance(5h);
    cache.put(QStringLiteral("a"), 3);  // now newest, stored at +5h
    cache.put(QStringLiteral("c"), 4);  // evicts b, not a
    EXPECT_FALSE(cache.get(QStringLiteral("b")).has_value());
    clock.advance(5h);  // 10h after the first put of a, 5h after its renewal
    EXPECT_EQ(cache.get(QStringLiteral("a")), 3);
    EXPECT_EQ(cache.length(), 2u);
}

TEST(MemoryCache, EntryLivesExactlySixHoursFromItsPutAndReadsDoNotExtendIt)
{
    ManualClock clock;
    MemoryCache<QString, int> cache(clock);
    cache.put(QStringLiteral("a"), 1);
    cache.put(QStringLiteral("b"), 2);
    clock.advance(3h);
    EXPECT_EQ(cache.get(QStringLiteral("a")), 1);  // a read at 3h does not renew
    clock.advance(3h);
    EXPECT_EQ(cache.get(QStringLiteral("a")), 1);  // exactly 6h still counts
    clock.advance(1us);
    EXPECT_FALSE(cache.get(QStringLiteral("a")).has_value());
    EXPECT_EQ(cache.length(), 1u);  // the expired entry was removed; b stays until read
    EXPECT_FALSE(cache.get(QStringLiteral("b")).has_value());
    EXPECT_EQ(cache.length(), 0u);
}

TEST(MemoryCache, SharedChannelsInstanceHoldsAnyValue)
{
    auto& shared = zuvelo::AppMemoryCache::channels();
    EXPECT_EQ(&shared, &zuvelo::AppMemoryCache::channels());
    shared.put(QStringLiteral("channels_u1"), std::any(QStringList{QStringLiteral("x")}));
    const auto value = shared.get(QStringLiteral("channels_u1"));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(std::any_cast<QStringList>(*value), QStringList{QStringLiteral("x")});
}

}  // namespace
