// What the soak does in each frame, decided from the frame number alone (and
// a seeded generator for the random jumps), so a failing run can be repeated.
//
// Every sample interval is one epoch that walks through the same phases:
//   sweep      one parameter after the other: every item of an option, the
//              bottom, middle and top of a range, a frame each;
//   materials  debris on, every material in turn for two frames, reveal
//              switched on and off;
//   jumps      random values for random parameters every frame (an extra
//              instance lives through part of it; a second GL context comes
//              and goes once);
//   rest       a frame with every lazily made resource in use (render
//              scaling, debris, reveal), a frame rendered scaled without
//              debris (a debris frame leaves the scaled target alone), then
//              every parameter at its default, so each sample finds the
//              long-lived instance in the same state.
// Host time cycles through running, stalling, jumping back and jumping forward
// in segments of a few dozen frames, independently of the epoch.
//
// Before the first frame the soak takes a warm-up tour of every state the
// schedule can reach (soak_run.cpp): at every size, the sweep and materials
// of an epoch long enough that nothing is squeezed, the extra instance, and
// the rest at the reference size with every lazily made resource in use; the
// second context once. So what is made on first use, or kept from one size
// into the rest, is made before any sample, whatever the interval.
#pragma once

#include <random>
#include <utility>
#include <vector>

#include "headless/param_table.h"

namespace soak {

enum class Phase { kSweep, kMaterials, kJumps, kRest };

struct EpochEvents {
    bool createExtra = false;    // a second instance in the soak's context starts here
    bool destroyExtra = false;   // and ends here
    bool extraAlive = false;     // it renders this frame
    bool secondContext = false;  // an episode in a second GL context runs before this frame
};

class Schedule {
public:
    Schedule(const std::vector<headless::ParamInfo>& params, long epochFrames, unsigned seed);

    Phase PhaseOf(long frame) const;
    EpochEvents EventsOf(long frame) const;

    // The shortest epoch whose sweep and materials take every step (a
    // schedule of that length is the warm-up tour's).
    long UnsqueezedEpoch() const;
    // Where this epoch's jumps and rest begin; the rest's first
    // kEverythingFrames frames have every lazily made resource in use (the
    // last of them without debris, so the main pass uses the scaled target).
    long JumpsStart() const { return jumpsStart_; }
    long RestStart() const { return restStart_; }
    static constexpr long kEverythingFrames = 2;

    // The parameter values for the long-lived instance in `frame` (one value
    // per parameter, index order). Jumps keep the previous frame's values and
    // change a few.
    const std::vector<float>& ValuesFor(long frame);
    // Random values for every parameter (extra instances, second context).
    std::vector<float> RandomValues();

    // Host time for `frame`, given the previous frame's.
    double HostTime(long frame, double previous) const;

private:
    float Default(std::size_t i) const { return params_[i].defaultValue; }
    float RandomValue(std::size_t i);
    // (parameter, value) for each frame of the sweep.
    std::vector<std::pair<std::size_t, float>> sweep_;
    long materialsStart_ = 0, jumpsStart_ = 0, restStart_ = 0;
    int IndexOf(const char* name) const;

    std::vector<headless::ParamInfo> params_;
    long epoch_;
    std::mt19937 rng_;
    std::vector<float> values_;
    int debris_ = -1, material_ = -1, motionMode_ = -1, renderScale_ = -1;
};

}  // namespace soak
