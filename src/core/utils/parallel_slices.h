#pragma once

#include "core/utils/worker_pool.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

namespace zuvelo {

// Runs body(begin, end) over [0, count) split into contiguous slices, one per usable core, for
// bulk decoding of parsed documents that are read-only by then; the slices run on the calling
// thread and the worker pool's. Small inputs stay on the calling thread. An exception of any
// slice is rethrown here, after every slice has ended.
template <typename Body> void runInSlices(std::size_t count, std::size_t minPerThread, Body&& body)
{
    const std::size_t threads =
        std::clamp<std::size_t>(count / std::max<std::size_t>(minPerThread, 1), 1, usableCores());
    const std::size_t slice = (count + threads - 1) / std::max<std::size_t>(threads, 1);
    std::vector<std::exception_ptr> errors(threads);
    WorkerPool::run(threads, [&](std::size_t index) {
        try {
            const std::size_t begin = index * slice;
            body(begin, std::min(count, begin + slice));
        } catch (...) {
            errors[index] = std::current_exception();
        }
    });
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

}  // namespace zuvelo
