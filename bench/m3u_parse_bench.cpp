// Parsing generated M3U playlists (100k and 1M entries) into Channel records, against a bare line
// scan (memchr for newlines) over the same bytes in memory: the parser must keep at least 1/16 of
// the scan's speed. Compare the bytes_per_second of the two in one run.
// The whole-file road of `catalogue-tool parse m3u` (read, split, parse into records) on a
// realistic 1M-entry playlist in a temporary file, beside the line scan of the file's bytes: at
// most four times the scan (counter overScan), its peak memory under three times the file's size.
#include "data/services/m3u/m3u_entry_parser.h"
#include "data/services/m3u/m3u_file_parse.h"
#include "data/services/m3u/m3u_file_summary.h"
#include "data/services/m3u/m3u_line_reader.h"

#include "m3u_playlists.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

using namespace zuvelo;

namespace {

qsizetype scanLines(const QByteArray& body)
{
    qsizetype lines = 0;
    const char* at = body.constData();
    const char* end = at + body.size();
    while (const void* found = std::memchr(at, '\n', std::size_t(end - at))) {
        ++lines;
        at = static_cast<const char*>(found) + 1;
    }
    return lines;
}

void BM_M3uLineScan(benchmark::State& state)
{
    const QByteArray& body = bench::generatedPlaylist(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(scanLines(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_M3uLineScan)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The realistic playlist of `items` entries written to a temporary file, once per size.
struct PlaylistFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("playlist.m3u"));
    const QByteArray& body;

    explicit PlaylistFile(qint64 items) : body(bench::realisticPlaylist(items))
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
            qFatal("cannot write the benchmark playlist");
    }
};

const PlaylistFile& playlistFile(qint64 items)
{
    static std::map<qint64, std::unique_ptr<PlaylistFile>> files;
    std::unique_ptr<PlaylistFile>& file = files[items];
    if (!file)
        file = std::make_unique<PlaylistFile>(items);
    return *file;
}

void BM_M3uFileLineScan(benchmark::State& state)
{
    const QByteArray& body = playlistFile(state.range(0)).body;
    for (auto _ : state)
        benchmark::DoNotOptimize(scanLines(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_M3uFileLineScan)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The road's own time (the tool's parse time: open, read, split, parse into records); the peak
// memory is that of the whole tool run, counting included. The scan runs in each iteration too,
// so overScan compares the two under the same load. On a busy machine the road's threads wait
// for cores, so cpuOverScan also compares the CPU time of the whole process during one more
// parse of the file (freeing the records included) with that of the scan: the work, wherever it
// ran.
void BM_M3uFileRoad(benchmark::State& state)
{
    const PlaylistFile& file = playlistFile(state.range(0));
    double scanSeconds = 0;
    double roadSeconds = 0;
    double scanCpu = 0;
    double roadCpu = 0;
    qint64 entries = 0;
    qint64 peakKb = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double scanCpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        benchmark::DoNotOptimize(scanLines(file.body));
        scanCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - scanCpuStart;
        scanSeconds += double(clock.nsecsElapsed()) / 1e9;
        bench::resetPeakMemory();
        const qint64 baselineKb = bench::statusKilobytes("VmRSS:");
        const M3uFileSummary summary = parseM3uFileForTool(file.path);
        peakKb = std::max(peakKb, bench::statusKilobytes("VmHWM:") - baselineKb);
        if (summary.error) {
            state.SkipWithError(qPrintable(*summary.error));
            return;
        }
        entries = summary.entries;
        const double roadCpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        benchmark::DoNotOptimize(parseM3uFile(file.path).parsed.channels.size());
        roadCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - roadCpuStart;
        roadSeconds += summary.parseMs / 1e3;
        state.SetIterationTime(summary.parseMs / 1e3);
    }
    state.SetBytesProcessed(state.iterations() * file.body.size());
    state.counters["playlistBytes"] = double(file.body.size());
    state.counters["entries"] = double(entries);
    state.counters["overScan"] = roadSeconds / scanSeconds;
    state.counters["cpuOverScan"] = roadCpu / scanCpu;
    state.counters["peakOverPlaylist"] = double(peakKb) * 1024 / double(file.body.size());
}
BENCHMARK(BM_M3uFileRoad)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();

// What the chunked parse does with the bytes: decode and split them as they arrive in 64 KiB
// pieces, then make every entry in chunks of 7,500 and append the records to one list.
void BM_M3uParseToChannels(benchmark::State& state)
{
    const QByteArray& body = bench::generatedPlaylist(state.range(0));
    constexpr qsizetype kPiece = 64 << 10;
    std::vector<QByteArray> pieces;  // as the network hands them over
    for (qsizetype at = 0; at < body.size(); at += kPiece)
        pieces.push_back(body.mid(at, kPiece));
    qsizetype entries = 0;
    for (auto _ : state) {
        M3uLines lines;
        M3uLineReader reader(lines);
        for (qsizetype at = 0; at < body.size(); at += kPiece)
            reader.feed(pieces[std::size_t(at / kPiece)]);
        reader.finish();
        M3uEntryParser parser;
        QList<Channel> channels;
        for (qsizetype at = 0; at < lines.size();) {
            ChunkResult chunk = parser.parse(lines, at, 7500, true);
            channels.append(std::move(chunk.channels));
            at = chunk.endIndex;
        }
        entries = channels.size();
        benchmark::DoNotOptimize(channels.data());
        state.PauseTiming();  // freeing the records is not parsing
        channels = {};
        lines = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_M3uParseToChannels)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
