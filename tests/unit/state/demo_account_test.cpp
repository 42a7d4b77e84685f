// The catalogue model on the development stack with its demo account, wired as the app wires it:
// the account row read through the hosted client, the catalogue downloaded from the stack's IPTV
// provider, then served from the cache on the next start; favourites and a watch position kept
// across the restart.
#include "data/datasources/local/local_storage.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/storage/secret_store.h"
#include "presentation/state/channel_provider.h"

#include "devstack_support.h"
#include "support/log_capture.h"
#include "support/task_outcome.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

class DemoAccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        client = zuvelo::testing::makeClient(sessionSecrets);
        const auto& stack = zuvelo::testing::Devstack::get();
        zuvelo::testing::await(client->auth().signInWithPassword(stack.demoEmail, stack.demoPassword));
        openStore();
    }

    void openStore()
    {
        storage = std::make_unique<LocalStorage>(storeSecrets);
        ASSERT_TRUE(outcomeOf(storage->init(dir.path())).ok());
    }

    // The model as the app builds it, over a memory cache of a fresh run.
    ChannelProvider& start()
    {
        provider.reset();
        memory = std::make_unique<MemoryCache<QString, std::any>>();
        ChannelProviderServices services;
        services.memoryCache = memory.get();
        services.accounts = std::make_shared<CallbackAccountSource>(
            [this]() -> std::optional<QString> {
                const auto user = client->auth().currentUser();
                return user ? std::optional<QString>(user->id) : std::nullopt;
            },
            [this]() -> QCoro::Task<std::optional<UserAccount>> {
                std::optional<UserAccount> account;
                const auto user = client->auth().currentUser();
                if (!user)
                    co_return account;
                const auto row = co_await client->from(QStringLiteral("users"))
                                     .select()
                                     .eq(QStringLiteral("id"), user->id)
                                     .maybeSingle();
                if (row)
                    account = UserAccount::fromJson(*row);
                co_return account;
            });
        provider = std::make_unique<ChannelProvider>(*storage, std::move(services));
        return *provider;
    }

    QTemporaryDir dir;
    MemorySecretStore sessionSecrets;
    MemorySecretStore storeSecrets;
    std::unique_ptr<HostedBackendClient> client;
    std::unique_ptr<LocalStorage> storage;
    std::unique_ptr<MemoryCache<QString, std::any>> memory;
    std::unique_ptr<ChannelProvider> provider;
};

TEST_F(DemoAccountTest, ColdStartDownloadsThenTheNextStartServesTheCacheWithFavouritesAndPositions)
{
    LogCapture log;
    start();
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    ASSERT_FALSE(provider->error()) << provider->errorText().toStdString();
    EXPECT_FALSE(provider->isLoading());
    ASSERT_FALSE(provider->paginatedLiveTV().isEmpty());  // the first page, while the rest arrives
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return log.contains(QStringLiteral("Catalogue download complete and cached")); }, 60000));
    const int all = provider->channelCount();
    EXPECT_GT(provider->seriesCount(), 0);
    EXPECT_FALSE(provider->paginatedMovies().isEmpty());
    // A series opened on screen: its seasons and episodes come from the panel into the model.
    const QString seriesId = CatalogueLoader::xtreamSeriesIdOf(provider->hierarchicalSeries().first().id());
    ASSERT_TRUE(*outcomeOf(provider->fetchSeriesEpisodes(seriesId)).value);
    const QVariantList seasons = provider->seriesAt(0).value(QStringLiteral("seasons")).toList();
    ASSERT_FALSE(seasons.isEmpty());
    EXPECT_FALSE(seasons.first().toMap().value(QStringLiteral("episodes")).toList().isEmpty());

    const Channel live = provider->paginatedLiveTV().first();
    const Channel movie = provider->paginatedMovies().first();
    ASSERT_TRUE(*outcomeOf(provider->toggleFavorite(live.id())).value);
    ASSERT_TRUE(outcomeOf(provider->updateWatchPosition(movie.id(), 300, 5400, std::nullopt, std::nullopt,
                                                        movie.name()))
                    .ok());

    // The next run: the splash's cache-only start with the account's playlist.
    provider.reset();
    openStore();
    start();
    const auto account = *outcomeOf(provider->getCachedUserAccount()).value;
    ASSERT_TRUE(account && account->credentials());
    EXPECT_TRUE(
        *outcomeOf(provider->loadFromCacheOnly(account->credentials()->m3uUrl(), account->id())).value);
    EXPECT_EQ(provider->channelCount(), all);
    EXPECT_TRUE(provider->isFavorite(live.id()));
    ASSERT_FALSE(provider->watchHistory().isEmpty());
    EXPECT_EQ(provider->watchHistory().first().channelId(), movie.id());
    EXPECT_EQ(provider->watchHistory().first().watchDuration(), 300);
    // The account did not change: the refresh after the cache start downloads nothing.
    const qsizetype downloads =
        log.lines().filter(QStringLiteral("Starting progressive playlist download")).size();
    EXPECT_TRUE(*outcomeOf(provider->refreshPlaylist()).value);
    EXPECT_EQ(log.lines().filter(QStringLiteral("Starting progressive playlist download")).size(), downloads);
}

}  // namespace
