// Loading a generated 1M-entry playlist from the IPTV provider stand-in over loopback:
// - how much of the playlist has arrived when the first batch reaches the caller, with the body
//   throttled as in the stand-in's slow scenario (must be under 1 %);
// - the peak memory while the whole playlist is loaded and every record kept, as the catalogue
//   does (must stay under 3 times the playlist's size).
// - the whole road the app runs, from sign-in to the full catalogue shown, then cached and
//   uploaded to a hosted catalogue stand-in: its time against the fixed pauses plus three times a
//   bare parse, the longest stall of the UI thread, the peak memory against the playlist's size
//   (also split: until all is shown, then the cache save and upload), and the memory held after
//   it against a restart from the cache it wrote (in a fresh process).
// - the peak memory on a hostile playlist, one line of 200 MB and an endless stream cut at 1 GB:
//   the parse stops at its limit with the error, and the peak stays under 3 times the input.
// Each runs once; the figures are counters.
#include "core/cache/memory_cache.h"
#include "data/datasources/local/local_storage.h"
#include "data/services/hosted/premium_content_service.h"
#include "data/services/m3u/chunked_m3u_parser_service.h"
#include "domain/grouping/series_grouping_util.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/storage/file_secret_store.h"
#include "platform/storage/secret_store.h"
#include "presentation/state/channel_provider.h"

#include "iptv/iptv_routes.h"
#include "m3u_playlists.h"
#include "ui_stall_meter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>

using namespace zuvelo;

namespace {

constexpr qint64 kItems = 1'000'000;

// The stand-in on a loopback port with one account of the given scenario and size.
struct LoopbackProvider {
    QHttpServer server;
    quint16 port = server.listen(QHostAddress::LocalHost, 0);
    QTemporaryDir media;

    LoopbackProvider(devstack::IptvScenario scenario, qint64 items)
    {
        const devstack::CatalogueAddresses addresses = bench::m3uBenchAddresses(base());
        devstack::IptvProviderOptions options;
        options.mediaDir = media.path();
        options.publicBaseUrl = QString::fromUtf8(addresses.providerBase);
        options.imageBaseUrl = QString::fromUtf8(addresses.imageBase);
        options.accounts = {
            {QString::fromUtf8(addresses.user), QString::fromUtf8(addresses.password), scenario}};
        options.smallItems = items;  // the slow and playlist-only scenarios serve the small catalogue
        devstack::registerIptvProvider(server, options);  // trickle: the stand-in's defaults
    }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(port); }
    QString playlistUrl() const
    {
        return QString::fromUtf8(base()) +
               QStringLiteral("/get.php?username=bench&password=bench1&type=m3u_plus");
    }
};

// Size of the playlist the stand-in serves, counted as it is generated.
qint64 playlistSize(qint64 items, const QByteArray& providerBase)
{
    auto catalogue = std::make_shared<const devstack::Catalogue>(items, 42);
    auto source = devstack::makeM3uSource(catalogue, bench::m3uBenchAddresses(providerBase));
    qint64 size = 0;
    QByteArray piece;
    bool more = true;
    while (more) {
        piece.clear();
        more = source->fill(piece, 1 << 20);
        size += piece.size();
    }
    return size;
}

void BM_M3uFirstBatchOverSlowLoopback(benchmark::State& state)
{
    LoopbackProvider provider(devstack::IptvScenario::Slow, kItems);
    const qint64 total = playlistSize(kItems, provider.base());
    qint64 atFirstBatch = 0;
    qsizetype firstBatchEntries = 0;
    for (auto _ : state) {
        ChunkedM3UParserService service;
        auto parse = service.parseM3UInChunks(provider.playlistUrl());
        const auto first = QCoro::waitFor(parse->next());
        if (!first || !first->isFirstBatch) {
            state.SkipWithError("no first batch");
            return;
        }
        atFirstBatch = parse->bytesReceived();
        firstBatchEntries = first->channels.size();
    }  // the parse ends here: the transfer is aborted
    state.counters["playlistBytes"] = double(total);
    state.counters["bytesAtFirstBatch"] = double(atFirstBatch);
    state.counters["percentArrived"] = 100.0 * double(atFirstBatch) / double(total);
    state.counters["firstBatchEntries"] = double(firstBatchEntries);
}
BENCHMARK(BM_M3uFirstBatchOverSlowLoopback)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A chunked parse whose every record is kept, as the catalogue does, with the growth of the peak
// memory it caused, the bytes it read and the error it ended with, if any.
struct KeptParse {
    qsizetype entries = 0;
    qint64 received = 0;
    QString error;
    qint64 grownKb = 0;
};

KeptParse parseKeepingAll(const QString& url)
{
    KeptParse kept;
    bench::resetPeakMemory();
    const qint64 baselineKb = bench::statusKilobytes("VmRSS:");
    ChunkedM3UParserOptions options;
    options.instantBatchPause = std::chrono::milliseconds(0);
    ChunkedM3UParserService service(options);
    auto parse = service.parseM3UInChunks(url);
    QList<Channel> catalogue;  // what the caller keeps
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            while (auto step = co_await parse->next())
                catalogue.append(std::move(step->channels));
        } catch (const ChunkedParseError& e) {
            kept.error = QString::fromUtf8(e.what());
        }
    }());
    kept.entries = catalogue.size();
    kept.received = parse->bytesReceived();
    kept.grownKb = bench::statusKilobytes("VmHWM:") - baselineKb;
    return kept;
}

void BM_M3uLoadPeakMemory(benchmark::State& state)
{
    LoopbackProvider provider(devstack::IptvScenario::M3uOnly, kItems);
    const qint64 total = playlistSize(kItems, provider.base());
    KeptParse kept;
    for (auto _ : state)
        kept = parseKeepingAll(provider.playlistUrl());
    if (!kept.error.isEmpty())
        state.SkipWithError(qPrintable(QStringLiteral("the parse ended with \"%1\"").arg(kept.error)));
    const qint64 grownKb = kept.grownKb;
    const qsizetype entries = kept.entries;
    state.counters["playlistBytes"] = double(total);
    state.counters["entries"] = double(entries);
    state.counters["peakGrowthBytes"] = double(grownKb) * 1024;
    state.counters["peakOverPlaylist"] = double(grownKb) * 1024 / double(total);
}
BENCHMARK(BM_M3uLoadPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sends a head without a length, then `line` repeated up to `total` bytes, as fast as the client
// reads, and closes.
class HostileProvider {
public:
    HostileProvider(QByteArray line, qint64 total) : m_total(total)
    {
        while (m_piece.size() < (256 << 10))
            m_piece += line;
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto sent = std::make_shared<qint64>(0);
                const auto more = [this, socket, sent] {
                    if (socket->bytesToWrite() >= qint64(m_piece.size()))
                        return;
                    if (*sent >= m_total) {
                        socket->disconnectFromHost();
                        return;
                    }
                    const qint64 size = std::min<qint64>(m_piece.size(), m_total - *sent);
                    socket->write(m_piece.constData(), size);
                    *sent += size;
                };
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                more();
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QByteArray m_piece;
    qint64 m_total;
};

// Arg 0: one line of 200 MB; arg 1: a stream of ordinary entries cut at 1 GB.
void BM_M3uHostilePeakMemory(benchmark::State& state)
{
    const bool oneLine = state.range(0) == 0;
    const qint64 total = oneLine ? qint64(200) << 20 : qint64(1) << 30;
    HostileProvider provider(
        oneLine ? QByteArray("#EXTINF:-1,") + QByteArray(4096, 'x')
                : QByteArray("#EXTINF:-1 group-title=\"News\",Channel\nhttp://a.test/1.ts\n"),
        total);
    KeptParse kept;
    for (auto _ : state)
        kept = parseKeepingAll(provider.url());
    const qint64 grownKb = kept.grownKb;
    const qint64 received = kept.received;
    const QString error = kept.error;
    const PlaylistLimits limits;
    const QString expected =
        oneLine ? PlaylistLimitError(PlaylistLimitError::Kind::line, limits.maxLineBytes).what()
                : PlaylistLimitError(PlaylistLimitError::Kind::size, limits.maxBytes).what();
    if (error != expected)
        state.SkipWithError(qPrintable(QStringLiteral("the parse ended with \"%1\"").arg(error)));
    state.counters["inputBytes"] = double(total);
    state.counters["bytesRead"] = double(received);
    state.counters["peakGrowthBytes"] = double(grownKb) * 1024;
    state.counters["peakOverInput"] = double(grownKb) * 1024 / double(total);
}
BENCHMARK(BM_M3uHostilePeakMemory)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// ---------------------------------------------------------------------------------------------
// The whole road

namespace {

const QString kRoadUser = QStringLiteral("bench-user");
const char* const kCacheDirVariable = "ZUVELO_BENCH_ROAD_CACHE";

// Answers the hosted table calls of the upload (the delete, then the inserts) and counts the rows.
struct HostedSink {
    QHttpServer server;
    quint16 port = server.listen(QHostAddress::LocalHost, 0);
    std::atomic<qint64>* rows;

    explicit HostedSink(std::atomic<qint64>* rowCounter) : rows(rowCounter)
    {
        server.route("/rest/v1/<arg>", [this](const QString&, const QHttpServerRequest& request) {
            if (request.method() == QHttpServerRequest::Method::Post) {
                *rows += request.body().count("\"channel_id\"");
                return QHttpServerResponse(QHttpServerResponder::StatusCode::Created);
            }
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent);
        });
    }
};

// The provider stand-in and the hosted sink on a thread of their own, so that serving them is
// not counted as work of the UI thread.
class ServerThread : public QThread {
public:
    ServerThread()
    {
        start();
        m_ready.acquire();
    }
    ~ServerThread() override
    {
        quit();
        wait();
    }
    QByteArray providerBase() const { return "http://127.0.0.1:" + QByteArray::number(m_providerPort); }
    QString playlistUrl() const
    {
        return QString::fromUtf8(providerBase()) +
               QStringLiteral("/get.php?username=bench&password=bench1&type=m3u_plus");
    }
    QUrl hostedUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_sinkPort)); }
    qint64 uploadedRows() const { return m_rows; }

protected:
    void run() override
    {
        LoopbackProvider provider(devstack::IptvScenario::M3uOnly, kItems);
        HostedSink sink(&m_rows);
        m_providerPort = provider.port;
        m_sinkPort = sink.port;
        m_ready.release();
        exec();
    }

private:
    QSemaphore m_ready;
    quint16 m_providerPort = 0;
    quint16 m_sinkPort = 0;
    std::atomic<qint64> m_rows{0};
};

// The whole playlist parsed as fast as the parser goes, with nothing else done: the live channels
// and films the chunked road keeps (and uploads), the series its episodes group into (each shown
// as one entry), and the seconds the parse took.
struct BareParse {
    qsizetype kept = 0;
    qsizetype series = 0;
    double seconds = 0;
};

BareParse bareParse(const QString& url)
{
    ChunkedM3UParserOptions options;
    options.instantBatchPause = std::chrono::milliseconds(0);
    ChunkedM3UParserService service(options);
    QElapsedTimer clock;
    clock.start();
    auto parse = service.parseM3UInChunks(url);
    qsizetype kept = 0;
    QList<QList<Channel>> steps;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        while (auto step = co_await parse->next())
            steps.append(std::move(step->channels));
    }());
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    QList<Channel> episodes;
    for (const QList<Channel>& channels : steps) {
        for (const Channel& item : channels) {
            if (ChunkedLoadingManager::kindOf(item) == ContentType::series)
                episodes.append(item);
            else
                ++kept;
        }
    }
    return {kept, SeriesGroupingUtil::groupChannelsIntoSeries(episodes).size(), seconds};
}

// The memory a fresh process grows by when it starts from the cache in `directory`.
qint64 restartGrowthBytes(const QString& directory, const QString& playlistUrl)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kCacheDirVariable), directory);
    environment.insert(QStringLiteral("ZUVELO_BENCH_ROAD_URL"), playlistUrl);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--benchmark_filter=BM_M3uRestartFromCache"),
                 QStringLiteral("--benchmark_format=json")});
    if (!child.waitForFinished(300'000))
        return -1;
    const QJsonObject report = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    const QJsonArray runs = report.value(QStringLiteral("benchmarks")).toArray();
    return runs.isEmpty() ? -1
                          : qint64(runs.first().toObject().value(QStringLiteral("growthBytes")).toDouble());
}

void BM_M3uWholeRoad(benchmark::State& state)
{
    ServerThread servers;
    const qint64 total = playlistSize(kItems, servers.providerBase());
    const BareParse parsed = bareParse(servers.playlistUrl());
    const qsizetype kept = parsed.kept;
    const qsizetype shown = parsed.kept + parsed.series;
    const double parseSeconds = parsed.seconds;
    // The bare parse lets its lines go on a pool thread: done before the baseline is taken.
    QThreadPool::globalInstance()->waitForDone();

    QTemporaryDir dir;
    FileSecretStore secrets(dir.filePath(QStringLiteral("secrets")));
    LocalStorage storage(secrets);
    QCoro::waitFor(storage.init(dir.filePath(QStringLiteral("data"))));
    MemorySecretStore hostedSecrets;
    HostedClientOptions hostedOptions;
    hostedOptions.url = servers.hostedUrl();
    hostedOptions.anonKey = QStringLiteral("bench-key");
    hostedOptions.timeout = std::chrono::minutes(5);
    HostedBackendClient hostedClient(hostedOptions, hostedSecrets);

    UserAccount::Fields account;
    account.id = kRoadUser;
    account.authId = kRoadUser;
    account.status = QStringLiteral("active");
    account.credentials = UserCredentials(UserCredentials::Fields{.m3uUrl = servers.playlistUrl()});
    const UserAccount signedIn(account);

    double allShownSeconds = 0;
    double loadEndSeconds = 0;
    double uploadEndSeconds = 0;
    bench::StallMeter::Window stallLoad;
    bench::StallMeter::Window stallAfter;
    qint64 peakKb = 0;
    qint64 peakLoadKb = 0;
    qint64 peakSaveUploadKb = 0;
    qint64 heldKb = 0;
    bool uploaded = false;
    for (auto _ : state) {
        MemoryCache<QString, std::any> memory;
        ChannelProviderServices services;
        services.memoryCache = &memory;
        services.accounts = std::make_shared<CallbackAccountSource>(
            [] { return std::optional<QString>(kRoadUser); },
            [signedIn]() -> QCoro::Task<std::optional<UserAccount>> { co_return signedIn; });
        ChunkedLoadingOptions chunked;
        chunked.hosted = std::make_shared<PremiumContentService>(hostedClient);
        bench::resetPeakMemory();
        const qint64 baselineKb = bench::statusKilobytes("VmRSS:");
        auto provider = std::make_unique<ChannelProvider>(storage, services, chunked);
        std::optional<bool> stored;
        QObject::connect(&provider->chunkedLoadingManager(), &ChunkedLoadingManager::uploadFinished,
                         [&stored](const QString&, bool ok) { stored = ok; });

        bench::StallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        stalls.onTick = [&] {
            if (allShownSeconds == 0 && provider->channelCount() == shown && !provider->isLoading()) {
                allShownSeconds = double(clock.nsecsElapsed()) / 1e9;
                stallLoad = stalls.take();
                // The peak of the load, then that of the cache save and the upload on their own.
                peakLoadKb = bench::statusKilobytes("VmHWM:") - baselineKb;
                bench::resetPeakMemory();
            }
        };
        bool loadEnded = false;
        auto road = [&]() -> QCoro::Task<void> {
            co_await provider->loadChannelsFromUserCredentials();
            loadEnded = true;
            loadEndSeconds = double(clock.nsecsElapsed()) / 1e9;
        };
        QCoro::Task<void> running = road();
        if (!bench::spinUntil([&] { return loadEnded && stored.has_value(); }, std::chrono::minutes(10))) {
            state.SkipWithError("the road did not end");
            return;
        }
        uploadEndSeconds = double(clock.nsecsElapsed()) / 1e9;
        stallAfter = stalls.take();
        stalls.onTick = {};
        uploaded = *stored && servers.uploadedRows() == kept;
        if (provider->channelCount() != shown) {
            state.SkipWithError("the catalogue is not whole");
            return;
        }
        bench::spinUntil([] { return false; }, std::chrono::seconds(1));  // what settles after the road
        peakSaveUploadKb = bench::statusKilobytes("VmHWM:") - baselineKb;
        peakKb = std::max(peakLoadKb, peakSaveUploadKb);
        heldKb = bench::statusKilobytes("VmRSS:") - baselineKb;
    }
    const qint64 restartBytes = restartGrowthBytes(dir.path(), servers.playlistUrl());
    const double pauses = 2.0;  // the pause after the instant batch
    state.counters["playlistBytes"] = double(total);
    state.counters["keptEntries"] = double(kept);
    state.counters["shownSeries"] = double(parsed.series);
    state.counters["bareParseS"] = parseSeconds;
    state.counters["allShownS"] = allShownSeconds;
    state.counters["allShownBudgetS"] = pauses + 3 * parseSeconds;
    state.counters["loadEndS"] = loadEndSeconds;
    state.counters["uploadEndS"] = uploadEndSeconds;
    state.counters["uploadComplete"] = uploaded ? 1 : 0;
    state.counters["stallLoadMs"] = stallLoad.longestMs;
    state.counters["stallLoadCpuMs"] = stallLoad.busiestCpuMs;
    state.counters["stallLoadStepsOverFrame"] = double(stallLoad.stepsOverFrame);
    state.counters["stallSaveUploadMs"] = stallAfter.longestMs;
    state.counters["stallSaveUploadCpuMs"] = stallAfter.busiestCpuMs;
    state.counters["stallSaveUploadStepsOverFrame"] = double(stallAfter.stepsOverFrame);
    state.counters["peakOverPlaylist"] = double(peakKb) * 1024 / double(total);
    state.counters["peakLoadOverPlaylist"] = double(peakLoadKb) * 1024 / double(total);
    state.counters["peakSaveUploadOverPlaylist"] = double(peakSaveUploadKb) * 1024 / double(total);
    state.counters["heldBytes"] = double(heldKb) * 1024;
    state.counters["restartBytes"] = double(restartBytes);
    state.counters["heldOverRestart"] = restartBytes > 0 ? double(heldKb) * 1024 / double(restartBytes) : 0;
}
BENCHMARK(BM_M3uWholeRoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Run by BM_M3uWholeRoad in a fresh process: the start from the cache that road wrote.
void BM_M3uRestartFromCache(benchmark::State& state)
{
    const QString directory = qEnvironmentVariable(kCacheDirVariable);
    const QString playlistUrl = qEnvironmentVariable("ZUVELO_BENCH_ROAD_URL");
    qint64 growthKb = 0;
    for (auto _ : state) {
        const qint64 baselineKb = bench::statusKilobytes("VmRSS:");
        FileSecretStore secrets(directory + QStringLiteral("/secrets"));
        LocalStorage storage(secrets);
        QCoro::waitFor(storage.init(directory + QStringLiteral("/data")));
        MemoryCache<QString, std::any> memory;
        ChannelProviderServices services;
        services.memoryCache = &memory;
        ChannelProvider provider(storage, services);
        if (!QCoro::waitFor(provider.loadFromCacheOnly(playlistUrl, kRoadUser))) {
            state.SkipWithError("nothing cached");
            return;
        }
        bench::spinUntil([] { return false; }, std::chrono::seconds(1));
        growthKb = bench::statusKilobytes("VmRSS:") - baselineKb;
        state.counters["items"] = double(provider.channelCount());
    }
    state.counters["growthBytes"] = double(growthKb) * 1024;
}
[[maybe_unused]] const bool restartRegistered =
    qEnvironmentVariableIsSet(kCacheDirVariable) &&
    benchmark::RegisterBenchmark("BM_M3uRestartFromCache", BM_M3uRestartFromCache)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

}  // namespace
