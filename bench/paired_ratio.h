#pragma once

// A road against its baseline, measured in alternating pairs in one run: the machine's load
// shifts both halves of a pair alike, so the median of the per-pair ratios holds where either
// time alone does not. Reported with the load average the run met and the cores it had.
#include "core/utils/worker_pool.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace zuvelo::bench {

// CPU seconds of the whole process, every thread counted.
inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The one-minute load average of the machine.
inline double loadAverage()
{
    double load = 0;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

class PairedRatio {
public:
    // Times road() and then baseline(), once per iteration; tidy() runs untimed after the road.
    template <typename Road, typename Tidy, typename Baseline>
    void measure(benchmark::State& state, Road&& road, Tidy&& tidy, Baseline&& baseline)
    {
        using Clock = std::chrono::steady_clock;
        m_load.push_back(loadAverage());
        for (auto _ : state) {
            const double cpu0 = processCpuSeconds();
            const auto t0 = Clock::now();
            road();
            const auto t1 = Clock::now();
            const double cpu1 = processCpuSeconds();
            state.PauseTiming();
            tidy();
            state.ResumeTiming();
            const double cpu2 = processCpuSeconds();
            const auto t2 = Clock::now();
            baseline();
            const auto t3 = Clock::now();
            const double cpu3 = processCpuSeconds();
            const double roadSeconds = std::chrono::duration<double>(t1 - t0).count();
            const double baseSeconds = std::chrono::duration<double>(t3 - t2).count();
            m_road.push_back(roadSeconds);
            m_base.push_back(baseSeconds);
            m_ratio.push_back(roadSeconds / baseSeconds);
            m_cpuRatio.push_back((cpu1 - cpu0) / (cpu3 - cpu2));
        }
        m_load.push_back(loadAverage());
        measureCores(baseline);
    }

    // Counters: road_ms and base_ms (medians), ratio (median of the pairs' wall-clock ratios),
    // cpu_ratio (the same for CPU time of the whole process), cores and load (the average of the
    // load averages at the start and the end); core_fast_ms and core_slow_ms, the baseline alone
    // on the fastest and the slowest usable core.
    void report(benchmark::State& state, const std::string& road, const std::string& base) const
    {
        state.counters[road + "_ms"] = median(m_road) * 1e3;
        state.counters[base + "_ms"] = median(m_base) * 1e3;
        state.counters["ratio"] = median(m_ratio);
        state.counters["cpu_ratio"] = median(m_cpuRatio);
        state.counters["cores"] = double(usableCores());
        double load = 0;
        for (const double l : m_load)
            load += l;
        state.counters["load"] = m_load.empty() ? 0 : load / double(m_load.size());
        if (!m_coreBest.empty()) {
            state.counters["core_fast_ms"] = *std::ranges::min_element(m_coreBest) * 1e3;
            state.counters["core_slow_ms"] = *std::ranges::max_element(m_coreBest) * 1e3;
        }
    }

private:
    // The baseline on each usable core in turn, best of three. Virtual cores can differ by half
    // in speed; a road on two of them against a baseline on one then reads by which core the
    // baseline met, and these two figures show it.
    template <typename Baseline> void measureCores(Baseline& baseline)
    {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed))
                continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0)
                continue;
            double best = std::numeric_limits<double>::max();
            for (int run = 0; run < 3; ++run) {
                const auto t0 = std::chrono::steady_clock::now();
                baseline();
                best = std::min(best,
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            }
            m_coreBest.push_back(best);
        }
        sched_setaffinity(0, sizeof allowed, &allowed);
    }

    std::vector<double> m_road, m_base, m_ratio, m_cpuRatio, m_load, m_coreBest;
};

}  // namespace zuvelo::bench
