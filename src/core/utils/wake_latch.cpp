/*
 * Suspends a coroutine and resumes it through the event loop; wake() and the timer both end in
 * resumeLater, where the first to arrive decides the result.
 */
#include "core/utils/wake_latch.h"

namespace zuvelo {

WakeLatch::WakeLatch(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { resumeLater(true); });
}

void WakeLatch::Awaiter::await_suspend(std::coroutine_handle<> handle)
{
    latch->m_waiting = handle;
    latch->m_timedOut = false;
    if (timeout.count() >= 0)
        latch->m_timer.start(timeout);
}

void WakeLatch::resumeLater(bool timedOut)
{
    if (!m_waiting || m_resumePending)
        return;
    m_resumePending = true;
    m_timedOut = timedOut;
    m_timer.stop();
    // Queued with this latch as context: dropped if the latch is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_resumePending = false;
            // The handle is cleared before resuming, because the coroutine may wait on this latch
            // again before resume() returns.
            if (auto handle = std::exchange(m_waiting, {}))
                handle.resume();
        },
        Qt::QueuedConnection);
}

}  // namespace zuvelo
