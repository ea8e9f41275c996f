/*
 * Supplies the process-wide Clock, which forwards to the platform layer's steady and local clocks;
 * built once, on the first call to System.
 */
#include "diagnostics/clock.h"

namespace fx::diag {

namespace {

class SystemClock final : public Clock {
public:
    double SteadySeconds() const override { return platform::SteadySeconds(); }
    platform::LocalTime Local() const override { return platform::NowLocal(); }
};

}  // namespace

const Clock& Clock::System() {
    static const SystemClock clock;
    return clock;
}

}  // namespace fx::diag
