// Background series caching for an account of 2,000 series: every series is fetched from the
// IPTV provider stand-in (on a thread of its own, over loopback), written to an in-memory series
// cache and shown, with the pauses between requests at zero so the UI thread's work is as dense
// as it gets. The longest stall of the UI thread while caching must stay under one frame (16 ms);
// the counters give the longest gap, the most CPU the UI thread used in one gap and how many gaps
// held more than a frame of it, and apart (start*) the longest gap of the series load before the
// run has its work.
#include "core/cache/memory_cache.h"
#include "data/datasources/local/local_storage.h"
#include "platform/storage/file_secret_store.h"
#include "presentation/state/channel_provider.h"

#include "iptv/catalogue.h"
#include "iptv/iptv_routes.h"
#include "ui_stall_meter.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <QCoroTask>

#include <benchmark/benchmark.h>

using namespace zuvelo;

namespace {

constexpr int kSeries = 2000;

// The smallest catalogue of the stand-in with at least kSeries series.
qint64 catalogueItems()
{
    qint64 items = 10'000;
    while (devstack::Catalogue(items, 42).seriesCount() < kSeries)
        items *= 2;
    return items;
}

class ProviderThread : public QThread {
public:
    explicit ProviderThread(qint64 items) : m_items(items)
    {
        start();
        m_ready.acquire();
    }
    ~ProviderThread() override
    {
        quit();
        wait();
    }
    QString playlistUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/get.php?username=bench&password=bench1&type=m3u_plus")
            .arg(m_port);
    }

protected:
    void run() override
    {
        QHttpServer server;
        m_port = server.listen(QHostAddress::LocalHost, 0);
        QTemporaryDir media;
        devstack::IptvProviderOptions options;
        options.mediaDir = media.path();
        options.publicBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
        options.imageBaseUrl = QStringLiteral("http://127.0.0.1:54321/tmdb");
        options.accounts = {
            {QStringLiteral("bench"), QStringLiteral("bench1"), devstack::IptvScenario::Small}};
        options.smallItems = m_items;
        devstack::registerIptvProvider(server, options);
        m_ready.release();
        exec();
    }

private:
    qint64 m_items;
    QSemaphore m_ready;
    quint16 m_port = 0;
};

// A series cache that holds nothing at the start and keeps what is written.
class MemorySeriesCache : public HostedSeries {
public:
    QCoro::Task<QJsonArray> fetchSeriesHierarchical(QString) override { co_return QJsonArray(); }
    QCoro::Task<void> saveSeries(QString, QJsonObject) override
    {
        ++saved;
        co_return;
    }
    int saved = 0;
};

void BM_SeriesCachingLongestStall(benchmark::State& state)
{
    const qint64 items = catalogueItems();
    const devstack::Catalogue catalogue(items, 42);
    ProviderThread provider(items);
    const QString userId = QStringLiteral("bench-user");

    QList<Channel> entries;
    for (int i = 0; i < kSeries; ++i) {
        const devstack::SeriesItem series = catalogue.series(i);
        ChannelFields fields;
        fields.id = QStringLiteral("xtream_series_%1").arg(series.seriesId);
        fields.name = QString::fromUtf8(series.name);
        fields.url = QStringLiteral("http://127.0.0.1/series/%1").arg(series.seriesId);
        fields.contentType = ContentType::series;
        entries.append(Channel(fields));
    }
    UserAccount::Fields account;
    account.id = userId;
    account.authId = userId;
    account.status = QStringLiteral("active");
    account.credentials = UserCredentials(UserCredentials::Fields{.m3uUrl = provider.playlistUrl()});
    const UserAccount signedIn(account);

    QTemporaryDir dir;
    FileSecretStore secrets(dir.filePath(QStringLiteral("secrets")));
    LocalStorage storage(secrets);
    QCoro::waitFor(storage.init(dir.filePath(QStringLiteral("data"))));

    bench::StallMeter::Window stalls;
    int cached = 0;
    double seconds = 0;
    bench::StallMeter::Window startStalls;
    for (auto _ : state) {
        MemoryCache<QString, std::any> memory;
        memory.put(QStringLiteral("channels_") + userId, std::any(entries));
        auto cache = std::make_shared<MemorySeriesCache>();
        ChannelProviderServices services;
        services.memoryCache = &memory;
        services.accounts = std::make_shared<CallbackAccountSource>(
            [userId] { return std::optional<QString>(userId); },
            [signedIn]() -> QCoro::Task<std::optional<UserAccount>> { co_return signedIn; });
        services.hostedSeries = cache;
        services.seriesCachingPause = std::chrono::milliseconds(0);
        services.seriesCachingBatchPause = std::chrono::milliseconds(0);
        ChannelProvider channels(storage, services);
        if (!QCoro::waitFor(channels.loadFromCacheOnly(std::nullopt, userId))) {
            state.SkipWithError("the series list was not shown");
            return;
        }
        bench::StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        // Two windows: the series list's load up to the moment the run knows its work, then the
        // caching itself.
        bool started = false;
        meter.onTick = [&] {
            if (!started && channels.backgroundCacheTotal() == kSeries) {
                started = true;
                startStalls = meter.take();
            }
        };
        QCoro::waitFor(channels.loadSeriesForUser());
        while (channels.isBackgroundCachingSeries() && clock.elapsed() < 600'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        seconds = double(clock.nsecsElapsed()) / 1e9;
        stalls = meter.take();
        cached = channels.backgroundCachedCount();
        if (cache->saved != kSeries) {
            state.SkipWithError("not every series was cached");
            return;
        }
    }
    state.counters["series"] = double(cached);
    state.counters["seconds"] = seconds;
    state.counters["stallMs"] = stalls.longestMs;
    state.counters["startStallMs"] = startStalls.longestMs;
    state.counters["startStallCpuMs"] = startStalls.busiestCpuMs;
    state.counters["stallCpuMs"] = stalls.busiestCpuMs;
    state.counters["stepsOverFrame"] = double(stalls.stepsOverFrame);
}
BENCHMARK(BM_SeriesCachingLongestStall)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
