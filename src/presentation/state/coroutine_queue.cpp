/*
 * Parks suspended coroutines in arrival order and wakes them through queued calls, so waking only
 * schedules work.
 */
#include "presentation/state/coroutine_queue.h"

#include <QMetaObject>

namespace zuvelo {

bool CoroutineQueue::resumeNext()
{
    if (m_waiters.empty())
        return false;
    const std::coroutine_handle<> waiter = m_waiters.front();
    // Taken out before it is scheduled, so a second call reaches the next waiter and not the same
    // handle again.
    m_waiters.pop_front();
    resumeLater(waiter);
    return true;
}

void CoroutineQueue::resumeAll()
{
    std::deque<std::coroutine_handle<>> waiters;
    waiters.swap(m_waiters);
    for (const std::coroutine_handle<> waiter : waiters)
        resumeLater(waiter);
}

void CoroutineQueue::resumeLater(std::coroutine_handle<> waiter)
{
    // From the event loop, not from inside the caller's own step.
    QMetaObject::invokeMethod(
        this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

}  // namespace zuvelo
