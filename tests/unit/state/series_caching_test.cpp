// Background series caching against the IPTV provider stand-in: every series the hosted cache
// lacks is fetched, written and shown with its episodes, five at a time; a sign-out stops it.
#include "iptv_fixture.h"

#include "iptv/catalogue.h"
#include "support/log_capture.h"

namespace state_test {
namespace {

// Runs loadSeriesForUser over twelve series entries while a fake hosted cache already counts one
// of them, which leaves eleven for the background run to fetch from the in-process panel. SetUp
// prepares the panel, the account and the cache; each test then calls start() with its own batch
// pause and waits on the cache or the provider to reach a state. One test lets the run finish and
// checks its totals, write order and shown episodes, the other interrupts it in the pause after
// the first batch.
constexpr qint64 kItems = 2000;

class SeriesCachingTest : public IptvProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        startIptv({{"demo", "demo123", devstack::IptvScenario::Small}}, kItems);
        // The id is the one startIptv signs in, and the address carries the login of the panel
        // registered just above.
        accounts->account = accountWith(
            "u1", base() + QStringLiteral("/get.php?username=demo&password=demo123&type=m3u_plus"));
        // start() makes entries for ids 1 to 12, so the panel's catalogue has to hold at least
        // twelve series.
        ASSERT_GE(demo.seriesCount(), 12);
        // Series 3 is cached already.
        cache->counts = QJsonArray{QJsonObject{{"xtream_series_id", "3"}, {"episode_count", 4}}};
    }

    ChannelProvider& start(std::chrono::milliseconds batchPause)
    {
        ChannelProviderServices s = services();
        s.hostedSeries = cache;
        s.seriesCachingPause = std::chrono::milliseconds(0);
        s.seriesCachingBatchPause = batchPause;
        provider = std::make_unique<ChannelProvider>(*storage, s);
        QList<Channel> entries;
        for (int id = 1; id <= 12; ++id) {
            ChannelFields fields;
            fields.id = QStringLiteral("xtream_series_%1").arg(id);
            fields.name = QStringLiteral("Series %1").arg(id);
            fields.url = QStringLiteral("http://panel.test/series/%1").arg(id);
            fields.contentType = ContentType::series;
            entries.append(Channel(fields));
        }
        show(entries);
        return *provider;
    }

    std::shared_ptr<FakeSeriesCache> cache = std::make_shared<FakeSeriesCache>();
    const devstack::Catalogue demo{kItems, 42};
};

}  // namespace

TEST_F(SeriesCachingTest, EverySeriesTheCacheLacksIsFetchedWrittenAndShownInBatches)
{
    LogCapture log;
    start(std::chrono::milliseconds(50));
    int notified = 0;
    QObject::connect(provider.get(), &ChannelProvider::changed, [&] { ++notified; });
    ASSERT_TRUE(outcomeOf(provider->loadSeriesForUser()).ok());
    EXPECT_TRUE(provider->isBackgroundCachingSeries());
    ASSERT_TRUE(outcomeOf(provider->loadSeriesForUser()).ok());  // series there: no second run

    ASSERT_TRUE(waitUntil([&] { return !provider->isBackgroundCachingSeries(); }));
    // Twelve entries less the cached series 3.
    EXPECT_EQ(provider->backgroundCacheTotal(), 11);
    EXPECT_EQ(provider->backgroundCachedCount(), 11);
    ASSERT_EQ(cache->saved.size(), 11);
    EXPECT_EQ(cache->saved[0].value("xtream_series_id").toString(), "1");
    // Series 3 is skipped, so the third write is series 4: the order is 1, 2, 4.
    EXPECT_EQ(cache->saved[2].value("xtream_series_id").toString(), "4");
    for (const Series& series : provider->hierarchicalSeries()) {
        if (series.id() == "xtream_series_3")
            EXPECT_TRUE(series.seasons().isEmpty());
        else
            EXPECT_GT(series.totalEpisodes(), 0) << series.id().toStdString();
    }
    EXPECT_EQ(provider->channels()[0].episodeCount(), provider->hierarchicalSeries()[0].totalEpisodes());
    EXPECT_EQ(log.lines().filter("Background caching already in progress").size(), 0);
    // Eleven series in fives make three batches (5, 5, 1), so the model has to notify more often
    // than once a batch.
    EXPECT_GT(notified, 3);
}

TEST_F(SeriesCachingTest, ASignOutStopsTheRunAfterItsCurrentSeries)
{
    // The long pause holds the run after its fifth series, so the sign-out below falls between two
    // batches.
    start(std::chrono::milliseconds(10'000));
    ASSERT_TRUE(outcomeOf(provider->loadSeriesForUser()).ok());
    ASSERT_TRUE(waitUntil([&] { return cache->saved.size() == 5; }));
    provider->clearChannels();
    EXPECT_FALSE(provider->isBackgroundCachingSeries());
    // Lets continuations that are already due run, so a sixth save would show up in the next
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(cache->saved.size(), 5);
    EXPECT_EQ(provider->seriesCount(), 0);
}

}  // namespace state_test
