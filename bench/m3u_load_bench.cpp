// Loading a generated 1M-entry playlist from the IPTV provider stand-in over loopback:
// - how much of the playlist has arrived when the first batch reaches the caller, with the body
//   throttled as in the stand-in's slow scenario (must be under 1 %);
// - the peak memory while the whole playlist is loaded and every record kept, as the catalogue
//   does (must stay under 3 times the playlist's size).
// Each runs once; the figures are counters.
#include "data/services/m3u/chunked_m3u_parser_service.h"

#include "iptv/iptv_routes.h"
#include "m3u_playlists.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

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

qint64 statusKilobytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLongLong();
    return 0;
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

void BM_M3uLoadPeakMemory(benchmark::State& state)
{
    LoopbackProvider provider(devstack::IptvScenario::M3uOnly, kItems);
    const qint64 total = playlistSize(kItems, provider.base());
    qint64 grownKb = 0;
    qsizetype entries = 0;
    for (auto _ : state) {
        {
            QFile reset(QStringLiteral("/proc/self/clear_refs"));  // restarts the peak count
            if (reset.open(QIODevice::WriteOnly))
                reset.write("5");
        }
        const qint64 baselineKb = statusKilobytes("VmRSS:");
        ChunkedM3UParserOptions options;
        options.instantBatchPause = std::chrono::milliseconds(0);
        ChunkedM3UParserService service(nullptr, options);
        auto parse = service.parseM3UInChunks(provider.playlistUrl());
        QList<Channel> catalogue;  // what the caller keeps
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            while (auto step = co_await parse->next())
                catalogue.append(std::move(step->channels));
        }());
        entries = catalogue.size();
        grownKb = statusKilobytes("VmHWM:") - baselineKb;
    }
    state.counters["playlistBytes"] = double(total);
    state.counters["entries"] = double(entries);
    state.counters["peakGrowthBytes"] = double(grownKb) * 1024;
    state.counters["peakOverPlaylist"] = double(grownKb) * 1024 / double(total);
}
BENCHMARK(BM_M3uLoadPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
