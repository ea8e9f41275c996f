// The time sources of the diagnostics, behind an interface so that tests can fix
// time and step it by hand.
#pragma once

#include "platform/platform.h"

namespace fx::diag {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds from an arbitrary origin: all intervals and deadlines.
    virtual double SteadySeconds() const = 0;
    // Local wall-clock time: only the timestamp printed in a log line.
    virtual platform::LocalTime Local() const = 0;

    // The operating system's clocks (platform layer).
    static const Clock& System();
};

}  // namespace fx::diag
