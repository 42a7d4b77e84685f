#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zuvelo {

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace detail {

// The pool and the future hand the job and its outcome from one thread to the other under Qt's
// own locks, which the thread sanitizer cannot see (Qt is not built with it): each handover is
// told to it, so that it reports only races of the job with what it did not hand over.
inline void handOver([[maybe_unused]] void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(token);
#endif
}

inline void takeOver([[maybe_unused]] void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(token);
#endif
}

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
    std::function<void()> task = [outcome, promise, job = std::forward<Job>(job)]() mutable {
        detail::takeOver(outcome.get());
        try {
            if constexpr (std::is_void_v<T>)
                job();
            else
                outcome->value.emplace(job());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        detail::handOver(outcome.get());
        promise->finish();
    };
    detail::handOver(outcome.get());
    pool.start(std::move(task));
    return detail::awaitWorker<T>(std::move(outcome), std::move(done));
}

}  // namespace zuvelo
