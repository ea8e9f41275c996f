// The performance log of one effect instance. While the process-wide switch
// (PerfSwitch) is on, the instance measures the CPU time of each frame, its GPU
// time with timestamp queries read only when already available, and its frame
// rate, and appends one line to "perf.log" every 5 s window. It never waits for
// the GPU: four query pairs form a ring, and a frame whose pair is still in
// flight simply goes unmeasured on the GPU. Render thread only; no locks.
//
// Frame pipeline, per instance:
//     perf.BeginFrame();                    // right after querying the host viewport
//     ... the eight slots ...
//     PassTimer::Get().EndFrame();
//     perf.EndFrame(viewportW, viewportH, renderScale);   // last thing in the frame
// ReleasePasses:
//     perf.Release();                       // deletes the queries (GL context current)
// Host layer, once, before the first frame:
//     PerfLog::SetPluginName(info.PluginName, sizeof info.PluginName);
#pragma once

#include <cstddef>
#include <cstdint>

#include "diagnostics/clock.h"
#include "diagnostics/gpu_queries.h"
#include "diagnostics/perf_switch.h"

namespace fx::diag {

class PerfLog {
public:
    static constexpr double kInstanceCheckSeconds = 3.0;
    static constexpr double kWindowSeconds = 5.0;
    static constexpr int kRingSize = 4;
    static constexpr std::size_t kNameCapacity = 16;

    // The name printed in every line: the plug-in's 16-character registration
    // field, which need not be terminated. Unset, or null, prints as empty.
    static void SetPluginName(const char* field, std::size_t fieldSize);

    // The process-wide switch, the current GL context and the system clock.
    PerfLog();
    // All three must outlive the instance.
    PerfLog(PerfSwitch& perfSwitch, GpuQueries& queries, const Clock& clock);
    PerfLog(const PerfLog&) = delete;
    PerfLog& operator=(const PerfLog&) = delete;

    void BeginFrame();
    void EndFrame(int viewportWidth, int viewportHeight, float renderScale);
    // Deletes the queries and forgets the frames in flight. Being on and the
    // window's statistics stay; new queries are made at the next BeginFrame.
    void Release();

    bool On() const { return on_; }

private:
    std::uint32_t StartQuery(int pair) const { return queries_[2 * pair]; }
    std::uint32_t EndQuery(int pair) const { return queries_[2 * pair + 1]; }
    void StartWindow(double now);
    void CollectFinishedPairs();
    void WriteLine(double now, int viewportWidth, int viewportHeight, float renderScale);

    PerfSwitch& switch_;
    GpuQueries& gpu_;
    const Clock& clock_;

    bool on_ = false;
    int folder_ = PerfSwitch::kNoFolder;
    double nextCheck_ = 0.0;

    std::uint32_t queries_[2 * kRingSize] = {};
    bool queriesCreated_ = false;
    bool pending_[kRingSize] = {};
    int ring_ = 0;

    double frameStart_ = 0.0;
    double nextWrite_ = 0.0;
    double windowStart_ = 0.0;
    double cpuSumMs_ = 0.0;
    double cpuMaxMs_ = 0.0;
    double gpuSumMs_ = 0.0;
    double gpuMaxMs_ = 0.0;
    int frames_ = 0;
    int gpuSamples_ = 0;
};

}  // namespace fx::diag
