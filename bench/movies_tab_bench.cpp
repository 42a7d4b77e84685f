// The movies tab filters and sorts the whole catalogue on a worker whenever the catalogue, the
// genre or the order changes; the grid should refill well within a second at 500k items. This
// measures the worker's whole task: pick the movies, collect the genres, filter and sort.
#include "generated_catalogue.h"
#include "presentation/screens/browse/movies_tab_model.h"

#include <benchmark/benchmark.h>

using namespace zuvelo;

namespace {

const char* const kWords[] = {"The",  "Last", "Night", "Office", "Space", "Matrix", "Dark",
                              "City", "Love", "Story", "Blue",   "River", "Planet", "Secret"};
const char* const kGroups[] = {"Action", "Drama", "Comedy",      "News",
                               "Sports", "Kids",  "Documentary", "Horror"};

// Most names carry a year as the tab reads it; two items in three are movies, the rest live.
const QList<Channel>& catalogue(qsizetype size)
{
    const bench::CatalogueRecipe recipe{.seed = 7,
                                        .words = kWords,
                                        .groups = kGroups,
                                        .yearlessOneIn = 4,
                                        .yearInParentheses = true,
                                        .liveOneIn = 3};
    return bench::generatedCatalogue(recipe, size);
}

void BM_MoviesTabCompute(benchmark::State& state, const char* genre, SortOption sort)
{
    const QList<Channel>& items = catalogue(state.range(0));
    for (auto _ : state) {
        MoviesView view = MoviesTabModel::compute(items, QString::fromLatin1(genre), sort);
        benchmark::DoNotOptimize(view);
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK_CAPTURE(BM_MoviesTabCompute, all_default, "", SortOption::none)
    ->Arg(100'000)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoviesTabCompute, all_a_to_z, "", SortOption::alphabetical)
    ->Arg(100'000)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoviesTabCompute, all_by_year, "", SortOption::year)
    ->Arg(100'000)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoviesTabCompute, genre_by_year, "Drama", SortOption::year)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
