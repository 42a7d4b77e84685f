// Grouping the series of a parsed 1M-entry playlist (200k episodes) against one pass that only
// reads every entry's name: grouping should cost at most 1.5 times the pass. Compare the two
// wall times of one run (grouping uses several threads).
#include "data/services/m3u/m3u_entry_parser.h"
#include "data/services/m3u/m3u_line_reader.h"
#include "domain/grouping/series_grouping_util.h"

#include "m3u_playlists.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

using namespace zuvelo;

namespace {

const QList<Channel>& parsedPlaylist(qint64 items)
{
    static std::map<qint64, QList<Channel>> cache;
    QList<Channel>& channels = cache[items];
    if (channels.isEmpty()) {
        M3uLines lines;
        M3uLineReader reader(lines);
        reader.feed(bench::generatedPlaylist(items));
        reader.finish();
        M3uEntryParser parser;
        for (qsizetype at = 0; at < lines.size();) {
            ChunkResult chunk = parser.parse(lines, at, 7500, true);
            channels.append(std::move(chunk.channels));
            at = chunk.endIndex;
        }
    }
    return channels;
}

void BM_ReadEntryNames(benchmark::State& state)
{
    const QList<Channel>& channels = parsedPlaylist(state.range(0));
    for (auto _ : state) {
        qsizetype characters = 0;
        for (const Channel& channel : channels)
            characters += channel.name().size();
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * channels.size());
}
BENCHMARK(BM_ReadEntryNames)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GroupChannelsIntoSeries(benchmark::State& state)
{
    const QList<Channel>& channels = parsedPlaylist(state.range(0));
    QLoggingCategory::setFilterRules(QStringLiteral("zuvelo.ingest.debug=false"));
    qsizetype series = 0;
    for (auto _ : state) {
        QList<Series> grouped = SeriesGroupingUtil::groupChannelsIntoSeries(channels);
        series = grouped.size();
        benchmark::DoNotOptimize(grouped.data());
        state.PauseTiming();  // freeing the result is not grouping
        grouped = {};
        state.ResumeTiming();
    }
    QLoggingCategory::setFilterRules(QString());
    state.SetItemsProcessed(state.iterations() * channels.size());
    state.counters["series"] = double(series);
}
BENCHMARK(BM_GroupChannelsIntoSeries)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
