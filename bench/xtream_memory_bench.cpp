// Peak memory of decoding hostile Xtream list replies, as a multiple of the reply's size. Each
// decode runs in a child process of its own, so its peak resident size (getrusage maxrss) is its
// own and not an earlier benchmark's; the figure is that peak minus the size resident once the
// reply was built, so the reply itself is not counted.
#include "data/services/xtream/xtream_list_decoder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

using namespace zuvelo;

namespace {

const XtreamStreamBase kBase{"http://panel.example:8080", "user", "pass"};

// Resident bytes now.
double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

struct Measured {
    double peakBytes = 0;  // above what was resident before the decode
    double seconds = 0;
    double rows = -1;  // -1: the decode threw
};

// Builds the reply and decodes it in a child process; the child reports through a pipe.
template <typename MakeReply> Measured measureInChild(MakeReply makeReply, double& replyBytes)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        QByteArray reply = makeReply();
        Measured out;
        const double before = residentBytes();
        const auto start = std::chrono::steady_clock::now();
        try {
            const QList<Channel> channels = decodeXtreamList(XtreamListKind::live, std::move(reply), kBase);
            out.rows = double(channels.size());
        } catch (const std::exception&) {
        }
        out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        out.peakBytes = double(usage.ru_maxrss) * 1024.0 - before;
        (void)!write(channel[1], &out, sizeof out);
        _exit(0);
    }
    close(channel[1]);
    Measured out;
    (void)!read(channel[0], &out, sizeof out);
    close(channel[0]);
    waitpid(child, nullptr, 0);
    replyBytes = double(makeReply().size());
    return out;
}

template <typename MakeReply> void reportPeak(benchmark::State& state, MakeReply makeReply)
{
    Measured measured;
    double replyBytes = 0;
    for (auto _ : state)
        measured = measureInChild(makeReply, replyBytes);
    state.counters["reply_MB"] = replyBytes / 1e6;
    state.counters["peak_MB"] = measured.peakBytes / 1e6;
    state.counters["peak_x_reply"] = measured.peakBytes / replyBytes;
    state.counters["decode_s"] = measured.seconds;
    state.counters["rows"] = measured.rows;
}

// head, then unit repeated (joined by sep) up to about 30 MB, then tail.
QByteArray repeated(QByteArrayView head, QByteArrayView unit, QByteArrayView sep, QByteArrayView tail)
{
    constexpr qsizetype kBytes = 30'000'000;
    QByteArray out;
    out.reserve(kBytes + head.size() + tail.size() + unit.size() + sep.size());
    out += head;
    for (bool first = true; out.size() < kBytes; first = false) {
        if (!first)
            out += sep;
        out += unit;
    }
    out += tail;
    return out;
}

// 30 MB of empty rows: "[{},{},...]".
QByteArray emptyRows()
{
    return repeated("[", "{}", ",", "]");
}

// 48 MB of rows that all need the text repair (a comma missing after every number).
QByteArray rowsNeedingRepair()
{
    QByteArray out = "[";
    out.reserve(48'000'000 + 256);
    for (qint64 i = 0; out.size() < 48'000'000; ++i) {
        if (i > 0)
            out += ',';
        out += "{\"num\":" + QByteArray::number(i) + "\"name\":\"Channel " + QByteArray::number(i) +
               "\",\"stream_id\":" + QByteArray::number(1000 + i) +
               "\"stream_icon\":\"http://img.example/logo.png\",\"category_name\":\"News\"}";
    }
    out += ']';
    return out;
}

void BM_XtreamHostilePeak_EmptyRows30MB(benchmark::State& state)
{
    reportPeak(state, emptyRows);
}
BENCHMARK(BM_XtreamHostilePeak_EmptyRows30MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XtreamHostilePeak_RepairedRows48MB(benchmark::State& state)
{
    reportPeak(state, rowsNeedingRepair);
}
BENCHMARK(BM_XtreamHostilePeak_RepairedRows48MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each of the shapes below is a large reply that no row boundary "},{" cuts, or that fails to
// parse as it comes: none may be parsed as one document.
void BM_XtreamHostilePeak_EmptyRowsTrailingComma30MB(benchmark::State& state)
{
    reportPeak(state, [] { return repeated("[", "{}", ",", ",]"); });
}
BENCHMARK(BM_XtreamHostilePeak_EmptyRowsTrailingComma30MB)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_XtreamHostilePeak_EmptyArrays30MB(benchmark::State& state)
{
    reportPeak(state, [] { return repeated("[", "[]", ",", "]"); });
}
BENCHMARK(BM_XtreamHostilePeak_EmptyArrays30MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XtreamHostilePeak_TinyNumbers30MB(benchmark::State& state)
{
    reportPeak(state, [] { return repeated("[", "1", ",", "]"); });
}
BENCHMARK(BM_XtreamHostilePeak_TinyNumbers30MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XtreamHostilePeak_DeepNesting30MB(benchmark::State& state)
{
    reportPeak(state, [] {
        QByteArray out(15'000'000, '[');
        return out + QByteArray(15'000'000, ']');
    });
}
BENCHMARK(BM_XtreamHostilePeak_DeepNesting30MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XtreamHostilePeak_LongString30MB(benchmark::State& state)
{
    reportPeak(state, [] { return "[\"" + QByteArray(30'000'000, 'a') + "\"]"; });
}
BENCHMARK(BM_XtreamHostilePeak_LongString30MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XtreamHostilePeak_CutShort30MB(benchmark::State& state)
{
    reportPeak(state, [] { return repeated("[", "{}", ",", ""); });
}
BENCHMARK(BM_XtreamHostilePeak_CutShort30MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XtreamHostilePeak_LargeRefusal30MB(benchmark::State& state)
{
    reportPeak(state, [] { return repeated(R"({"user_info":{"auth":0},"x":[)", "[]", ",", "]}"); });
}
BENCHMARK(BM_XtreamHostilePeak_LargeRefusal30MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XtreamHostilePeak_Commas30MB(benchmark::State& state)
{
    reportPeak(state, [] { return QByteArray(30'000'000, ','); });
}
BENCHMARK(BM_XtreamHostilePeak_Commas30MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
