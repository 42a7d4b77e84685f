// Parsing generated M3U playlists (100k and 1M entries) into Channel records, against a bare line
// scan (memchr for newlines) over the same bytes in memory: the parser must keep at least 1/16 of
// the scan's speed. Compare the bytes_per_second of the two in one run.
#include "data/services/m3u/m3u_entry_parser.h"
#include "data/services/m3u/m3u_line_reader.h"

#include "m3u_playlists.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace zuvelo;

namespace {

void BM_M3uLineScan(benchmark::State& state)
{
    const QByteArray& body = bench::generatedPlaylist(state.range(0));
    for (auto _ : state) {
        qsizetype lines = 0;
        const char* at = body.constData();
        const char* end = at + body.size();
        while (const void* found = std::memchr(at, '\n', std::size_t(end - at))) {
            ++lines;
            at = static_cast<const char*>(found) + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_M3uLineScan)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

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
