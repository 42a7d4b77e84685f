#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <utility>

namespace zuvelo {

// Work the app lets finish before the process ends, but only for a bounded time: a save that is
// still sending when the window closes, the end of the activity session. Each piece of work keeps
// a Hold while it runs; finish() then waits for the holds, never longer than its limit, so a
// backend that does not answer cannot keep the app from closing.
class PendingWork : public QObject {
    Q_OBJECT

public:
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept : m_work(std::exchange(other.m_work, nullptr)) {}
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }

    private:
        friend class PendingWork;
        explicit Hold(PendingWork* work);
        void release();

        // Work may outlive the process's clean-up: a hold released after it counts nothing.
        QPointer<PendingWork> m_work;
    };

    using QObject::QObject;

    Hold hold() { return Hold(this); }
    int count() const { return m_count; }
    // Runs the event loop until no hold is left or the limit has passed; true when none is left.
    bool finish(std::chrono::milliseconds limit);

signals:
    void allReleased();

private:
    int m_count = 0;
};

}  // namespace zuvelo
