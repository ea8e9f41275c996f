// The pass timer: the GPU time of each timing slot, averaged over 30 render calls
// and printed to standard error. A developer tool, switched on by FX_PASS_TIMES
// being set (to anything, even empty) when the library is loaded; reading its
// results waits for the GPU every frame, so it costs a lot while on and nothing
// while off.
//
// One timer serves all instances: the 30 calls and the averages cover every
// instance's frames together. Render thread only; no locks.
//
// Frame pipeline, per render call:
//     PassTimer& timer = PassTimer::Get();
//     timer.OpenSlot(Slot::Stab);    ... stab work, if any ...
//     timer.OpenSlot(Slot::Fields);  ... and so on, every slot in order, also
//                                        those whose work is skipped ...
//     timer.OpenSlot(Slot::Debris);  ...
//     timer.EndFrame();              // at the end, before PerfLog::EndFrame
#pragma once

#include <cstdint>
#include <cstdio>

#include "diagnostics/gpu_queries.h"
#include "diagnostics/slots.h"

namespace fx::diag {

class PassTimer {
public:
    static constexpr int kCallsPerLine = 30;

    // The process-wide timer: GL queries, standard error, on or off as decided at load.
    static PassTimer& Get();
    // True when FX_PASS_TIMES is set, whatever its value.
    static bool EnabledFromEnvironment();

    // A timer of its own (tests): `sink` receives the lines and must outlive it;
    // a null sink means the process's standard error.
    PassTimer(bool enabled, GpuQueries& queries, std::FILE* sink);
    PassTimer(const PassTimer&) = delete;
    PassTimer& operator=(const PassTimer&) = delete;

    bool On() const { return enabled_; }

    // Ends the open slot's measurement, if any, and starts `slot`'s.
    void OpenSlot(Slot slot);
    // Ends the last measurement, collects the call's results (waiting for the GPU)
    // and prints the averages every kCallsPerLine calls.
    void EndFrame();

private:
    const bool enabled_;
    GpuQueries& gpu_;
    std::FILE* const sink_;
    // The queries are generated in the first context that renders and live until
    // the process ends, like the timer itself.
    std::uint32_t queries_[kSlotCount] = {};
    bool queriesCreated_ = false;
    void* queryContext_ = nullptr;  // the GL context the queries were made in
    bool measured_[kSlotCount] = {};
    double accumulatedMs_[kSlotCount] = {};
    int openSlot_ = -1;
    int calls_ = 0;
};

}  // namespace fx::diag
