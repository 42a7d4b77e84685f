#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace zuvelo {

// The cores this process may run on: fewer than the machine has when it is pinned to some
// (taskset, a container's CPU set), and then more threads would only take turns on them.
inline std::size_t usableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::size_t(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Threads for bulk work (parsing, decoding, searching a catalogue), started on first use and kept
// for the life of the process: a parallel step hands its parts to them instead of starting
// threads of its own, which a search does on every key press. The caller works on its own parts
// too and takes any part no helper has taken yet, so a step started from inside another (or
// while every helper is busy) still finishes, on the caller alone if need be.
class WorkerPool {
public:
    // Runs part(i) for every i in [0, parts), on the calling thread and up to parts - 1 helpers,
    // and returns once all have run. part must not throw.
    static void run(std::size_t parts, const std::function<void(std::size_t)>& part)
    {
        if (parts == 0)
            return;
        if (parts == 1) {
            part(0);
            return;
        }
        const auto job = std::make_shared<Job>(parts, part);
        instance().post(job, parts - 1);
        job->work();
        std::unique_lock lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done == job->parts; });
    }

private:
    struct Job {
        Job(std::size_t count, const std::function<void(std::size_t)>& body) : parts(count), part(body) {}

        // Takes parts until none is left.
        void work()
        {
            for (std::size_t i = next++; i < parts; i = next++) {
                part(i);
                std::lock_guard lock(mutex);
                if (++done == parts)
                    finished.notify_all();
            }
        }

        const std::size_t parts;
        const std::function<void(std::size_t)>& part;  // the caller's, which waits for every part
        std::atomic<std::size_t> next = 0;
        std::size_t done = 0;  // under mutex
        std::mutex mutex;
        std::condition_variable finished;
    };

    static WorkerPool& instance()
    {
        // Never destroyed: helpers may still wait for work while the process exits.
        static WorkerPool* pool = new WorkerPool(usableCores() - 1);
        return *pool;
    }

    explicit WorkerPool(std::size_t helpers) : m_helpers(helpers)
    {
        for (std::size_t i = 0; i < helpers; ++i)
            std::thread([this] { serve(); }).detach();
    }

    void post(const std::shared_ptr<Job>& job, std::size_t helpers)
    {
        helpers = std::min(helpers, m_helpers);
        if (helpers == 0)
            return;
        {
            std::lock_guard lock(m_mutex);
            for (std::size_t i = 0; i < helpers; ++i)
                m_queue.push_back(job);
        }
        if (helpers == 1)
            m_wake.notify_one();
        else
            m_wake.notify_all();
    }

    [[noreturn]] void serve()
    {
        while (true) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_queue.empty(); });
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // A job whose parts are all taken is only dropped; the shared hold keeps it valid
            // here even when its caller has returned.
            if (job->next.load() < job->parts)
                job->work();
        }
    }

    const std::size_t m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
};

}  // namespace zuvelo
