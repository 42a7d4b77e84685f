// The loading roads of the catalogue model against the IPTV provider stand-in of the development
// stack, started on a loopback port in the test process with its demo account.
#include "iptv_fixture.h"

#include "data/datasources/local/local_cache_service.h"
#include "data/services/xtream/xtream_api_service.h"
#include "iptv/catalogue.h"

#include "support/controlled_panel.h"
#include "support/log_capture.h"

#include <QDir>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QUrlQuery>

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace state_test;

namespace {

constexpr qint64 kDemoItems = 600;

class LoadingTest : public IptvProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        startIptv({{"demo", "demo123", devstack::IptvScenario::Small},
                   {"broken", "broken1", devstack::IptvScenario::Broken}},
                  kDemoItems);
        accounts->account = accountWith("u1", demoUrl());
    }

    QString demoUrl(const QString& password = QStringLiteral("demo123")) const
    {
        return base() + QStringLiteral("/get.php?username=demo&password=") + password +
               QStringLiteral("&type=m3u_plus&output=ts");
    }

    // A cold start that waits until the whole catalogue is downloaded and kept.
    void downloadEverything(LogCapture& log)
    {
        makeProvider();
        ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
        ASSERT_FALSE(provider->error()) << provider->errorText().toStdString();
        ASSERT_TRUE(waitUntil(
            [&] { return log.contains(QStringLiteral("Catalogue download complete and cached")); }));
    }

    // A new run of the app: a fresh memory cache and a new model over the same store.
    ChannelProvider& restart()
    {
        provider.reset();
        memory = MemoryCache<QString, std::any>(clock);
        return makeProvider();
    }

    int countLines(const LogCapture& log, const QString& text) const
    {
        return int(log.lines().filter(text).size());
    }

    const devstack::Catalogue demo{kDemoItems, 42};
};

TEST_F(LoadingTest, AColdStartServesTheFirstPageWhileTheRestArrivesThenRestartsFromTheCache)
{
    LogCapture log;
    makeProvider();
    testModels();
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    EXPECT_FALSE(provider->isLoading());
    EXPECT_FALSE(provider->error()) << provider->errorText().toStdString();
    EXPECT_EQ(provider->paginatedLiveTV().size(), std::min<qint64>(200, demo.liveCount()));
    EXPECT_EQ(provider->hasMoreLiveTV(), demo.liveCount() > 200);

    // Movies and then the series follow in the background.
    const qint64 all = demo.liveCount() + demo.movieCount() + demo.seriesCount();
    ASSERT_TRUE(waitUntil([&] { return provider->channelCount() == all; }));
    EXPECT_EQ(provider->seriesCount(), demo.seriesCount());
    EXPECT_EQ(provider->paginatedMovies().size(), std::min<qint64>(200, demo.movieCount()));
    EXPECT_EQ(provider->paginatedSeries().size(), std::min<qint64>(200, demo.seriesCount()));
    ASSERT_TRUE(
        waitUntil([&] { return log.contains(QStringLiteral("Catalogue download complete and cached")); }));

    // The next run shows the disk cache on the cache-only start, and the main entry point then
    // has nothing to do; a third run's main entry point serves the cache without a download.
    restart();
    testModels();
    EXPECT_TRUE(*outcomeOf(provider->loadFromCacheOnly(demoUrl(), "u1")).value);
    EXPECT_EQ(provider->channelCount(), all);
    EXPECT_EQ(provider->seriesCount(), demo.seriesCount());
    EXPECT_EQ(provider->paginatedLiveTV().size(), std::min<qint64>(200, demo.liveCount()));

    restart();
    const int downloadsBefore = countLines(log, QStringLiteral("Starting progressive playlist download"));
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    EXPECT_EQ(provider->channelCount(), all);
    EXPECT_FALSE(provider->error());
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), downloadsBefore);
}

TEST_F(LoadingTest, ConcurrentLoadsShareOneDownload)
{
    LogCapture log;
    makeProvider();
    QCoro::Task<> first = provider->smartLoadUserContent();
    QCoro::Task<> second = provider->smartLoadUserContent();
    ASSERT_TRUE(outcomeOf(std::move(second)).ok());
    EXPECT_GT(provider->channelCount(), 0);  // the joined call returns with the content
    ASSERT_TRUE(outcomeOf(std::move(first)).ok());
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), 1);
}

// A loaded catalogue skips a new load only when it is the signed-in user's own: a user who was
// browsing another catalogue (the guest one, or before an account switch) gets their own.
TEST_F(LoadingTest, ALoadIsSkippedOnlyForTheSignedInUsersOwnCatalogue)
{
    LogCapture log;
    accounts->userId = QStringLiteral("u1");
    downloadEverything(log);
    const int fetches = accounts->fetches;
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    EXPECT_EQ(accounts->fetches, fetches);  // the own catalogue is there: nothing to do

    accounts->userId = QStringLiteral("u2");
    accounts->account = accountWith("u2", demoUrl());
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    EXPECT_EQ(accounts->fetches, fetches + 1);
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    EXPECT_EQ(accounts->fetches, fetches + 1);  // now u2's own
}

TEST_F(LoadingTest, ClearingStopsTheDownloadSoItsLaterBatchesStayAway)
{
    LogCapture log;
    makeProvider();
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    ASSERT_GT(provider->channelCount(), 0);
    provider->clearChannels();  // signing out while movies and series are still on their way
    // Usually cut short; should the download have ended first, nothing may come back either.
    ASSERT_TRUE(waitUntil([&] {
        return log.contains(QStringLiteral("Catalogue download ended early: cancelled")) ||
               log.contains(QStringLiteral("Catalogue download complete and cached"));
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(provider->channelCount(), 0);
    EXPECT_EQ(provider->seriesCount(), 0);
    EXPECT_TRUE(provider->paginatedMovies().isEmpty());
}

// A reply the test finishes when it chooses, with the body it gives.
class HeldReply : public QNetworkReply {
public:
    HeldReply(const QNetworkRequest& request, QObject* parent) : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    void finish(const QByteArray& body)
    {
        m_body = body;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        emit metaDataChanged();
        emit readyRead();
        end();
    }
    void abort() override
    {
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        end();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return m_body.size() - m_read + QNetworkReply::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 count = std::min(max, qint64(m_body.size()) - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }

private:
    void end()
    {
        if (isFinished())
            return;
        setFinished(true);
        emit finished();
    }

    QByteArray m_body;
    qint64 m_read = 0;
};

// The network of a panel whose series list is held until the test finishes it.
class SeriesHoldingNetwork : public QNetworkAccessManager {
public:
    QPointer<HeldReply> series;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        if (QUrlQuery(request.url()).queryItemValue(QStringLiteral("action")) != QLatin1String("get_series"))
            return QNetworkAccessManager::createRequest(op, request, data);
        series = new HeldReply(request, this);
        return series;
    }
};

// A worker thread's step held until the test lets it go.
struct HeldStep {
    std::atomic<bool> armed{true};
    QSemaphore reached;
    QSemaphore released;

    void hold()
    {
        reached.release();
        released.acquire();
    }
};

// The batches of a download are shown in the order they came, so the last one shown holds them
// all. Here the series list arrives just as the live channels' indexing ends, while the films
// wait for their turn: the series must not overtake the films, whose shorter catalogue would
// then be shown last.
TEST_F(LoadingTest, ABatchArrivingAsAnotherIsShownWaitsItsTurnSoTheWholeCatalogueIsShownLast)
{
    ControlledPanel panel;
    accounts->account = accountWith("u1", panel.playlistUrl());
    SeriesHoldingNetwork network;
    // The first catalogue indexed on the worker (the live channels) waits there until released.
    auto indexing = std::make_shared<HeldStep>();
    ChannelProviderServices held = services();
    held.xtreamApi = std::make_shared<XtreamApiService>(&network);
    held.seriesFilter = [indexing](const Channel& item) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread() &&
            indexing->armed.exchange(false))
            indexing->hold();
        return item.contentType() == ContentType::series;
    };
    // The list decoder's pool, cut to one thread that the test can keep busy, so the series list
    // is decoded at the moment chosen below.
    QThreadPool& decoder = *QThreadPool::globalInstance();
    const int threads = decoder.maxThreadCount();
    auto decoding = std::make_shared<HeldStep>();
    bool armed = true;
    QMetaObject::Connection answerSeries;
    // Whatever fails, nothing stays held and the model goes while the network is there.
    const auto release = qScopeGuard([&] {
        QObject::disconnect(answerSeries);
        indexing->released.release();
        decoding->released.release();
        provider.reset();
        decoder.waitForDone();
        decoder.setMaxThreadCount(threads);
    });
    provider = std::make_unique<ChannelProvider>(*storage, held);
    LogCapture log;
    QCoro::Task<> load = provider->smartLoadUserContent();
    // Live channels held in indexing, films handed over behind them, the series list asked for.
    ASSERT_TRUE(waitUntil([&] { return indexing->reached.available() == 1 && network.series; }));

    decoder.setMaxThreadCount(1);
    decoder.start([decoding] { decoding->hold(); });
    decoding->reached.acquire();

    // As the live channels are shown, the series list is answered and decoded: its batch is
    // handed over before the films get their turn.
    answerSeries = QObject::connect(provider.get(), &ChannelProvider::changed, provider.get(), [&] {
        if (!armed || provider->channelCount() != 1)
            return;
        armed = false;
        network.series->finish(R"j([{"num":1,"series_id":7,"name":"Harbor Lights","category_id":"3"}])j");
        QCoreApplication::sendPostedEvents();  // the client takes the reply: its decoding waits in the pool
        decoding->released.release();
        decoder.waitForDone();
    });
    indexing->released.release();

    ASSERT_TRUE(outcomeOf(std::move(load)).ok());
    ASSERT_TRUE(
        waitUntil([&] { return log.contains(QStringLiteral("Catalogue download complete and cached")); }));
    EXPECT_FALSE(armed);
    EXPECT_EQ(provider->channelCount(), 3);
    EXPECT_EQ(provider->seriesCount(), 1);
    EXPECT_EQ(provider->paginatedLiveTV().size(), 1);
    EXPECT_EQ(provider->paginatedMovies().size(), 1);
    EXPECT_EQ(provider->paginatedSeries().size(), 1);
}

// A sign-out while the delivered download waits for its batches to be shown: the catalogue of
// the user who left must not come back for the next person at the screen, nor be remembered.
TEST_F(LoadingTest, ASignOutWhileTheDeliveredDownloadWaitsForItsBatchesBringsNothingBack)
{
    ControlledPanel panel;
    accounts->account = accountWith("u1", panel.playlistUrl());
    // The first catalogue indexed on the worker (the live channels) waits there until released.
    auto indexing = std::make_shared<HeldStep>();
    ChannelProviderServices held = services();
    held.seriesFilter = [indexing](const Channel& item) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread() &&
            indexing->armed.exchange(false))
            indexing->hold();
        return item.contentType() == ContentType::series;
    };
    const auto release = qScopeGuard([&] {
        indexing->released.release();
        provider.reset();
    });
    provider = std::make_unique<ChannelProvider>(*storage, held);
    LogCapture log;
    QCoro::Task<> load = provider->smartLoadUserContent();
    // The download has returned its first batch and fetched the rest; every batch waits to be shown.
    ASSERT_TRUE(waitUntil([&] {
        return indexing->reached.available() == 1 && log.contains(QStringLiteral("Returning to caller")) &&
               log.contains(QStringLiteral("Progressive download complete"));
    }));

    // Signing out as the app does once the session is gone.
    accounts->userId.reset();
    provider->clearChannels();
    provider->forgetUserAccount();
    provider->forgetUserLists();
    indexing->released.release();

    ASSERT_TRUE(outcomeOf(std::move(load)).ok());
    ASSERT_TRUE(
        waitUntil([&] { return log.contains(QStringLiteral("Catalogue download complete and cached")); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(provider->channelCount(), 0);
    EXPECT_EQ(provider->seriesCount(), 0);
    EXPECT_TRUE(provider->paginatedLiveTV().isEmpty());
    EXPECT_TRUE(provider->paginatedMovies().isEmpty());
    EXPECT_TRUE(provider->paginatedSeries().isEmpty());
    EXPECT_FALSE(provider->isLoading());
    EXPECT_FALSE(provider->error()) << provider->errorText().toStdString();
    const std::optional<std::any> remembered = memory.get(QStringLiteral("channels_u1"));
    EXPECT_TRUE(!remembered || !remembered->has_value());
}

TEST_F(LoadingTest, FailedLoadsEndInAnErrorAndNeverRaise)
{
    struct Case {
        const char* name;
        std::optional<UserAccount> account;
        QString error;  // expected start of the error text; empty: no error
    };
    const Case cases[] = {
        {"no account row", std::nullopt, QStringLiteral("No account found")},
        {"a plain playlist address that is not there",
         accountWith("u1", base() + QStringLiteral("/playlist.m3u")),
         QStringLiteral("Failed to load content from M3U playlist.")},
        {"a refused account", accountWith("u1", demoUrl(QStringLiteral("wrong"))),
         QStringLiteral("Failed to load content: ")},
        {"a pending account", accountWith("u1", demoUrl(), QStringLiteral("pending")), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accounts->account = c.account;
        makeProvider();
        ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
        EXPECT_FALSE(provider->isLoading());
        EXPECT_EQ(provider->channelCount(), 0);
        if (c.error.isEmpty())
            EXPECT_FALSE(provider->error());
        else
            EXPECT_TRUE(provider->errorText().startsWith(c.error)) << provider->errorText().toStdString();
    }
}

TEST_F(LoadingTest, AnotherPlaylistClearsTheCacheAndARefreshAfterACacheStartNoticesIt)
{
    LogCapture log;
    downloadEverything(log);
    const int full = provider->channelCount();

    // The same account written another way is another playlist: the refresh downloads it.
    restart();
    ASSERT_TRUE(*outcomeOf(provider->loadFromCacheOnly(demoUrl(), "u1")).value);
    const QString other = base() + QStringLiteral("/get.php?password=demo123&username=demo");
    accounts->account = accountWith("u1", other);
    const int downloadsBefore = countLines(log, QStringLiteral("Starting progressive playlist download"));
    EXPECT_TRUE(*outcomeOf(provider->refreshPlaylist()).value);
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), downloadsBefore + 1);
    EXPECT_GT(provider->channelCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return provider->channelCount() == full; }));
    ASSERT_TRUE(waitUntil(
        [&] { return countLines(log, QStringLiteral("Catalogue download complete and cached")) == 2; }));

    // Unchanged, the refresh asks nothing more.
    EXPECT_TRUE(*outcomeOf(provider->refreshPlaylist()).value);
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), downloadsBefore + 1);

    // A cache-only start for a playlist other than the cached one clears the cache and misses;
    // nor does the list kept in memory come back on a later start in the same process.
    provider->clearChannels();
    EXPECT_FALSE(*outcomeOf(provider->loadFromCacheOnly(demoUrl(), "u1")).value);
    EXPECT_FALSE(*outcomeOf(provider->loadFromCacheOnly(std::nullopt, "u1")).value);
    LocalCacheService cache(*storage);
    EXPECT_TRUE(outcomeOf(cache.getChannels("u1")).value->isEmpty());
    EXPECT_FALSE(*outcomeOf(cache.getCacheMetadata("u1")).value);
    EXPECT_EQ(provider->channelCount(), 0);
}

TEST_F(LoadingTest, ACachedCatalogueIsUsedUpToSevenDaysAndItsUntypedItemsAreTyped)
{
    LocalCacheService cache(*storage);
    const QList<Channel> cached{
        channel({"film", std::nullopt, "Action Films", "http://p.test/x/1.mp4"}),
        channel({"season", std::nullopt, "Drama", "http://p.test/x/2.mp4", "Old Show Season 2"}),
        channel({"movie-url-series-group", std::nullopt, "Series", "http://p.test/movie/u/p/3.mp4"}),
        channel({"plain", std::nullopt, "News"}),
        channel({"typed", ContentType::vod, "News"}),
    };
    const auto write = [&](const QList<Channel>& items, std::chrono::hours age) {
        const QDateTime written = QDateTime::currentDateTime().addSecs(-3600 * age.count());
        ASSERT_TRUE(outcomeOf(cache.saveChannels(items, "u1")).ok());
        ASSERT_TRUE(outcomeOf(cache.saveCacheMetadata("u1", ChannelProvider::hashPlaylistUrl(demoUrl()),
                                                      written, std::nullopt))
                        .ok());
    };
    clock.set(std::chrono::system_clock::now());
    write(cached, std::chrono::hours(7 * 24 + 5));

    LogCapture log;
    makeProvider();
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    ASSERT_EQ(provider->channelCount(), cached.size());
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), 0);
    const QList<std::optional<ContentType>> expected{
        ContentType::vod, ContentType::series, ContentType::series, ContentType::live, ContentType::vod};
    const QList<Channel> rewritten = *outcomeOf(cache.getChannels("u1")).value;
    for (int i = 0; i < cached.size(); ++i) {
        SCOPED_TRACE(cached[i].id().toStdString());
        EXPECT_EQ(provider->channels()[i].contentType(), expected[i]);
        EXPECT_EQ(rewritten[i].contentType(), expected[i]);
    }

    // Eight whole days old: shown at once all the same, and downloaded afresh behind it.
    write(cached, std::chrono::hours(8 * 24 + 1));
    restart();
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    EXPECT_EQ(provider->channelCount(), cached.size());
    ASSERT_TRUE(
        waitUntil([&] { return log.contains(QStringLiteral("Catalogue refreshed in the background")); }));
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), 1);
    EXPECT_EQ(provider->channelCount(), demo.liveCount() + demo.movieCount() + demo.seriesCount());

    // Series entries only: incomplete, downloaded again.
    write({channel({"s1", ContentType::series, "Drama"})}, std::chrono::hours(1));
    restart();
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), 2);
    ASSERT_TRUE(
        waitUntil([&] { return log.contains(QStringLiteral("Catalogue download complete and cached")); }));
}

TEST_F(LoadingTest, FavouritesAndPositionsSurviveARestart)
{
    // The app's own repository over the store (no hosted mirror).
    repository.reset();
    hosted.reset();
    accounts->userId.reset();
    LogCapture log;
    downloadEverything(log);
    const Channel live = provider->paginatedLiveTV().first();
    const Channel movie = provider->paginatedMovies().first();
    EXPECT_TRUE(*outcomeOf(provider->toggleFavorite(live.id())).value);
    ASSERT_TRUE(outcomeOf(provider->updateWatchPosition(movie.id(), 120, 3600, std::nullopt, std::nullopt,
                                                        movie.name()))
                    .ok());

    provider.reset();
    openStorage();
    restart();
    ASSERT_TRUE(*outcomeOf(provider->loadFromCacheOnly(demoUrl(), "u1")).value);
    ASSERT_EQ(provider->favorites().size(), 1);
    EXPECT_EQ(provider->favorites().first().url(), live.url());  // the playable item, not a bare id
    EXPECT_TRUE(provider->isFavorite(live.id()));
    ASSERT_EQ(provider->watchHistory().size(), 1);
    EXPECT_EQ(provider->watchHistory().first().watchDuration(), 120);
    EXPECT_EQ(provider->watchHistory().first().channelLogo(), movie.logo());  // taken from the item
    EXPECT_EQ(provider->getContinueWatchingChannels().first().id(), movie.id());
}

// A cache made eight days ago (by the test clock) is shown at once on the splash's cache start
// and refreshed behind it; the refresh replaces it only when whole, and a refresh that fails (the
// panel gone) keeps it and says so.
TEST_F(LoadingTest, ACacheOlderThanItsLifetimeIsShownAndRefreshedInTheBackground)
{
    auto panel = std::make_unique<ControlledPanel>();
    accounts->account = accountWith("u1", panel->playlistUrl());
    LogCapture log;
    downloadEverything(log);
    const qint64 all = provider->channelCount();
    LocalCacheService cache(*storage);
    const QDateTime made = (*outcomeOf(cache.getCacheMetadata("u1")).value)->timestamp();
    panel->liveName = QStringLiteral("New Channel");
    const auto shownName = [&] { return provider->paginatedLiveTV().first().name(); };

    // A week later: still fresh, nothing is asked.
    clock.advance(std::chrono::hours(24 * 7));
    restart();
    ASSERT_TRUE(*outcomeOf(provider->loadFromCacheOnly(panel->playlistUrl(), "u1")).value);
    EXPECT_TRUE(*outcomeOf(provider->refreshPlaylist()).value);
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), 1);

    // Eight days after it was made: shown, then downloaded again and replaced once whole.
    clock.advance(std::chrono::hours(24 + 1));
    restart();
    QSignalSpy notices(provider.get(), &ChannelProvider::notice);
    ASSERT_TRUE(*outcomeOf(provider->loadFromCacheOnly(panel->playlistUrl(), "u1")).value);
    EXPECT_EQ(shownName(), QStringLiteral("Old Channel"));
    EXPECT_TRUE(*outcomeOf(provider->refreshPlaylist()).value);
    EXPECT_EQ(shownName(), QStringLiteral("Old Channel"));
    ASSERT_TRUE(
        waitUntil([&] { return log.contains(QStringLiteral("Catalogue refreshed in the background")); }));
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), 2);
    EXPECT_EQ(shownName(), QStringLiteral("New Channel"));
    EXPECT_EQ(provider->channelCount(), all);
    const QDateTime refreshed = (*outcomeOf(cache.getCacheMetadata("u1")).value)->timestamp();
    EXPECT_GT(refreshed, made.addDays(8));
    EXPECT_TRUE(notices.isEmpty());

    // Eight more days, and the panel is gone: the cache stays on screen, and the user is told.
    clock.advance(std::chrono::hours(24 * 8 + 1));
    panel.reset();
    restart();
    QSignalSpy failed(provider.get(), &ChannelProvider::notice);
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    EXPECT_EQ(shownName(), QStringLiteral("New Channel"));
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }));
    EXPECT_EQ(failed[0][0].toString(),
              QStringLiteral("Your catalogue could not be refreshed. The saved one is still shown."));
    EXPECT_EQ(provider->channelCount(), all);
    EXPECT_FALSE(provider->error());
    EXPECT_EQ((*outcomeOf(cache.getCacheMetadata("u1")).value)->timestamp(), refreshed);
}

// What the user sees after each start of the app whose downloads break off at the series list:
// the next start resumes the first one's live channels and films once, the start after it
// fetches every kind, so a channel the provider renamed arrives; so does a start after a partial
// older than the cache lifetime.
TEST_F(LoadingTest, AResumedDownloadIsResumedOnceAndOnlyWhileYoung)
{
    ControlledPanel panel;
    accounts->account = accountWith("u1", panel.playlistUrl());
    LogCapture log;
    const auto start = [&](int seriesFailures) {
        panel.seriesFailures = seriesFailures;
        const int ended = countLines(log, QStringLiteral("Catalogue download ended early")) +
                          countLines(log, QStringLiteral("Catalogue download complete and cached"));
        restart();
        EXPECT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
        EXPECT_FALSE(provider->error()) << provider->errorText().toStdString();
        EXPECT_TRUE(waitUntil([&] {
            return countLines(log, QStringLiteral("Catalogue download ended early")) +
                       countLines(log, QStringLiteral("Catalogue download complete and cached")) >
                   ended;
        }));
        return provider->paginatedLiveTV().isEmpty() ? QString() : provider->paginatedLiveTV().first().name();
    };

    EXPECT_EQ(start(1), QStringLiteral("Old Channel"));  // the series list fails
    panel.liveName = QStringLiteral("New Channel");
    EXPECT_EQ(start(1), QStringLiteral("Old Channel"));  // resumed, and the series list fails again
    EXPECT_EQ(countLines(log, QStringLiteral("Resuming the unfinished download")), 1);
    EXPECT_EQ(start(0), QStringLiteral("New Channel"));  // every kind afresh, and whole
    EXPECT_EQ(provider->seriesCount(), 1);

    // Stored under the user's id: the next start from the splash shows it from the cache.
    restart();
    ASSERT_TRUE(*outcomeOf(provider->loadFromCacheOnly(panel.playlistUrl(), "u1")).value);
    EXPECT_EQ(provider->paginatedLiveTV().first().name(), QStringLiteral("New Channel"));

    // A partial eight days old is not resumed either.
    ASSERT_TRUE(outcomeOf(LocalCacheService(*storage).clearCache("u1")).ok());
    panel.liveName = QStringLiteral("Old Channel");
    EXPECT_EQ(start(1), QStringLiteral("Old Channel"));
    panel.liveName = QStringLiteral("New Channel");
    clock.advance(std::chrono::hours(24 * 8 + 1));
    EXPECT_EQ(start(0), QStringLiteral("New Channel"));
    EXPECT_EQ(countLines(log, QStringLiteral("Resuming the unfinished download")), 1);
}

// User "u1" with an Xtream Codes account alone (no playlist address) on the panel, its
// credentials last changed on the server at `changed`.
UserAccount xtreamAccount(const ControlledPanel& panel, const QDateTime& changed)
{
    UserAccount::Fields fields;
    fields.id = QStringLiteral("u1");
    fields.authId = fields.id;
    fields.email = QStringLiteral("viewer@example.test");
    fields.status = QStringLiteral("active");
    fields.credentials = UserCredentials(UserCredentials::Fields{
        .xtreamCodes = XtreamCodes(panel.base(), QStringLiteral("u"), QStringLiteral("p"))});
    fields.credentialsUpdatedAt = changed;
    return UserAccount(std::move(fields));
}

// The splash's road for an account of Xtream Codes alone whose credentials move to another
// panel on the server: the next start misses the first panel's cache and shows the new panel's
// catalogue; the start after it shows that from the cache, and the credential check, which
// reports the change once, downloads nothing more.
TEST_F(LoadingTest, AnXtreamAccountsChangedCredentialsBringTheNewPanelsCatalogue)
{
    ControlledPanel first;
    ControlledPanel second;
    second.liveName = QStringLiteral("New Channel");
    const QDateTime signedUp = QDateTime::currentDateTimeUtc().addDays(-30);
    accounts->account = xtreamAccount(first, signedUp);
    LogCapture log;
    const auto downloads = [&] {
        return countLines(log, QStringLiteral("Starting progressive playlist download"));
    };
    const auto splashStart = [&] {
        restart();
        const UserCredentials credentials = *accounts->account->credentials();
        const bool hit = *outcomeOf(provider->loadFromCacheOnly(credentials, "u1")).value;
        if (hit) {
            EXPECT_TRUE(*outcomeOf(provider->refreshPlaylist()).value);
        } else {
            const int complete = countLines(log, QStringLiteral("Catalogue download complete and cached"));
            EXPECT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
            EXPECT_TRUE(waitUntil([&] {
                return countLines(log, QStringLiteral("Catalogue download complete and cached")) > complete;
            }));
        }
        EXPECT_FALSE(provider->error()) << provider->errorText().toStdString();
        return provider->paginatedLiveTV().isEmpty() ? QString() : provider->paginatedLiveTV().first().name();
    };

    EXPECT_EQ(splashStart(), QStringLiteral("Old Channel"));  // downloaded
    EXPECT_EQ(splashStart(), QStringLiteral("Old Channel"));  // from the cache; the first check
    EXPECT_EQ(downloads(), 1);

    accounts->account = xtreamAccount(second, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(splashStart(), QStringLiteral("New Channel"));
    EXPECT_TRUE(log.contains(QStringLiteral("The cached catalogue belongs to another playlist")));
    EXPECT_EQ(downloads(), 2);
    EXPECT_EQ(splashStart(), QStringLiteral("New Channel"));
    EXPECT_TRUE(log.contains(QStringLiteral("Credentials updated on server")));
    EXPECT_EQ(downloads(), 2);
}

// A catalogue shown from the memory cache with no record of its playlist: the credential
// check's report of a change, not the playlist's identity, is what reloads it.
TEST_F(LoadingTest, ACredentialChangeReloadsACatalogueOfUnknownPlaylist)
{
    ControlledPanel panel;
    accounts->account = xtreamAccount(panel, QDateTime::currentDateTimeUtc().addDays(-30));
    LogCapture log;
    downloadEverything(log);
    EXPECT_TRUE(*outcomeOf(provider->refreshPlaylist()).value);  // the first check: nothing reloads
    // The next model of the process finds the list in memory only.
    ASSERT_TRUE(outcomeOf(LocalCacheService(*storage).clearCache("u1")).ok());
    provider.reset();
    makeProvider();
    ASSERT_TRUE(*outcomeOf(provider->loadFromCacheOnly(std::nullopt, "u1")).value);
    EXPECT_TRUE(*outcomeOf(provider->refreshPlaylist()).value);
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), 1);

    panel.liveName = QStringLiteral("New Channel");
    accounts->account = xtreamAccount(panel, QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(*outcomeOf(provider->refreshPlaylist()).value);
    ASSERT_TRUE(waitUntil([&] {
        return !provider->paginatedLiveTV().isEmpty() &&
               provider->paginatedLiveTV().first().name() == "New Channel";
    }));
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), 2);
}

// An unfinished download of the account's earlier panel is not resumed for its new one.
TEST_F(LoadingTest, AnUnfinishedDownloadOfEarlierCredentialsIsNotResumed)
{
    ControlledPanel first;
    ControlledPanel second;
    second.liveName = QStringLiteral("New Channel");
    accounts->account = xtreamAccount(first, QDateTime::currentDateTimeUtc());
    LogCapture log;
    first.seriesFailures = 1;  // the series list fails: the download stays unfinished
    makeProvider();
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("Catalogue download ended early")); }));

    accounts->account = xtreamAccount(second, QDateTime::currentDateTimeUtc());
    restart();
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    ASSERT_TRUE(
        waitUntil([&] { return log.contains(QStringLiteral("Catalogue download complete and cached")); }));
    EXPECT_EQ(provider->paginatedLiveTV().first().name(), QStringLiteral("New Channel"));
    EXPECT_EQ(countLines(log, QStringLiteral("Resuming the unfinished download")), 0);
}

}  // namespace

// A provider whose live list needs repairs, whose film list breaks off and whose series list is
// an error page: the live channels are shown, the user is told the rest is missing, and the
// next start downloads again instead of taking the partial catalogue for whole.
TEST_F(LoadingTest, APartialDownloadIsToldAndTriedAgainAtTheNextStart)
{
    const QString url = base() + QStringLiteral("/get.php?username=broken&password=broken1&type=m3u_plus");
    accounts->account = accountWith("u1", url);
    LogCapture log;
    makeProvider();
    QSignalSpy notices(provider.get(), &ChannelProvider::notice);
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("Catalogue download ended early")); }));
    EXPECT_FALSE(provider->error()) << provider->errorText().toStdString();
    EXPECT_EQ(provider->paginatedLiveTV().size(), std::min<qint64>(200, demo.liveCount()));
    EXPECT_TRUE(provider->paginatedMovies().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 1; }));
    EXPECT_EQ(notices[0][0].toString(), QStringLiteral("Part of your catalogue could not be loaded. It will "
                                                       "be tried again the next time the app starts."));

    LocalCacheService cache(*storage);
    EXPECT_FALSE(*outcomeOf(cache.getCacheMetadata("u1")).value);
    EXPECT_TRUE(outcomeOf(cache.getChannels("u1")).value->isEmpty());

    restart();
    QSignalSpy again(provider.get(), &ChannelProvider::notice);
    EXPECT_FALSE(*outcomeOf(provider->loadFromCacheOnly(url, "u1")).value);
    ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), 2);
    EXPECT_EQ(provider->paginatedLiveTV().size(), std::min<qint64>(200, demo.liveCount()));
    ASSERT_TRUE(waitUntil([&] { return again.size() == 1; }));
}

// A device whose storage cannot grow, as on a full disk: the process may rewrite the store's
// files in place but not make any of them larger (its file size limit). A refused write fails
// the statement instead of ending the process.
class StoreCannotGrow {
public:
    explicit StoreCannotGrow(const QString& folder)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        qint64 largest = 0;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            largest = std::max(largest, file.size());
        rlimit full = m_previous;
        full.rlim_cur = rlim_t(largest);
        m_set = setrlimit(RLIMIT_FSIZE, &full) == 0;
    }
    ~StoreCannotGrow()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

const QString kNotSaved =
    QStringLiteral("Your catalogue could not be saved on this device. Check that it has "
                   "free storage space; until then it is downloaded at every start.");

// The whole catalogue arrives and is shown, and the user is told it could not be kept, not that
// part of it failed to load. Nothing is stored, so the next start downloads again.
TEST_F(LoadingTest, ACatalogueTheDeviceCannotStoreIsShownAndToldAsNotSaved)
{
    LogCapture log;
    makeProvider();
    QSignalSpy notices(provider.get(), &ChannelProvider::notice);
    {
        StoreCannotGrow full(dir.path());
        ASSERT_TRUE(full.isSet());
        ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
        ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    }
    EXPECT_FALSE(provider->error()) << provider->errorText().toStdString();
    const qint64 all = demo.liveCount() + demo.movieCount() + demo.seriesCount();
    EXPECT_TRUE(waitUntil([&] { return provider->channelCount() == all; }));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), kNotSaved);
    EXPECT_TRUE(outcomeOf(LocalCacheService(*storage).getChannels("u1")).value->isEmpty());
}

// A cache older than its lifetime, refreshed on a device that cannot store the new catalogue:
// the stored one stays on screen and in the store, and the user is told why, not that the
// provider failed.
TEST_F(LoadingTest, ARefreshTheDeviceCannotStoreKeepsTheSavedCatalogueAndSaysWhy)
{
    ControlledPanel panel;
    accounts->account = accountWith("u1", panel.playlistUrl());
    LogCapture log;
    downloadEverything(log);
    LocalCacheService cache(*storage);
    const QDateTime made = (*outcomeOf(cache.getCacheMetadata("u1")).value)->timestamp();
    panel.liveName = QStringLiteral("New Channel");
    clock.advance(std::chrono::hours(24 * 8 + 1));
    restart();
    QSignalSpy notices(provider.get(), &ChannelProvider::notice);
    {
        StoreCannotGrow full(dir.path());
        ASSERT_TRUE(full.isSet());
        ASSERT_TRUE(outcomeOf(provider->smartLoadUserContent()).ok());
        ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    }
    EXPECT_EQ(countLines(log, QStringLiteral("Starting progressive playlist download")), 2);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), kNotSaved);
    EXPECT_EQ(provider->paginatedLiveTV().first().name(), QStringLiteral("Old Channel"));
    EXPECT_FALSE(provider->error());
    EXPECT_EQ((*outcomeOf(cache.getCacheMetadata("u1")).value)->timestamp(), made);
}
