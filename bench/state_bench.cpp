// The catalogue model at catalogue scale: the cache-only start against the bare cache load of the
// same items, and the browse queries at 20k and 200k items, which must answer from the index at a
// cost that does not grow with the catalogue.
#include "core/cache/memory_cache.h"
#include "data/datasources/local/local_cache_service.h"
#include "data/datasources/local/local_storage.h"
#include "platform/storage/file_secret_store.h"
#include "presentation/state/channel_provider.h"

#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

using namespace zuvelo;

namespace {

// The one account id for saving, loading and the memory cache key; a load finds only what was
// stored under the same id.
const QString kUser = QStringLiteral("user");

// A catalogue shaped like a real panel's: two live channels in three, the rest movies and series
// entries, spread over 40 countries and a few hundred groups, each item with a logo.
QList<Channel> generatedCatalogue(int count)
{
    static const QStringList countries = [] {
        QStringList codes;
        for (const char* code :
             {"UK", "US", "FR", "DE", "IT", "ES", "PT", "NL", "BE", "PL", "TR", "AR", "IN", "PK",
              "BR", "MX", "CA", "AU", "SE", "NO", "DK", "FI", "GR", "RO", "BG", "RS", "HR", "HU",
              "CZ", "SK", "AT", "CH", "IE", "RU", "UA", "EG", "MA", "SA", "AE", "NG"})
            codes << QString::fromLatin1(code);
        return codes;
    }();
    static const QStringList liveKinds{"News", "Sport", "Kids", "Music", "Documentary", "Entertainment"};
    static const QStringList movieKinds{"Action Movies", "Drama Films", "Comedy Movies", "Horror Films"};
    QList<Channel> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChannelFields fields;
        // Countries turn with i % 40 and types with i % 6, and both steps are even, so the two are
        // linked: movies (i % 6 == 4) fall only on even positions in the list and series only on
        // odd ones, while live channels reach all 40. "UK", at position 0, has no series.
        const QString country = countries[i % countries.size()];
        fields.id = QString::number(100000 + i);
        // Logos repeat every 5,000 items, so in a catalogue of 200,000 each address is shared by
        // 40 items.
        fields.logo = QStringLiteral("http://img.example/logo/%1.png").arg(i % 5000);
        fields.country = country;
        // For example, i = 10 gives 10 % 6 = 4, a movie: country 10 is "TR" and the kind is (10 /
        // 6) % 4 = 1, which makes the group "TR | Drama Films".
        switch (i % 6) {
        case 0:
        case 1:
        case 2:
        case 3:
            fields.contentType = ContentType::live;
            fields.name = QStringLiteral("%1: Channel %2 HD").arg(country).arg(i);
            // The kind advances once per block of six items. Taken from i % 6 directly it would be
            // tied to the switch, and the last two live kinds would never occur.
            fields.group = QStringLiteral("%1 | %2").arg(country, liveKinds[(i / 6) % liveKinds.size()]);
            fields.url = QStringLiteral("http://panel.example:8080/live/user/pass/%1.ts").arg(i);
            break;
        case 4:
            fields.contentType = ContentType::vod;
            fields.name = QStringLiteral("Film %1 (2019)").arg(i);
            fields.group = QStringLiteral("%1 | %2").arg(country, movieKinds[(i / 6) % movieKinds.size()]);
            fields.url = QStringLiteral("http://panel.example:8080/movie/user/pass/%1.mp4").arg(i);
            break;
        default:
            fields.contentType = ContentType::series;
            fields.name = QStringLiteral("Show %1").arg(i);
            fields.group = QStringLiteral("%1 | TV Series").arg(country);
            fields.url = QStringLiteral("http://panel.example:8080/series/user/pass/%1.mkv").arg(i);
            break;
        }
        items.append(Channel(fields));
    }
    return items;
}

// A store in a fresh folder; the provider's lists are remembered in a memory cache of its own.
struct StateFixture {
    // The order of these members matters: the secrets need the folder's path and the storage needs
    // the secrets. Destruction runs in reverse, so the folder is removed only after the storage is
    // gone.
    QTemporaryDir dir;
    FileSecretStore secrets{dir.filePath(QStringLiteral("secrets"))};
    LocalStorage storage{secrets};
    MemoryCache<QString, std::any> memory;

    // Blocks until the storage is initialised, so derived fixtures can use it from their own
    // members and constructors on.
    StateFixture() { QCoro::waitFor(storage.init(dir.filePath(QStringLiteral("data")))); }

    // The model works on this fixture's storage and memory cache, so it must be destroyed before
    // the fixture.
    std::unique_ptr<ChannelProvider> provider()
    {
        ChannelProviderServices services;
        services.memoryCache = &memory;
        return std::make_unique<ChannelProvider>(storage, services);
    }
};

// The disk cache holding 200k items and a few hundred series.
struct WarmCache : StateFixture {
    LocalCacheService cache{storage};

    // All writing happens here, before a benchmark enters its timed loop.
    WarmCache()
    {
        const QList<Channel> items = generatedCatalogue(200'000);
        QCoro::waitFor(cache.saveChannels(items, kUser));
        // These 500 records are saved apart from the items and are not derived from the
        // catalogue's own series entries.
        QList<Series> series;
        for (int i = 0; i < 500; ++i)
            series.append(
                Series(Series::Fields{.id = QString::number(i), .title = QStringLiteral("Show %1").arg(i)}));
        QCoro::waitFor(cache.saveSeries(series, kUser));
    }
};

void BM_State200k_BareCacheLoad(benchmark::State& state)
{
    WarmCache fixture;
    for (auto _ : state) {
        QList<Channel> items = QCoro::waitFor(fixture.cache.getChannels(kUser));
        QList<Series> series = QCoro::waitFor(fixture.cache.getSeries(kUser));
        benchmark::DoNotOptimize(series.size());
        // Freeing the two lists is kept out of the time, which covers only the two reads.
        state.PauseTiming();
        items = {};
        series = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_State200k_BareCacheLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// From a warm disk cache to the first pages ready, through a fresh model each time.
void BM_State200k_LoadFromCacheOnly(benchmark::State& state)
{
    WarmCache fixture;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied each round, or a list remembered from the round before could answer in place of
        // the disk. It is safe to replace here because the previous model was already destroyed at
        // the end of its round.
        fixture.memory = MemoryCache<QString, std::any>();
        auto provider = fixture.provider();
        state.ResumeTiming();
        const bool shown = QCoro::waitFor(provider->loadFromCacheOnly(std::nullopt, kUser));
        // Checks that the load really produced a page; a start that showed nothing would otherwise
        // pass for a fast one.
        if (!shown || provider->paginatedLiveTV().size() != ChannelProvider::kPageSize)
            state.SkipWithError("the cache start did not show the first page");
        state.PauseTiming();
        provider.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_State200k_LoadFromCacheOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The index built when a catalogue is replaced: the only step whose cost grows with it.
void BM_State_IndexBuild(benchmark::State& state)
{
    const QList<Channel> items = generatedCatalogue(int(state.range(0)));
    // Decides by the content type alone, without looking at names or groups.
    const auto typedSeries = [](const Channel& item) { return item.contentType() == ContentType::series; };
    for (auto _ : state) {
        // The index lives inside the loop body, so the time includes destroying it as well as
        // building it.
        CatalogueIndex index(items, typedSeries);
        benchmark::DoNotOptimize(index.live().size());
    }
}
BENCHMARK(BM_State_IndexBuild)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// A model showing a catalogue of the benchmark's size.
struct ShownCatalogue : StateFixture {
    // Declared in the derived struct, so it is destroyed before the storage and memory cache it
    // uses.
    std::unique_ptr<ChannelProvider> model;

    explicit ShownCatalogue(int count)
    {
        // Must come before the load below. Nothing is saved to disk in this fixture, so the items
        // can only come from this entry. A std::any gives its value back only as the exact type
        // put in, so it has to stay a QList<Channel>.
        memory.put(QStringLiteral("channels_") + kUser, std::any(generatedCatalogue(count)));
        model = provider();
        QCoro::waitFor(model->loadFromCacheOnly(std::nullopt, kUser));
    }
};

void BM_Browse_CategoryList(benchmark::State& state)
{
    // Generating and loading the catalogue happens once, before the loop, and is not timed.
    ShownCatalogue shown(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(shown.model->getCategories(ContentType::live).size());
}
BENCHMARK(BM_Browse_CategoryList)->Arg(20'000)->Arg(200'000);

void BM_Browse_CountryListWithCounts(benchmark::State& state)
{
    ShownCatalogue shown(int(state.range(0)));
    for (auto _ : state) {
        // One round is the country list plus one count query for each code returned; the sum keeps
        // those calls from being dropped as unused.
        int total = 0;
        for (const QString& code : shown.model->getAvailableCountries())
            total += shown.model->getChannelCountByCountry(code);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_Browse_CountryListWithCounts)->Arg(20'000)->Arg(200'000);

void BM_Browse_FirstLivePage(benchmark::State& state)
{
    ShownCatalogue shown(int(state.range(0)));
    // Each call starts again from the first page, so rounds do not build on one another.
    for (auto _ : state)
        shown.model->initializeLiveTVPagination();
}
BENCHMARK(BM_Browse_FirstLivePage)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMicrosecond);

void BM_Browse_LoadMoreLive(benchmark::State& state)
{
    ShownCatalogue shown(int(state.range(0)));
    for (auto _ : state) {
        // Starts over, untimed, when the list runs out or page 40 is reached. Without this the
        // shown list would keep growing, and the larger catalogue would be paged far deeper than
        // the smaller one, making their times hard to compare.
        if (!shown.model->hasMoreLiveTV() || shown.model->currentLiveTVPage() >= 40) {
            state.PauseTiming();
            shown.model->initializeLiveTVPagination();
            state.ResumeTiming();
        }
        shown.model->loadMoreLiveTV();
    }
}
BENCHMARK(BM_Browse_LoadMoreLive)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMicrosecond);

void BM_Browse_CountryAndTypePage(benchmark::State& state)
{
    // "UK" items are the multiples of 40, two in three of them live: 333 at 20,000 items and 3,333
    // at 200,000. Both exceed the 200 asked for, so the two sizes can return equally long pages.
    ShownCatalogue shown(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            shown.model->getChannelsByCountryAndType(QStringLiteral("UK"), "live", 200).size());
}
BENCHMARK(BM_Browse_CountryAndTypePage)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMicrosecond);

}  // namespace
