// The TV search scores the whole catalogue on a worker once the typing pauses; the first results
// should show within 100 ms of that at 400k items. This measures the worker's whole task: score
// every item, keep the best 50 in order; and the first query of a catalogue, which also lowers
// its names and groups for the queries after it.
#include "generated_catalogue.h"
#include "presentation/screens/tv/search_scorer.h"

#include <benchmark/benchmark.h>

using namespace zuvelo;

namespace {

const char* const kWords[] = {"The",  "Last",   "Night", "Office",  "Space", "Matrix", "Dark",
                              "City", "Love",   "Story", "Blue",    "River", "Planet", "Secret",
                              "Home", "Empire", "Lost",  "Kingdom", "Fire",  "Island"};
const char* const kGroups[] = {"Movies", "Drama", "Comedy",      "News",
                               "Sports", "Kids",  "Documentary", "Action & Adventure"};

const QList<Channel>& catalogue(qsizetype size)
{
    return bench::generatedCatalogue({.seed = 42, .words = kWords, .groups = kGroups}, size);
}

void BM_SearchScorerRank(benchmark::State& state, const char* query)
{
    const QList<Channel>& items = catalogue(state.range(0));
    for (auto _ : state) {
        QList<Channel> results = SearchScorer(QString::fromUtf8(query)).rank(items);
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK_CAPTURE(BM_SearchScorerRank, one_letter, "t")->Arg(400'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchScorerRank, two_words, "dark city")->Arg(400'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchScorerRank, non_ascii, "café")->Arg(400'000)->Unit(benchmark::kMillisecond);

void BM_SearchScorerFirstRank(benchmark::State& state)
{
    const QList<Channel>& items = catalogue(state.range(0));
    QList<Channel> fresh;
    for (auto _ : state) {
        state.PauseTiming();
        fresh = QList<Channel>(items.cbegin(), items.cend());  // a catalogue not ranked before
        state.ResumeTiming();
        QList<Channel> results = SearchScorer(QStringLiteral("t")).rank(fresh);
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_SearchScorerFirstRank)->Arg(400'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
