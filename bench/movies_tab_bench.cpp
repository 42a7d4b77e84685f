// The movies tab filters and sorts the whole catalogue on a worker whenever the catalogue, the
// genre or the order changes; the grid should refill well within a second at 500k items. This
// measures the worker's whole task: pick the movies, collect the genres, filter and sort.
#include "domain/entities/channel.h"
#include "presentation/screens/browse/movies_tab_model.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <map>

using namespace zuvelo;

namespace {

const QList<Channel>& catalogue(qsizetype size)
{
    static std::map<qsizetype, QList<Channel>> cache;
    QList<Channel>& items = cache[size];
    if (!items.isEmpty())
        return items;
    static const char* const words[] = {"The",  "Last", "Night", "Office", "Space", "Matrix", "Dark",
                                        "City", "Love", "Story", "Blue",   "River", "Planet", "Secret"};
    static const char* const groups[] = {"Action", "Drama", "Comedy",      "News",
                                         "Sports", "Kids",  "Documentary", "Horror"};
    QRandomGenerator random(7);
    items.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        ChannelFields fields;
        fields.id = QString::number(i);
        QStringList name;
        for (int w = 0, n = 2 + int(random.bounded(3)); w < n; ++w)
            name << QLatin1StringView(words[random.bounded(14)]);
        if (random.bounded(4) != 0)  // most names carry a year
            name << QStringLiteral("(%1)").arg(1950 + random.bounded(75));
        fields.name = name.join(QLatin1Char(' '));
        fields.url = QStringLiteral("http://provider.test/movie/u/p/%1.mp4").arg(i);
        fields.group = QLatin1StringView(groups[random.bounded(8)]);
        // Two items in three are movies, the rest live channels.
        fields.contentType = random.bounded(3) == 0 ? ContentType::live : ContentType::vod;
        items.append(Channel(fields));
    }
    return items;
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
