// The per-user content cache at catalogue scale: loading 200k cached items against simdjson's
// bare parse of the same bytes, and how long the event loop is held while they are saved.
#include "data/datasources/local/channel_cache_codec.h"
#include "data/datasources/local/local_cache_service.h"
#include "data/datasources/local/local_storage.h"
#include "data/services/xtream/xtream_list_decoder.h"
#include "platform/storage/box_store.h"
#include "platform/storage/file_secret_store.h"

#include "iptv/catalogue_writer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <simdjson.h>

using namespace zuvelo;

namespace {

constexpr qint64 kCacheItems = 200'000;

// 200k items as a download leaves them: the live and movie lists of a generated panel.
const QList<Channel>& cachedItems()
{
    static const QList<Channel> items = [] {
        const auto catalogue = std::make_shared<const devstack::Catalogue>(kCacheItems * 5 / 4, 7);
        const devstack::CatalogueAddresses addresses{"http://panel.example:8080", "http://img.example/tmdb",
                                                     "user", "pass"};
        const XtreamStreamBase base{"http://panel.example:8080", "user", "pass"};
        QList<Channel> out;
        for (const auto& [list, kind] : {std::pair{devstack::XtreamList::LiveStreams, XtreamListKind::live},
                                         std::pair{devstack::XtreamList::VodStreams, XtreamListKind::vod}}) {
            auto source = devstack::makeXtreamListSource(catalogue, list, addresses);
            out.append(decodeXtreamList(kind, devstack::readAll(*source), base));
        }
        return out.mid(0, kCacheItems);
    }();
    return items;
}

// A store holding the 200k items for one user.
struct CacheFixture {
    QTemporaryDir dir;
    FileSecretStore secrets{dir.filePath(QStringLiteral("secrets"))};
    LocalStorage storage{secrets};
    LocalCacheService cache{storage};

    CacheFixture()
    {
        QCoro::waitFor(storage.init(dir.filePath(QStringLiteral("data"))));
        QCoro::waitFor(cache.saveChannels(cachedItems(), QStringLiteral("user")));
    }
};

void BM_ContentCache200k_Load(benchmark::State& state)
{
    CacheFixture fixture;
    for (auto _ : state) {
        QList<Channel> items = QCoro::waitFor(fixture.cache.getChannels(QStringLiteral("user")));
        if (items.size() != kCacheItems)
            state.SkipWithError("the cache did not read back whole");
        state.PauseTiming();
        items = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCacheItems);
}
BENCHMARK(BM_ContentCache200k_Load)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ContentCache200k_SimdjsonBareParse(benchmark::State& state)
{
    const simdjson::padded_string bytes(encodeChannelCache(cachedItems()).toStdString());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        const auto error = parser.parse(bytes).get(root);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * qint64(bytes.size()));
}
BENCHMARK(BM_ContentCache200k_SimdjsonBareParse)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two parts of a load: reading the stored texts out of the database (on one connection), and
// decoding them.
void BM_ContentCache200k_ReadStoredText(benchmark::State& state)
{
    CacheFixture fixture;
    BoxStore store(fixture.dir.filePath(QStringLiteral("data")));
    const Box box = store.box(QLatin1StringView(LocalCacheService::kChannelsBox));
    const qsizetype pieces = (kCacheItems + kChannelCachePieceItems - 1) / kChannelCachePieceItems;
    for (auto _ : state) {
        for (qsizetype i = -1; i < pieces; ++i) {
            QByteArray text;
            const QString user = QStringLiteral("user");
            box.readRawInto(i < 0 ? user : channelCachePieceKey(user, i), [&](qsizetype size) {
                text.resize(size + qsizetype(simdjson::SIMDJSON_PADDING));
                return text.data();
            });
            benchmark::DoNotOptimize(text.data());
        }
    }
}
BENCHMARK(BM_ContentCache200k_ReadStoredText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ContentCache200k_DecodeOnly(benchmark::State& state)
{
    const QByteArray bytes = encodeChannelCache(cachedItems());
    for (auto _ : state) {
        QList<Channel> items = decodeChannelCache(bytes);
        state.PauseTiming();
        items = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ContentCache200k_DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save runs while a 1 ms timer ticks on the event loop; the longest gap between two ticks is
// how long the loop was held (a frame is 16 ms).
void BM_ContentCache200k_SaveLongestEventLoopStall(benchmark::State& state)
{
    CacheFixture fixture;
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        double worst = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            worst = std::max(worst, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        sinceTick.start();
        ticker.start();
        QCoro::waitFor(fixture.cache.saveChannels(cachedItems(), QStringLiteral("user")));
        ticker.stop();
        worst = std::max(worst, double(sinceTick.nsecsElapsed()) / 1e6);
        longest = std::max(longest, worst);
    }
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_ContentCache200k_SaveLongestEventLoopStall)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
