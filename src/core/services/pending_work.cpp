/*
 * Counts holds as they are taken and released, and lets finish() run a nested event loop until the
 * count reaches zero or a timer fires.
 */
#include "core/services/pending_work.h"

#include <QEventLoop>
#include <QTimer>

namespace zuvelo {

PendingWork::Hold::Hold(PendingWork* work) : m_work(work)
{
    ++work->m_count;
}

PendingWork::Hold& PendingWork::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        release();
        m_work = std::exchange(other.m_work, nullptr);
    }
    return *this;
}

void PendingWork::Hold::release()
{
    PendingWork* work = m_work;
    m_work = nullptr;
    if (work && --work->m_count == 0)
        emit work->allReleased();
}

bool PendingWork::finish(std::chrono::milliseconds limit)
{
    // Without this, finish() would sit out the whole limit: with nothing held, no release is left
    // to emit allReleased.
    if (m_count == 0)
        return true;
    QEventLoop loop;
    connect(this, &PendingWork::allReleased, &loop, &QEventLoop::quit);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    return m_count == 0;
}

}  // namespace zuvelo
