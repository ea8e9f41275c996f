// The plug-in's own pass timer, read through what any host sees of it: with
// FX_PASS_TIMES set when the plug-in loads it prints, every 30 render calls, the
// mean GPU time of each timing slot on standard error. The benchmark points its
// standard error into a file, parses those lines and passes every other line on.
#pragma once

#include <string>

namespace bench {

constexpr int kSlotCount = 8;
// In the timer's order: stab fields hist pre state main blit debris.
extern const char* const kSlotNames[kSlotCount];

class PassTimes {
public:
    // Render calls per line of the timer: a case that makes a multiple of this
    // many calls gets a line of its own.
    static constexpr int kCallsPerLine = 30;

    PassTimes() = default;
    ~PassTimes();  // standard error back where it was
    PassTimes(const PassTimes&) = delete;
    PassTimes& operator=(const PassTimes&) = delete;

    // Sets FX_PASS_TIMES and catches standard error. Call before the plug-in loads.
    bool Start(std::string* error);
    // Reads what was written since the last call, passes on what is not the
    // timer's, and returns the newest line's slot times (ms) if a line came.
    bool TakeLatest(double (&ms)[kSlotCount]);

private:
    int savedStderr_ = -1;
    int captureFd_ = -1;
    long readOffset_ = 0;
    std::string pending_;
};

}  // namespace bench
