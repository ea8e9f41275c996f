#include "bench/cases.h"

#include <string>

#include "bench/frame_loop.h"

namespace bench {
namespace {

struct Size {
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// Output sizes of the default run; the largest is where a live show runs most.
constexpr Size kSizes[] = {{640, 360}, {1280, 720}, {1920, 1080}};
// 4K: minutes per benchmark on a software renderer.
constexpr Size kLargeSizes[] = {{2560, 1440}, {3840, 2160}};
// Where the presets and the debris cases run: big enough that the look
// shader dominates, small enough to keep the default run short.
constexpr Size kPresetSize = {640, 360};
constexpr Size kDebrisSize = {640, 360};
constexpr Size kRenderScaleSize = {1280, 720};
// The close shot: the performer 1.6 times larger, from the knees to the head.
constexpr double kCloseShot = 1.6;

constexpr const char* kPresets[] = {"Liquid", "Contour", "Mercury", "Ripple", "Foil"};
// Debris on at its default amount: pieces that draw differently.
constexpr const char* kDebrisMaterials[] = {"Auto", "Fragment", "Water", "Sparks"};

void Add(const std::string& name, const Size& size, std::vector<std::string> settings, double closeness = 1.0,
         const std::vector<std::string>* baseline = nullptr) {
    Case c{size.width, size.height, std::move(settings), closeness};
    if (baseline != nullptr) {
        c.paired = true;
        c.baseline = *baseline;
    }
    // A fixed frame count rather than Google Benchmark's adaptive one: each run
    // re-instantiates and warms up, which on a software renderer costs more
    // than the frames themselves.
    benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& state) { RunCase(state, c); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kTimedFrames);
}

}  // namespace

void RegisterCases() {
    for (const Size& s : kSizes) Add("Size/" + s.Name(), s, {});
    for (const Size& s : kLargeSizes) Add(std::string(kLargePrefix) + "Size/" + s.Name(), s, {});
    for (const char* p : kPresets) {
        Add("Preset/" + std::string(p) + "/" + kPresetSize.Name(), kPresetSize, {std::string("Preset=") + p});
    }
    Add("Debris/Off/" + kDebrisSize.Name(), kDebrisSize, {"Material=None"});
    for (const char* m : kDebrisMaterials) {
        Add("Debris/" + std::string(m) + "/" + kDebrisSize.Name(), kDebrisSize, {std::string("Material=") + m});
    }
    // Debris against the frame without it, on a performer framed from nearer so
    // that its body fills much of a 1080p frame, as in a live show's close shot.
    for (const char* m : {"None", "Auto"}) {
        Add(std::string(kLargePrefix) + "Close/Debris/" + (std::string(m) == "None" ? "Off" : m) + "/1920x1080",
            {1920, 1080}, {std::string("Material=") + m}, kCloseShot);
    }
    // The same two, each frame of one beside the same frame of the other.
    const std::vector<std::string> off = {"Material=None"};
    Add(std::string(kLargePrefix) + "Close/Debris/AutoOverOff/1920x1080", {1920, 1080}, {"Material=Auto"}, kCloseShot,
        &off);
    Add("RenderScale/Auto/" + kRenderScaleSize.Name(), kRenderScaleSize, {"Render_Scale=Auto"});
    Add("RenderScale/50%/" + kRenderScaleSize.Name(), kRenderScaleSize, {"Render_Scale=50%"});
}

}  // namespace bench
