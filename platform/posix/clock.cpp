// Clocks: CLOCK_MONOTONIC for measuring (never jumps with the wall clock), the
// realtime clock split into local fields for log timestamps.
#include "../platform.h"

#include <ctime>

namespace platform {

double SteadySeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

LocalTime NowLocal() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm fields{};
    const std::time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &fields);
    return LocalTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,   fields.tm_hour,
                     fields.tm_min,         fields.tm_sec,     static_cast<int>(ts.tv_nsec / 1000000)};
}

}  // namespace platform
