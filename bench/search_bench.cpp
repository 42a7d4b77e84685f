// The in-memory relevance search over a catalogue as the Xtream road loads it (live channels,
// movies with plot, cast and genres, series entries), at 40k and 400k items in one run: each
// query must answer within a frame, and cost must grow no faster than the catalogue. The index
// is built once per catalogue; its build time and the bytes it adds are measured separately.
#include "data/services/xtream/xtream_list_decoder.h"
#include "domain/search/local_search_service.h"
#include "paired_ratio.h"

#include "iptv/catalogue_writer.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace zuvelo;

namespace {

// About `items` records: the live and movie lists of a generated panel sized so that they hold
// `items` rows, then its series list.
const QList<Channel>& catalogueOf(qint64 items)
{
    static std::map<qint64, QList<Channel>> cache;
    QList<Channel>& list = cache[items];
    if (!list.isEmpty())
        return list;
    const auto catalogue = std::make_shared<const devstack::Catalogue>(items * 5 / 4, 42);
    const devstack::CatalogueAddresses addresses{"http://panel.example:8080", "http://img.example/tmdb",
                                                 "user", "pass"};
    const XtreamStreamBase base{"http://panel.example:8080", "user", "pass"};
    const std::pair<devstack::XtreamList, XtreamListKind> lists[] = {
        {devstack::XtreamList::LiveStreams, XtreamListKind::live},
        {devstack::XtreamList::VodStreams, XtreamListKind::vod},
        {devstack::XtreamList::Series, XtreamListKind::series},
    };
    for (const auto& [source, kind] : lists) {
        auto body = devstack::makeXtreamListSource(catalogue, source, addresses);
        list += decodeXtreamList(kind, devstack::readAll(*body), base);
    }
    return list;
}

const LocalSearchIndex& indexOf(qint64 items)
{
    static std::map<qint64, std::unique_ptr<LocalSearchIndex>> cache;
    auto& index = cache[items];
    if (!index)
        index = std::make_unique<LocalSearchIndex>(catalogueOf(items));
    return *index;
}

// A rare word, a common one, one found only in plots, two words, no match, one letter, two
// letters (what the search sees while the user starts typing).
const char* const kQueries[] = {"metro", "news", "detective", "the lake", "zzqx", "a", "ma"};

void BM_LocalSearchQuery(benchmark::State& state)
{
    const LocalSearchIndex& index = indexOf(state.range(0));
    const QString query = QString::fromLatin1(kQueries[state.range(1)]);
    qsizetype found = 0;
    const double cpu = bench::processCpuSeconds();
    for (auto _ : state) {
        const QList<Channel> result = index.search(query);
        found = result.size();
        benchmark::DoNotOptimize(result.constData());
    }
    // The CPU of every thread a query used, which the load of other programs changes less than
    // the wall-clock time.
    state.counters["cpu_ms"] = (bench::processCpuSeconds() - cpu) * 1e3 / double(state.iterations());
    state.counters["load"] = bench::loadAverage();
    state.SetLabel(kQueries[state.range(1)]);
    state.counters["items"] = double(index.items().size());
    state.counters["found"] = double(found);
}
BENCHMARK(BM_LocalSearchQuery)
    ->ArgsProduct({{40'000, 400'000}, {0, 1, 2, 3, 4, 5, 6}})
    ->Unit(benchmark::kMillisecond);

// The road the search screen takes: the static call on the loaded list, whose index is built on
// the first query and reused while the list stays the same.
void BM_LocalSearchRepeatedQuery(benchmark::State& state)
{
    const QList<Channel>& items = catalogueOf(state.range(0));
    LocalSearchService::searchChannels(items, QStringLiteral("warm"));
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalSearchService::searchChannels(items, QStringLiteral("news")).size());
}
BENCHMARK(BM_LocalSearchRepeatedQuery)->Arg(40'000)->Arg(400'000)->Unit(benchmark::kMillisecond);

void BM_LocalSearchIndexBuild(benchmark::State& state)
{
    const QList<Channel>& items = catalogueOf(state.range(0));
    std::size_t extra = 0;
    std::size_t records = 0;
    for (auto _ : state) {
        const LocalSearchIndex index(items);
        extra = index.extraBytes();
        benchmark::DoNotOptimize(extra);
    }
    for (const Channel& item : items)
        records += item.allocationSize();
    state.counters["items"] = double(items.size());
    state.counters["index_MiB"] = double(extra) / (1 << 20);
    state.counters["records_MiB"] = double(records) / (1 << 20);
}
BENCHMARK(BM_LocalSearchIndexBuild)->Arg(40'000)->Arg(400'000)->Unit(benchmark::kMillisecond);

}  // namespace
