// Bulk writes and reads of catalogue-sized boxes (the per-user content caches).
#include "platform/storage/box_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zuvelo;

namespace {

// Ids start at 100000000 and step by 7919, so they are distinct and nine or ten digits long. The
// sum is done in int: the last id for 200000 entries is 1683792081, and a count above 258554 would
// overflow.
QList<std::pair<QString, QByteArray>> catalogue(int count)
{
    QList<std::pair<QString, QByteArray>> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QByteArray id = QByteArray::number(100000000 + i * 7919);
        entries.append({QString::fromLatin1(id),
                        "{\"id\":\"" + id + "\",\"name\":\"Channel " + id +
                            " HD\",\"url\":\"http://provider.example:8080/live/user/pass/" + id +
                            ".ts\",\"logo\":\"http://provider.example/logos/" + id +
                            ".png\",\"group\":\"UK | Entertainment\",\"tvg_id\":\"chan" + id +
                            ".uk\",\"language\":null,\"country\":\"UK\",\"is_favorite\":false,\"is_premium\":false,"
                            "\"episode_count\":null,\"season_count\":null,\"content_type\":\"live\",\"description\":null,"
                            "\"release_year\":null,\"rating\":null,\"duration\":null,\"cast\":null,\"director\":null,"
                            "\"tmdb_id\":null,\"tmdb_poster_path\":null,\"tmdb_backdrop_path\":null,\"tmdb_rating\":null,"
                            "\"tmdb_vote_count\":null,\"cast_json\":null,\"genres_json\":null,\"tmdb_overview\":null}"});
    }
    return entries;
}

void BM_BoxPutAll(benchmark::State& state)
{
    const auto entries = catalogue(int(state.range(0)));
    for (auto _ : state) {
        // Every round writes into a store in a new directory, so putAll meets no entries from the
        // round before; making it is kept out of the time.
        state.PauseTiming();
        QTemporaryDir dir;
        BoxStore store(dir.path());
        Box box = store.box(QStringLiteral("channels_cache"));
        state.ResumeTiming();
        box.putAll(entries);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BoxPutAll)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BoxForEach(benchmark::State& state)
{
    QTemporaryDir dir;
    BoxStore store(dir.path());
    Box box = store.box(QStringLiteral("channels_cache"));
    // Filled once before the loop, so only reading is timed.
    box.putAll(catalogue(int(state.range(0))));
    for (auto _ : state) {
        qsizetype bytes = 0;
        // Adding up the sizes gives the loop a result that depends on every value handed over, and
        // DoNotOptimize keeps it from being dropped.
        box.forEach([&](const QString&, QByteArrayView json) { bytes += json.size(); });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BoxForEach)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_BoxGetRaw(benchmark::State& state)
{
    QTemporaryDir dir;
    BoxStore store(dir.path());
    Box box = store.box(QStringLiteral("channels_cache"));
    const auto entries = catalogue(200000);
    box.putAll(entries);
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(box.getRaw(entries[i].first));
        // 7919 is prime and does not divide 200000, so the index reaches each entry once before it
        // repeats, in scattered order: 25 steps lead to 197975, the next wraps to 5894.
        i = (i + 7919) % entries.size();
    }
}
BENCHMARK(BM_BoxGetRaw);

void BM_BoxPutOne(benchmark::State& state)
{
    QTemporaryDir dir;
    BoxStore store(dir.path());
    Box box = store.box(QStringLiteral("watch_history"));
    const QByteArray json = catalogue(1).front().second;
    int i = 0;
    // The keys run from 0 to 99 and start again, so after the first hundred writes each one goes
    // to a key already written.
    for (auto _ : state)
        box.putRaw(QString::number(i++ % 100), json);
}
BENCHMARK(BM_BoxPutOne);

}  // namespace
