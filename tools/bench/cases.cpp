#include "bench/cases.h"

#include <string>

#include "bench/frame_loop.h"

namespace bench {
namespace {

struct Size {
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// Output sizes of the default run: each doubles the last, so the table shows
// how the cost grows with pixels. The largest is where the render-scale cases run.
constexpr Size kSizes[] = {{160, 90}, {320, 180}, {640, 360}, {1280, 720}};
constexpr Size kLargest = kSizes[3];
// Full HD and above: minutes per benchmark on llvmpipe.
constexpr Size kLargeSizes[] = {{1920, 1080}};
// Where the presets and the debris cases run: big enough that the look
// shader dominates, small enough to keep the default run short.
constexpr Size kPresetSize = {320, 180};
constexpr Size kDebrisSize = {640, 360};

constexpr const char* kPresets[] = {"Liquid", "Contour", "Mercury", "Ripple", "Foil"};

// Fixed frame counts rather than Google Benchmark's adaptive ones: each run of
// a benchmark function re-instantiates and warms up, which on a software
// renderer costs more than the frames themselves.
int FramesFor(const Size& s) {
    const long pixels = long(s.width) * s.height;
    if (pixels <= 320L * 180) return 30;
    if (pixels <= 640L * 360) return 15;
    return 8;
}

void Add(const std::string& name, const Size& size, std::vector<std::string> settings) {
    Case c{size.width, size.height, std::move(settings)};
    benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& state) { RunCase(state, c); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(FramesFor(size));
}

}  // namespace

void RegisterCases() {
    for (const Size& s : kSizes) Add("Size/" + s.Name(), s, {});
    for (const Size& s : kLargeSizes) Add(std::string(kLargePrefix) + "Size/" + s.Name(), s, {});
    for (const char* p : kPresets) Add("Preset/" + std::string(p) + "/" + kPresetSize.Name(), kPresetSize, {std::string("Preset=") + p});
    Add("RenderScale/Auto/" + kLargest.Name(), kLargest, {"Render_Scale=Auto"});
    Add("RenderScale/50%/" + kLargest.Name(), kLargest, {"Render_Scale=50%"});
    Add("Debris/Off/" + kDebrisSize.Name(), kDebrisSize, {"Material=None", "Debris=0"});
    Add("Debris/Sparks/" + kDebrisSize.Name(), kDebrisSize, {"Material=Sparks", "Debris=1"});
}

}  // namespace bench
