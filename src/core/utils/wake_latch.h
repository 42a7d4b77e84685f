#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>

namespace zuvelo {

// Lets one coroutine wait until something wakes it, or until a time-out. The coroutine is always
// resumed from the event loop, never inside the caller of wake(), and at most once per wait;
// wakes that come while nobody waits are dropped (the waiter checks its condition first).
// Destroying the latch while a coroutine waits leaves that coroutine suspended for good.
class WakeLatch : public QObject {
public:
    explicit WakeLatch(QObject* parent = nullptr);

    void wake() { resumeLater(false); }

    struct Awaiter {
        WakeLatch* latch;
        std::chrono::milliseconds timeout;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        // False when the time-out ended the wait.
        bool await_resume() const noexcept { return !latch->m_timedOut; }
    };
    // co_await latch.wait(timeout): true when woken, false on time-out (negative: no time-out).
    Awaiter wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1))
    {
        return {this, timeout};
    }

private:
    void resumeLater(bool timedOut);

    QTimer m_timer;
    std::coroutine_handle<> m_waiting;
    bool m_resumePending = false;
    bool m_timedOut = false;
};

}  // namespace zuvelo
