#pragma once

#include "core/utils/thread_handover.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zuvelo {

namespace detail {

template <typename T> struct WorkerOutcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<T> awaitWorker(std::shared_ptr<WorkerOutcome<T>> outcome, QFuture<void> done)
{
    co_await done;
    takeOver(outcome.get());
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>) {
        T result = std::move(*outcome->value);
        co_return result;
    }
}

}  // namespace detail

// Runs job on a thread of the pool and resumes the awaiting coroutine on its own thread with the
// result, or rethrows there what job threw. job must not touch objects of the calling thread.
// Callers pass a named job (std::move(job)), never a lambda written inside the co_await: GCC 12
// destroys the captures of such a temporary twice.
template <typename Job> QCoro::Task<std::invoke_result_t<Job&>> runOnWorker(QThreadPool& pool, Job&& job)
{
    using T = std::invoke_result_t<Job&>;
    auto outcome = std::make_shared<detail::WorkerOutcome<T>>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    startOnPool(pool, [outcome, promise, job = std::forward<Job>(job)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                job();
            else
                outcome->value.emplace(job());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        handOver(outcome.get());
        promise->finish();
    });
    return detail::awaitWorker<T>(std::move(outcome), std::move(done));
}

}  // namespace zuvelo
