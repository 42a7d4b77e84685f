#pragma once

#include <chrono>

namespace zuvelo {

// Every interval and age in the app reads time through a Clock, so tests move time instead of
// sleeping.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;

    // The process-wide wall clock.
    static const Clock& system();
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = TimePoint{std::chrono::seconds{1'700'000'000}}) : m_now(start) {}
    TimePoint now() const override { return m_now; }
    void advance(std::chrono::system_clock::duration d) { m_now += d; }
    void set(TimePoint t) { m_now = t; }

private:
    TimePoint m_now;
};

}  // namespace zuvelo
