// Grouping the series of a parsed 1M-entry playlist (200k episodes) against one pass that only
// reads every entry's name: grouping should cost at most 1.5 times the pass (grouping uses several
// threads). BM_SeriesGroupingOverNamePass runs both in each run and reports the ratio itself.
// BM_SeriesGroupingOverParse puts grouping against the parse that made the records, in pairs.
// BM_SeriesCache1MPlaylist writes those series to the disk cache (with the growth of the peak
// memory a write takes) and reads them back.
#include "data/datasources/local/local_cache_service.h"
#include "data/datasources/local/local_storage.h"
#include "data/services/m3u/m3u_entry_parser.h"
#include "data/services/m3u/m3u_line_reader.h"
#include "domain/grouping/series_grouping_util.h"
#include "platform/storage/file_secret_store.h"

#include "m3u_playlists.h"
#include "paired_ratio.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

using namespace zuvelo;

namespace {

// The records of a playlist as the chunked parse makes them.
QList<Channel> parsePlaylist(const QByteArray& body)
{
    M3uLines lines;
    M3uLineReader reader(lines);
    reader.feed(body);
    reader.finish();
    M3uEntryParser parser;
    QList<Channel> channels;
    for (qsizetype at = 0; at < lines.size();) {
        ChunkResult chunk = parser.parse(lines, at, 7500, true);
        channels.append(std::move(chunk.channels));
        at = chunk.endIndex;
    }
    return channels;
}

const QList<Channel>& parsedPlaylist(qint64 items)
{
    static std::map<qint64, QList<Channel>> cache;
    QList<Channel>& channels = cache[items];
    if (channels.isEmpty())
        channels = parsePlaylist(bench::generatedPlaylist(items));
    return channels;
}

// The pass grouping is measured against: every entry's name read as text.
void readEntryNames(const QList<Channel>& channels)
{
    qsizetype characters = 0;
    for (const Channel& channel : channels)
        characters += channel.name().size();
    benchmark::DoNotOptimize(characters);
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ReadEntryNames(benchmark::State& state)
{
    const QList<Channel>& channels = parsedPlaylist(state.range(0));
    for (auto _ : state)
        readEntryNames(channels);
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

// Both passes in each run, so the machine's load weighs on them alike: the median of the per-run
// ratios of grouping to the name pass, in wall time and in CPU time of the whole process (what
// grouping costs on however many cores it finds free).
void BM_SeriesGroupingOverNamePass(benchmark::State& state)
{
    const QList<Channel>& channels = parsedPlaylist(state.range(0));
    QLoggingCategory::setFilterRules(QStringLiteral("zuvelo.ingest.debug=false"));
    using Clock = std::chrono::steady_clock;
    std::vector<double> wallRatios;
    std::vector<double> cpuRatios;
    double namesSeconds = 0;
    double groupingSeconds = 0;
    for (auto _ : state) {
        const double cpuBegin = processCpuSeconds();
        const auto begin = Clock::now();
        readEntryNames(channels);
        const auto namesRead = Clock::now();
        const double cpuNamesRead = processCpuSeconds();
        QList<Series> grouped = SeriesGroupingUtil::groupChannelsIntoSeries(channels);
        benchmark::DoNotOptimize(grouped.data());
        const auto groupedAt = Clock::now();
        const double cpuGrouped = processCpuSeconds();
        const double names = std::chrono::duration<double>(namesRead - begin).count();
        const double grouping = std::chrono::duration<double>(groupedAt - namesRead).count();
        namesSeconds += names;
        groupingSeconds += grouping;
        wallRatios.push_back(grouping / names);
        cpuRatios.push_back((cpuGrouped - cpuNamesRead) / (cpuNamesRead - cpuBegin));
        state.PauseTiming();
        grouped = {};
        state.ResumeTiming();
    }
    QLoggingCategory::setFilterRules(QString());
    const double runs = double(state.iterations());
    state.counters["names_ms"] = namesSeconds / runs * 1e3;
    state.counters["grouping_ms"] = groupingSeconds / runs * 1e3;
    state.counters["wall_ratio_median"] = median(std::move(wallRatios));
    state.counters["cpu_ratio_median"] = median(std::move(cpuRatios));
}
BENCHMARK(BM_SeriesGroupingOverNamePass)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

// Grouping the series of the 1M-entry playlist against parsing it into records, in alternating
// pairs: cpu_ratio is the grouping's CPU time (every thread) over the parse's.
void BM_SeriesGroupingOverParse(benchmark::State& state)
{
    const QByteArray& body = bench::generatedPlaylist(state.range(0));
    const QList<Channel>& channels = parsedPlaylist(state.range(0));
    QLoggingCategory::setFilterRules(QStringLiteral("zuvelo.ingest.debug=false"));
    QList<Series> grouped;
    QList<Channel> parsed;
    QList<Channel> earlier;
    bench::PairedRatio pairs;
    pairs.measure(
        state,
        [&] {
            grouped = SeriesGroupingUtil::groupChannelsIntoSeries(channels);
            benchmark::DoNotOptimize(grouped.data());
        },
        [&] {
            grouped = {};
            // The records of the last parse go here, untimed; those before them only now, so
            // the next parse is made beside them, as the baseline's runs on each core are.
            earlier = std::exchange(parsed, {});
        },
        [&] {
            parsed = parsePlaylist(body);
            benchmark::DoNotOptimize(parsed.data());
        });
    QLoggingCategory::setFilterRules(QString());
    pairs.report(state, "grouping", "parse");
}
BENCHMARK(BM_SeriesGroupingOverParse)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(9);

// The series of that playlist in the disk cache: written as a load saves them, and read back as
// a start from the cache reads them, after the items and before anything is shown.
void BM_SeriesCache1MPlaylist(benchmark::State& state, bool read)
{
    QLoggingCategory::setFilterRules(QStringLiteral("zuvelo.ingest.debug=false"));
    const QList<Series> grouped = SeriesGroupingUtil::groupChannelsIntoSeries(parsedPlaylist(1'000'000));
    QLoggingCategory::setFilterRules(QString());
    QTemporaryDir dir;
    FileSecretStore secrets{dir.filePath(QStringLiteral("secrets"))};
    LocalStorage storage{secrets};
    LocalCacheService cache{storage};
    QCoro::waitFor(storage.init(dir.filePath(QStringLiteral("data"))));
    const QString user = QStringLiteral("user");
    QCoro::waitFor(cache.saveSeries(grouped, user));
    qsizetype episodes = 0;
    for (const Series& series : grouped)
        for (const Season& season : series.seasons())
            episodes += season.episodes().size();
    for (auto _ : state) {
        if (read) {
            QList<Series> series = QCoro::waitFor(cache.getSeries(user));
            if (series.size() != grouped.size())
                state.SkipWithError("the series did not read back whole");
            state.PauseTiming();
            series = {};
            state.ResumeTiming();
        } else {
            bench::resetPeakMemory();
            const qint64 base = bench::statusKilobytes("VmRSS:");
            QCoro::waitFor(cache.saveSeries(grouped, user));
            state.counters["peakGrowthBytes"] = double(bench::statusKilobytes("VmHWM:") - base) * 1024;
        }
    }
    state.counters["series"] = double(grouped.size());
    state.counters["episodes"] = double(episodes);
}
BENCHMARK_CAPTURE(BM_SeriesCache1MPlaylist, read, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SeriesCache1MPlaylist, write, false)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
