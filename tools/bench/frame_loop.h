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
    double closeness = 1.0;             // the performer's framing (SyntheticPerformer)
    // A second instance with the baseline's settings processes every frame just
    // before the case's own instance: `ratio` is the median over the timed frames of
    // the case's frame over the baseline's, the two under the same load. Two
    // benchmarks timed one after the other can see the machine at different speeds.
    bool paired = false;
    std::vector<std::string> baseline;
};

// Frames processed before timing starts: the first compiles shaders and
// allocates targets, the next few let the analysis fields fill with history.
constexpr int kWarmupFrames = 4;
// Frames after the timed ones whose heap allocations are counted (counting slows
// a frame down, so it never runs in a timed one).
constexpr int kCountedFrames = 4;
// Timed frames: with the others, one line of the pass timer per case.
constexpr int kTimedFrames = 30 - kWarmupFrames - kCountedFrames;
// Copy passes timed after each timed frame.
constexpr int kCopiesPerFrame = 2;

// Instantiates (code 18), sets the parameters (code 8), warms up, checks the
// GL context-state contract on the last warm-up frame, then times each
// iteration as one process call (code 17) followed by glFinish, so the time is
// the wall time of the frame including the wait for the renderer, and after it
// the host's copy pass at the same size the same way. Then counts the heap
// allocations the plug-in's own code makes in a few more frames, and reads the
// pass timer's line for the case. Reports ms_per_frame, fps, copy_ms, copies
// (the median over the timed frames of a frame over the copy passes after it),
// the slots in copy passes (fields, main, ...; not for a paired case, whose
// pass-timer line mixes both instances), allocs_per_frame and, for a paired
// case, ratio. Any failed or contract-breaking call ends the benchmark with
// SkipWithError.
void RunCase(benchmark::State& state, const Case& c);

// The error of a case that came after Ctrl-C and never started; the table
// leaves such cases out (the case that was running says "interrupted").
constexpr const char* kNotRunAfterInterrupt = "not run: interrupted before it began";

// True once any RunCase has ended with SkipWithError, so the program can exit
// non-zero: a script running the bench must not mistake a failure for a result.
bool AnyCaseFailed();

}  // namespace bench
