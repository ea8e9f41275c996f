// One benchmark: an instance of the plug-in at one output size with some
// parameters set, driven by the moving performer, timed frame by frame.
#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

struct Case {
    int width = 0, height = 0;
    std::vector<std::string> settings;  // "Name=Value", applied after instantiate
};

// Frames processed before timing starts: the first compiles shaders and
// allocates targets, the next few let the analysis fields fill with history.
constexpr int kWarmupFrames = 4;

// Instantiates (code 18), sets the parameters (code 8), warms up, checks the
// GL context-state contract on the last warm-up frame, then times each
// iteration as one process call (code 17) followed by glFinish, so the time is
// the wall time of the frame including the wait for the renderer. Reports
// ms_per_frame and fps counters. Any failed or contract-breaking call ends the
// benchmark with SkipWithError.
void RunCase(benchmark::State& state, const Case& c);

// True once any RunCase has ended with SkipWithError, so the program can exit
// non-zero: a script running the bench must not mistake a failure for a result.
bool AnyCaseFailed();

}  // namespace bench
