/*
 * Provides one shared clock without state over the system's wall clock, built on the first
 * system() call.
 */
#include "core/utils/clock.h"

namespace zuvelo {
namespace {
class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};
}  // namespace

const Clock& Clock::system()
{
    static const SystemClock clock;
    return clock;
}

}  // namespace zuvelo
