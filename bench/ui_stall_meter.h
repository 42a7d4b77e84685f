#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>

namespace zuvelo::bench {

// The longest gap between two ticks of a 1 ms timer on the UI thread, per window of the road, the
// most CPU time the UI thread used within one gap, and how many gaps held more than a frame of it:
// a long gap with little CPU is the thread waiting for a core (a busy machine), not work of its own.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            m_longest = std::max(m_longest, now - m_last);
            m_busiest = std::max(m_busiest, cpu - m_lastCpu);
            m_overFrame += cpu - m_lastCpu > kFrameNs;
            m_last = now;
            m_lastCpu = cpu;
            if (onTick)
                onTick();
        });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    struct Window {
        double longestMs = 0;       // the longest gap
        double busiestCpuMs = 0;    // the most CPU used in one gap
        qint64 stepsOverFrame = 0;  // gaps in which the thread itself worked longer than a frame
    };
    // The figures since the last call.
    Window take()
    {
        const Window window{double(m_longest) / 1e6, double(m_busiest) / 1e6, m_overFrame};
        m_longest = 0;
        m_busiest = 0;
        m_overFrame = 0;
        return window;
    }
    std::function<void()> onTick;

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    static constexpr qint64 kFrameNs = 16'000'000;

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longest = 0;
    qint64 m_busiest = 0;
    qint64 m_overFrame = 0;
};

// Runs the UI thread's loop until `done` holds or the deadline passes; false on the deadline.
inline bool spinUntil(const std::function<bool()>& done, std::chrono::seconds deadline)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > std::chrono::milliseconds(deadline).count())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

}  // namespace zuvelo::bench
