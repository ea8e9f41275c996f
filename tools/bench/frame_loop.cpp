#include "bench/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "bench/bench_host.h"
#include "bench/pass_times.h"
#include "headless/alloc_count.h"
#include "headless/checked_calls.h"
#include "headless/frame_io.h"
#include "headless/host_gl.h"
#include "headless/interrupt.h"
#include "headless/state_check.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

bool g_any_failed = false;
// Process calls made in this run: the pass timer prints a line every 30.
long g_calls = 0;

void Fail(benchmark::State& state, const std::string& why) {
    g_any_failed = true;
    state.SkipWithError(why.c_str());
}

// Runs an FFGL call with the contract checked after it; empty when all is well.
std::string Checked(const std::string& what, const std::function<uint32_t()>& call) {
    const headless::FoundState found = headless::SnapshotFoundState();
    const uint32_t result = call();
    const std::vector<std::string> broken = headless::CheckContextState(found);
    if (!broken.empty()) return what + " broke the GL context-state contract: " + headless::JoinLines(broken);
    if (result != ffgl::kSuccess) return what + " failed";
    return {};
}

// Walks the performer's frames forwards then backwards, so the cycle never
// makes the figure jump across the stage (a jump would be a burst of motion
// that a real performer never gives).
int PingPong(long frame) {
    const long period = 2L * (kPerformerFrames - 1);
    const long k = frame % period;
    return static_cast<int>(k < kPerformerFrames ? k : period - k);
}

// Everything a host does between two process calls: new input, time, beat,
// a cleared target. Done outside the timed span, then flushed to completion so
// none of it is billed to the next frame.
std::string PrepareFrame(BenchHost& host, void* instance, headless::InputTexture& input,
                         headless::HostFramebuffer& target, const std::vector<std::vector<uint8_t>>& frames,
                         long frame) {
    std::string error;
    if (!input.Upload(frames[PingPong(frame)], &error)) return "input upload: " + error;
    const double seconds = frame / kFps;
    headless::Plugin& plugin = host.Plugin();
    if (host.WantsTime() && plugin.SetTime(instance, seconds) != ffgl::kSuccess) return "set time (code 20) failed";
    // A steady 120 bpm in 4/4, as a host playing a track would send it.
    constexpr double kBpm = 120.0, kBeatsPerBar = 4.0;
    const double bars = seconds * kBpm / 60.0 / kBeatsPerBar;
    const float bar_phase = static_cast<float>(bars - static_cast<long>(bars));
    if (plugin.SetBeatInfo(instance, static_cast<float>(kBpm), bar_phase) != ffgl::kSuccess)
        return "beat info (code 38) failed";
    target.Clear(0, 0, 0, 0);
    headless::GL().Finish();
    return {};
}

// The middle value (the mean of the two middle ones for an even count); reorders
// the values.
double Median(std::vector<double>& values) {
    const size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + half, values.end());
    const double upper = values[half];
    if (values.size() % 2 != 0) return upper;
    return (*std::max_element(values.begin(), values.begin() + half) + upper) / 2.0;
}

// The process call the way ProcessChecked makes it, minus the state check,
// which walks every texture unit and would cost more than a small frame.
uint32_t ProcessUnchecked(headless::Plugin& plugin, void* instance, const headless::InputTexture& input,
                          const headless::HostFramebuffer& target) {
    ++g_calls;
    const headless::HostGL& gl = headless::GL();
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.Fbo());
    gl.Viewport(0, 0, target.Width(), target.Height());
    return plugin.Process(instance, {input.Describe()}, target.Fbo());
}

// Sets "Name=Value" parameters on an instance, each call checked; an error or empty.
std::string Apply(BenchHost& host, void* instance, const std::vector<std::string>& settings) {
    for (const std::string& s : settings) {
        headless::ParamSetting setting;
        std::string error;
        if (!host.Resolve(s, &setting, &error)) return error;
        error = Checked("set parameter (code 8) " + s,
                        [&] { return host.Plugin().SetParameter(instance, setting.index, setting.value); });
        if (!error.empty()) return error;
    }
    return {};
}

// Runs the frames; returns an error or empty. Split from RunCase so that the
// instances are de-instantiated on every path. `baseline` is null unless the case
// is paired.
std::string Measure(benchmark::State& state, BenchHost& host, void* instance, void* baseline, const Case& c,
                    headless::InputTexture& input, headless::HostFramebuffer& target) {
    headless::Plugin& plugin = host.Plugin();
    if (std::string e = Apply(host, instance, c.settings); !e.empty()) return e;
    if (baseline != nullptr) {
        if (std::string e = Apply(host, baseline, c.baseline); !e.empty()) return "baseline: " + e;
    }

    const auto& frames = host.PerformerFrames(c.width, c.height, c.closeness);
    const ffgl::FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height)};
    long frame = 0;
    for (; frame < kWarmupFrames; ++frame) {
        for (void* each : {baseline, instance}) {
            if (each == nullptr) continue;
            if (headless::Interrupted()) return "interrupted";
            if (std::string e = PrepareFrame(host, each, input, target, frames, frame); !e.empty()) return e;
            const bool last = frame == kWarmupFrames - 1;
            if (last) {
                ++g_calls;
                const headless::CallReport r = headless::ProcessChecked(plugin, each, {&input}, target, viewport);
                if (!r.Ok()) return r.Describe("process (code 17)");
            } else if (ProcessUnchecked(plugin, each, input, target) != ffgl::kSuccess) {
                return "process (code 17) failed while warming up";
            }
        }
    }
    if (const auto errors = headless::DrainGlErrors(); !errors.empty())
        state.SetLabel("GL errors pending after warm-up: " + headless::JoinLines(errors));

    double total = 0, copyTotal = 0;
    // Each frame over the copies that follow it: both see the same load on the
    // machine, and the median leaves out the frames a burst of other work stretched.
    std::vector<double> ratios;
    ratios.reserve(static_cast<size_t>(state.max_iterations));
    std::vector<double> overBaseline;
    overBaseline.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        if (headless::Interrupted()) return "interrupted";
        double baselineSeconds = 0;
        if (baseline != nullptr) {
            if (std::string e = PrepareFrame(host, baseline, input, target, frames, frame); !e.empty()) return e;
            const Clock::time_point start = Clock::now();
            const uint32_t result = ProcessUnchecked(plugin, baseline, input, target);
            headless::GL().Finish();
            baselineSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (result != ffgl::kSuccess) return "baseline: process (code 17) failed at frame " + std::to_string(frame);
        }
        if (std::string e = PrepareFrame(host, instance, input, target, frames, frame++); !e.empty()) return e;
        const Clock::time_point start = Clock::now();
        const uint32_t result = ProcessUnchecked(plugin, instance, input, target);
        headless::GL().Finish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (result != ffgl::kSuccess) return "process (code 17) failed at frame " + std::to_string(frame - 1);
        state.SetIterationTime(seconds);
        total += seconds;
        if (baselineSeconds > 0) overBaseline.push_back(seconds / baselineSeconds);
        // The floor, interleaved so that both see the same load on the machine.
        double copies = 0;
        for (int i = 0; i < kCopiesPerFrame; ++i) {
            const Clock::time_point copyStart = Clock::now();
            host.Copy().Draw(input, target);
            headless::GL().Finish();
            copies += std::chrono::duration<double>(Clock::now() - copyStart).count();
        }
        copyTotal += copies;
        if (copies > 0) ratios.push_back(seconds * kCopiesPerFrame / copies);
    }

    // Steady-state allocations of the plug-in's own code, then frames up to the
    // pass timer's next line, so that the line covers this case alone.
    long allocations = 0;
    for (int i = 0; i < kCountedFrames || g_calls % PassTimes::kCallsPerLine != 0; ++i) {
        if (std::string e = PrepareFrame(host, instance, input, target, frames, frame++); !e.empty()) return e;
        const bool counted = i < kCountedFrames;
        if (counted) headless::alloc::Begin();
        const uint32_t result = ProcessUnchecked(plugin, instance, input, target);
        if (counted) allocations += headless::alloc::End();
        if (result != ffgl::kSuccess) return "process (code 17) failed at frame " + std::to_string(frame - 1);
    }
    headless::GL().Finish();

    const double frames_timed = static_cast<double>(state.iterations());
    if (frames_timed > 0 && total > 0) {
        const double copyMs = copyTotal * 1000.0 / (frames_timed * kCopiesPerFrame);
        state.counters["ms_per_frame"] = total * 1000.0 / frames_timed;
        state.counters["fps"] = frames_timed / total;
        state.counters["copy_ms"] = copyMs;
        state.counters["copies"] = ratios.empty() ? total * 1000.0 / frames_timed / copyMs : Median(ratios);
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / kCountedFrames;
        if (!overBaseline.empty()) state.counters["ratio"] = Median(overBaseline);
        double slotMs[kSlotCount];
        if (host.Timer() && host.Timer()->TakeLatest(slotMs) && baseline == nullptr) {
            for (int i = 0; i < kSlotCount; ++i) state.counters[kSlotNames[i]] = slotMs[i] / copyMs;
        }
    }
    return {};
}

}  // namespace

bool AnyCaseFailed() { return g_any_failed; }

void RunCase(benchmark::State& state, const Case& c) {
    // After Ctrl-C the cases still to come are let go at once (Google
    // Benchmark has no way to stop its list): each would make its host frames,
    // its performer and an instance first, seconds apiece on a large size.
    if (headless::Interrupted()) {
        state.SkipWithError(kNotRunAfterInterrupt);
        return;
    }
    BenchHost* host = Host();
    if (host == nullptr) {
        Fail(state, "no plug-in loaded");
        return;
    }
    headless::InputTexture input;
    headless::HostFramebuffer target;
    std::string error;
    if (!input.Create(c.width, c.height, 0, 0, &error) || !target.Create(c.width, c.height, &error)) {
        Fail(state, "host frame: " + error);
        return;
    }
    const ffgl::FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height)};
    headless::InstanceReport made[2];
    for (int i = 0; i < (c.paired ? 2 : 1); ++i) {
        made[i] = headless::InstantiateChecked(host->Plugin(), viewport);
        if (!made[i].Ok()) {
            error = made[i].Describe();
            break;
        }
    }
    if (error.empty()) error = Measure(state, *host, made[0].instance, made[1].instance, c, input, target);
    for (const headless::InstanceReport& m : made) {
        if (m.instance == nullptr) continue;
        const headless::CallReport gone = headless::DeinstantiateChecked(host->Plugin(), m.instance);
        if (error.empty() && !gone.Ok()) error = gone.Describe("de-instantiate (code 19)");
    }
    if (!error.empty()) Fail(state, error);
}

}  // namespace bench
