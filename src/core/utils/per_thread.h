#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zuvelo {

// One T per thread for a bulk step whose pieces go to whichever threads take them: a thread's
// first mine() makes its own from the given arguments, later calls on that thread return it. The
// T's live as long as this (a handful of threads: a short list beats a map).
template <typename T> class PerThread {
public:
    template <typename... Args> T& mine(Args&&... args)
    {
        const std::thread::id self = std::this_thread::get_id();
        std::lock_guard lock(m_mutex);
        for (const auto& [owner, own] : m_own)
            if (owner == self)
                return *own;
        return *m_own.emplace_back(self, std::make_unique<T>(std::forward<Args>(args)...)).second;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::thread::id, std::unique_ptr<T>>> m_own;
};

}  // namespace zuvelo
