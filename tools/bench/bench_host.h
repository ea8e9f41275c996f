// The one GL context and plug-in a benchmark run shares.
//
// Loading, initialising and reading the parameter table happen once per
// process: they are not per-frame costs, and llvmpipe makes them slow enough
// that repeating them per benchmark would eat the time budget.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/copy_pass.h"
#include "bench/pass_times.h"
#include "headless/egl_context.h"
#include "headless/param_table.h"
#include "headless/plugin.h"

namespace bench {

class BenchHost {
public:
    // Makes the context current, loads `plugin_path`, initialises it (code
    // 34, contract checked), reads its parameters and makes the copy pass. Null
    // with *error on failure. `passTimes` (may be null) is the pass timer's
    // reader, started before the plug-in loads.
    static std::unique_ptr<BenchHost> Open(const std::string& plugin_path, PassTimes* passTimes, std::string* error);
    ~BenchHost();  // de-initialises (code 2)

    headless::Plugin& Plugin() { return *plugin_; }
    const std::string& Renderer() const { return context_->RendererString(); }
    bool WantsTime() const { return wants_time_; }
    const CopyPass& Copy() const { return *copy_; }
    PassTimes* Timer() { return pass_times_; }
    // "Name=Value" resolved against the plug-in's own table.
    bool Resolve(const std::string& assignment, headless::ParamSetting* out, std::string* error) const;

    // The performer's frames at w×h seen from `closeness` (SyntheticPerformer),
    // made on first use and kept for later benchmarks of the same size and
    // framing (drawing them costs far more CPU than uploading them).
    const std::vector<std::vector<uint8_t>>& PerformerFrames(int width, int height, double closeness);

private:
    BenchHost() = default;

    std::unique_ptr<headless::GlContext> context_;
    std::unique_ptr<headless::Plugin> plugin_;
    std::unique_ptr<CopyPass> copy_;
    PassTimes* pass_times_ = nullptr;
    std::vector<headless::ParamInfo> params_;
    bool initialised_ = false;
    bool wants_time_ = false;
    std::map<std::tuple<int, int, double>, std::vector<std::vector<uint8_t>>> frames_;
};

// The process-wide host, opened by main before any benchmark runs.
BenchHost* Host();
void SetHost(BenchHost* host);

// Frame rate of the simulated show: host time advances by 1/kFps per frame.
constexpr double kFps = 30.0;
// Performer frames cycled through; at kFps they cover a stretch of the
// routine where the figure walks across the stage.
constexpr int kPerformerFrames = 24;
// Where in the performer's routine the cycle starts (seconds).
constexpr double kPerformerStart = 1.0;

}  // namespace bench
