// The per-user content cache at catalogue scale: loading 200k cached items against simdjson's
// bare parse of the same bytes, and how long the event loop is held while they are saved; and a
// 162k catalogue of live channels, movies and series episodes kept the way a download keeps it,
// with the bytes it leaves on disk and its start against a bare parse of what is stored.
#include "data/datasources/local/channel_cache_codec.h"
#include "data/datasources/local/local_cache_service.h"
#include "data/datasources/local/local_storage.h"
#include "data/datasources/remote/m3u_parser_service.h"
#include "data/services/xtream/xtream_list_decoder.h"
#include "platform/storage/box_store.h"
#include "platform/storage/file_secret_store.h"

#include "iptv/catalogue_writer.h"
#include "paired_ratio.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>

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
    // A first parse, untimed, faults the parser's buffers in: a cache read keeps its parsers, and
    // the first one alone can outlast the minimum time and be reported as the only iteration.
    simdjson::dom::element warm;
    if (parser.parse(bytes).get(warm) != simdjson::SUCCESS)
        state.SkipWithError("the stored text does not parse");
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

constexpr qint64 kStartItems = 162'000;

// A 162k account as its cache holds it: live channels and movies as the Xtream lists give them
// (movies with plot, cast, rating and TMDB id), and series episodes as an M3U playlist gives them.
const QList<Channel>& startCatalogue()
{
    static const QList<Channel> items = [] {
        const auto catalogue = std::make_shared<const devstack::Catalogue>(kStartItems, 16);
        const devstack::CatalogueAddresses addresses{"http://panel.example:8080", "http://img.example/tmdb",
                                                     "user", "pass"};
        const XtreamStreamBase base{"http://panel.example:8080", "user", "pass"};
        QList<Channel> out;
        for (const auto& [list, kind] : {std::pair{devstack::XtreamList::LiveStreams, XtreamListKind::live},
                                         std::pair{devstack::XtreamList::VodStreams, XtreamListKind::vod}}) {
            auto source = devstack::makeXtreamListSource(catalogue, list, addresses);
            out.append(decodeXtreamList(kind, devstack::readAll(*source), base));
        }
        auto playlist = devstack::makeM3uSource(catalogue, addresses);
        const QString text = QString::fromUtf8(devstack::readAll(*playlist));
        for (const ChannelModel& entry : M3UParserService().parse(text)) {
            if (entry.contentType() == ContentType::series)
                out.append(entry.toEntity());
        }
        return out;
    }();
    return items;
}

qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// The stored texts of a user's item list (the head and its pieces), as a load reads them.
QList<QByteArray> storedTexts(const QString& directory, const QString& user)
{
    BoxStore store(directory);
    const Box box = store.box(QLatin1StringView(LocalCacheService::kChannelsBox));
    QList<QByteArray> texts;
    texts.append(box.getRaw(user).value_or(QByteArray()));
    for (qsizetype i = 0; box.contains(channelCachePieceKey(user, i)); ++i)
        texts.append(*box.getRaw(channelCachePieceKey(user, i)));
    return texts;
}

// The start from a cache that a download left: a first download, then a refresh of the same
// account (pending snapshots after the live, the movie and the series batch, then the commit),
// as the downloader writes them. Reports the database and log sizes the app is left with, and the
// start (reading and decoding the items, on the cache's own threads) against a bare simdjson parse
// of the stored texts on one thread, in alternating pairs in this run, with the cores and the
// load it met.
void BM_ContentCache162k_Start(benchmark::State& state)
{
    const QList<Channel>& items = startCatalogue();
    const QString user = QStringLiteral("user");
    QTemporaryDir dir;
    FileSecretStore secrets{dir.filePath(QStringLiteral("secrets"))};
    LocalStorage storage{secrets};
    LocalCacheService cache{storage};
    const QString data = dir.filePath(QStringLiteral("data"));
    QCoro::waitFor(storage.init(data));
    const CacheMetadata metadata(QStringLiteral("hash"), QDateTime::currentDateTimeUtc(),
                                 QStringLiteral("1.0"), std::nullopt);
    for (int round = 0; round < 2; ++round) {
        qsizetype kept = 0;
        for (const ContentType kind : {ContentType::live, ContentType::vod, ContentType::series}) {
            while (kept < items.size() && items[kept].contentType() == kind)
                ++kept;
            QCoro::waitFor(
                cache.savePendingDownload(user, PendingDownload{metadata, items.mid(0, kept), {}}));
        }
        QCoro::waitFor(cache.commitDownload(user, PendingDownload{metadata, items, {}}));
    }
    const QString db = BoxStore::databasePathIn(data);
    const QList<QByteArray> texts = storedTexts(data, user);
    qint64 storedBytes = 0;
    for (const QByteArray& text : texts)
        storedBytes += text.size();

    std::vector<simdjson::padded_string> padded;
    for (const QByteArray& text : texts)
        padded.emplace_back(text.constData(), std::size_t(text.size()));
    simdjson::dom::parser parser;
    QList<Channel> loaded;
    bench::PairedRatio pairs;
    pairs.measure(
        state,
        [&] {
            loaded = QCoro::waitFor(cache.getChannels(user));
            if (loaded.size() != items.size())
                state.SkipWithError("the cache did not read back whole");
        },
        [&] { loaded = {}; },
        [&] {
            for (const simdjson::padded_string& text : padded) {
                simdjson::dom::element root;
                const auto error = parser.parse(text).get(root);
                benchmark::DoNotOptimize(error);
                benchmark::DoNotOptimize(root);
            }
        });
    pairs.report(state, "start", "bare_parse");
    state.counters["items"] = double(items.size());
    state.counters["db_MB"] = double(fileSize(db)) / 1e6;
    state.counters["wal_MB"] = double(fileSize(db + QStringLiteral("-wal"))) / 1e6;
    state.counters["stored_bytes_per_item"] = double(storedBytes) / double(items.size());
}
BENCHMARK(BM_ContentCache162k_Start)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(11);

}  // namespace
