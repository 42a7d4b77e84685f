// The small shared-state models: the welcome flag across restarts and before it was read, the
// AI screen's fixed results, and the explore screen's empty preload map.
#include "data/datasources/local/local_storage.h"
#include "platform/storage/secret_store.h"
#include "presentation/state/ai_provider.h"
#include "presentation/state/explore_preload_manager.h"
#include "presentation/state/preferences_provider.h"
#include "support/task_outcome.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace std::chrono_literals;

namespace {

// The member order matters here: storage is built from secrets, and dir comes first so that it is
// destroyed last, after the store using the folder. The constructor body runs once all three
// exist.
class SmallModelsTest : public ::testing::Test {
protected:
    // EXPECT, because an ASSERT returns from its function and cannot be used in a constructor. A
    // failed open is recorded and the test body still runs.
    SmallModelsTest() { EXPECT_TRUE(outcomeOf(storage.init(dir.path())).ok()); }

    // Waits until the provider has read the flag.
    static void loaded(PreferencesProvider& provider)
    {
        // Waiting turns the event loop, which the pending read needs to finish; after two seconds
        // the failure is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !provider.isLoading(); }, 2'000));
    }

    QTemporaryDir dir;
    MemorySecretStore secrets;
    LocalStorage storage{secrets};
};

}  // namespace

TEST_F(SmallModelsTest, WelcomeFlagIsKeptAcrossRestarts)
{
    {
        // The inner block destroys this provider before the next one is built. Only the provider
        // restarts: the store stays open throughout.
        PreferencesProvider fresh(storage.preferences());
        EXPECT_TRUE(fresh.isLoading());
        loaded(fresh);
        EXPECT_FALSE(fresh.hasSeenWelcome());
        // Attached after the load, so the count of one belongs to the mark alone.
        QSignalSpy notified(&fresh, &PreferencesProvider::changed);
        fresh.markWelcomeScreenSeen();
        EXPECT_TRUE(fresh.hasSeenWelcome());
        EXPECT_EQ(notified.count(), 1);
    }
    PreferencesProvider restarted(storage.preferences());
    loaded(restarted);
    EXPECT_TRUE(restarted.hasSeenWelcome());
}

TEST_F(SmallModelsTest, MarkBeforeTheFlagWasReadIsKept)
{
    {
        PreferencesProvider early(storage.preferences());
        early.markWelcomeScreenSeen();  // before the read on the next turn of the loop
        // The read ends after the mark, and its stored "not seen" must not overwrite the newer
        // true.
        loaded(early);
        EXPECT_TRUE(early.hasSeenWelcome());
    }
    PreferencesProvider restarted(storage.preferences());
    loaded(restarted);
    EXPECT_TRUE(restarted.hasSeenWelcome());

    // Without a store the mark lasts for this run only.
    PreferencesProvider storeless(std::nullopt);
    storeless.markWelcomeScreenSeen();
    loaded(storeless);
    EXPECT_TRUE(storeless.hasSeenWelcome());
}

TEST(SmallModels, AIResultsAndClearing)
{
    AIProvider ai(AIProvider::Delays{1ms, 2ms});
    EXPECT_FALSE(ai.isAvailable());
    ai.toggleAI(true);
    EXPECT_TRUE(ai.isEnabled());

    // A QCoro task runs up to its first suspension when called. Holding it in a variable shows the
    // state in between, before outcomeOf drives it to its end.
    QCoro::Task<void> fetching = ai.retryFetchConfig();
    EXPECT_TRUE(ai.isFetchingConfig());
    ASSERT_TRUE(outcomeOf(std::move(fetching)).ok());
    EXPECT_TRUE(ai.isAvailable());
    EXPECT_FALSE(ai.isFetchingConfig());

    QCoro::Task<void> analysing = ai.analyzeWatchHistory();
    EXPECT_TRUE(ai.isAnalyzing());
    ASSERT_TRUE(outcomeOf(std::move(analysing)).ok());
    EXPECT_FALSE(ai.isAnalyzing());
    EXPECT_EQ(ai.recommendations(), (QStringList{"1", "2", "3", "4", "5"}));
    // ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(ai.insights());
    EXPECT_EQ(ai.insights()->value("watchTimeHours").toInt(), 24);

    ASSERT_TRUE(outcomeOf(ai.clearAIData()).ok());
    EXPECT_TRUE(ai.recommendations().isEmpty());
    EXPECT_FALSE(ai.insights());
}

TEST(SmallModels, NothingIsPreloadedForExplore)
{
    ExplorePreloadManager manager;
    ChannelFields fields;
    fields.id = QStringLiteral("a");
    // Preloading succeeds, yet the lookup of the same id afterwards gives null.
    ASSERT_TRUE(outcomeOf(manager.preloadExploreChannels({Channel(fields)})).ok());
    EXPECT_EQ(manager.getPreloadedController(QStringLiteral("a")), nullptr);
    manager.clearAll();
    EXPECT_TRUE(manager.preloadedControllers().isEmpty());
}
