#pragma once

#include <QObject>

#include <coroutine>
#include <deque>

namespace zuvelo {

// Coroutines waiting for something to happen, resumed from the event loop in the order they
// began waiting. Unlike awaiting a Qt signal, a waiter is resumed exactly once however often the
// event happens before it runs. Waiters still queued when this is destroyed are never resumed.
class CoroutineQueue : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    struct Awaiter {
        CoroutineQueue& queue;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { queue.m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    // co_await queue.wait(): suspends until resumeNext or resumeAll reaches this waiter.
    Awaiter wait() { return Awaiter{*this}; }
    bool isEmpty() const { return m_waiters.empty(); }
    // The longest waiting one; false when none waits.
    bool resumeNext();
    void resumeAll();

private:
    void resumeLater(std::coroutine_handle<> waiter);

    std::deque<std::coroutine_handle<>> m_waiters;
};

}  // namespace zuvelo
