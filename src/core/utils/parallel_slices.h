#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace zuvelo {

// Runs body(begin, end) over [0, count) split into contiguous slices, one per thread, for bulk
// decoding of parsed documents that are read-only by then. Small inputs stay on the calling
// thread. An exception of any slice is rethrown here, after every thread has ended.
template <typename Body> void runInSlices(std::size_t count, std::size_t minPerThread, Body&& body)
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads =
        std::clamp<std::size_t>(count / std::max<std::size_t>(minPerThread, 1), 1, cores);
    const std::size_t slice = (count + threads - 1) / std::max<std::size_t>(threads, 1);
    std::vector<std::exception_ptr> errors(threads);
    const auto run = [&](std::size_t index) {
        try {
            const std::size_t begin = index * slice;
            body(begin, std::min(count, begin + slice));
        } catch (...) {
            errors[index] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(threads);
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(run, t);
        run(0);
    }
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

}  // namespace zuvelo
