#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <functional>

#include <utility>

namespace zuvelo {

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

// Qt hands work from one thread to another (thread pool, futures, event queues) under its own
// locks, which the thread sanitizer cannot see as Qt is not built with it. These tell it of such a
// handover, so that it reports only races with what was not handed over. No-ops in other builds.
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

namespace detail {

// A call on its way through the event queue. Each copy marks the handover once it is whole, so
// the copy Qt keeps is handed over with everything it holds; the receiving thread takes it over
// before the call runs, or before the call is destroyed unrun (its receiver gone). The call is
// handed back after it ran, as the sending thread may be the one that destroys it.
template <typename Call> class HandedOverCall {
public:
    explicit HandedOverCall(Call call) : m_call(std::move(call)) { handOver(this); }
    HandedOverCall(const HandedOverCall& other) : m_call(other.m_call) { handOver(this); }
    HandedOverCall(HandedOverCall&& other) noexcept : m_call(std::move(other.m_call)) { handOver(this); }
    HandedOverCall& operator=(const HandedOverCall&) = delete;
    HandedOverCall& operator=(HandedOverCall&&) = delete;
    ~HandedOverCall() { takeOver(this); }

    void operator()()
    {
        takeOver(this);
        m_call();
        handOver(this);
    }

private:
    Call m_call;
};

}  // namespace detail

// Queues call to run on the thread of context, from any thread; dropped if context is gone by
// then. For calls from a thread of our own to the owner's thread and back.
template <typename Call> void postTo(QObject* context, Call call)
{
    QMetaObject::invokeMethod(context, detail::HandedOverCall<Call>(std::move(call)), Qt::QueuedConnection);
}

// Starts job on a thread of the pool, with nothing to wait for (freeing, warming up).
template <typename Job> void startOnPool(QThreadPool& pool, Job job)
{
    pool.start(std::function<void()>(detail::HandedOverCall<Job>(std::move(job))));
}

}  // namespace zuvelo
