// The TV search scores the whole catalogue on a worker once the typing pauses; the first results
// should show within 100 ms of that at 400k items. This measures the worker's whole task: score
// every item, keep the best 50 in order; and the first query of a catalogue, which also lowers
// its names and groups for the queries after it.
#include "domain/entities/channel.h"
#include "presentation/screens/tv/search_scorer.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace zuvelo;

namespace {

const QList<Channel>& catalogue(qsizetype size)
{
    static std::map<qsizetype, QList<Channel>> cache;
    QList<Channel>& items = cache[size];
    if (!items.isEmpty())
        return items;
    static const char* const words[] = {"The",  "Last",   "Night", "Office",  "Space", "Matrix", "Dark",
                                        "City", "Love",   "Story", "Blue",    "River", "Planet", "Secret",
                                        "Home", "Empire", "Lost",  "Kingdom", "Fire",  "Island"};
    static const char* const groups[] = {"Movies", "Drama", "Comedy",      "News",
                                         "Sports", "Kids",  "Documentary", "Action & Adventure"};
    QRandomGenerator random(42);
    items.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        ChannelFields fields;
        fields.id = QString::number(i);
        QStringList name;
        for (int w = 0, n = 2 + int(random.bounded(3)); w < n; ++w)
            name << QLatin1StringView(words[random.bounded(20)]);
        name << QString::number(1950 + random.bounded(75));
        fields.name = name.join(QLatin1Char(' '));
        fields.url = QStringLiteral("http://provider.test/movie/u/p/%1.mp4").arg(i);
        fields.group = QLatin1StringView(groups[random.bounded(8)]);
        items.append(Channel(fields));
    }
    return items;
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
