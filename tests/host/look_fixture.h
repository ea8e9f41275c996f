// The look as a host sees it: the synthetic keyed performer rendered through
// build/Nacrel.so, with the shaders' clock following the host's so that renders
// repeat exactly.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "host_fixture.h"

namespace {

constexpr int kW = 80;
constexpr int kH = 60;

struct Picture {
    std::vector<uint8_t> px;  // premultiplied RGBA8, bottom-up
    std::vector<uint8_t> in;  // the input it was made from

    size_t Count() const { return px.size() / 4; }
    uint8_t Alpha(size_t i) const { return px[i * 4 + 3]; }
    uint8_t InputAlpha(size_t i) const { return in[i * 4 + 3]; }
};

// Mean of a per-pixel value over the pixels where `where` holds.
template <class Value, class Where>
double MeanOver(const Picture& p, Value value, Where where) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = 0; i < p.Count(); ++i) {
        if (!where(i)) continue;
        sum += value(i);
        ++n;
    }
    return n ? sum / static_cast<double>(n) : 0.0;
}

inline double Hue(double r, double g, double b) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx - mn < 1e-6) return 0.0;
    double h;
    if (mx == r) h = std::fmod((g - b) / (mx - mn), 6.0);
    else if (mx == g) h = (b - r) / (mx - mn) + 2.0;
    else h = (r - g) / (mx - mn) + 4.0;
    return h * 60.0 < 0 ? h * 60.0 + 360.0 : h * 60.0;
}

}  // namespace

class LookTest : public HostTest {
protected:
    void SetUp() override {
        // The shaders' clock follows the host's, so that renders repeat exactly.
        setenv("FX_DEMO_CLOCK", "1", 1);
        HostTest::SetUp();
    }

    // Renders `frames` frames at host times start, start + 1/30, ... and returns the
    // last. A still figure by default; with `moving`, the performer at each host time.
    Picture Render(const std::vector<std::pair<const char*, float>>& settings, double start = 2.0, int frames = 4,
                   headless::FigureBackground bg = headless::FigureBackground::kTransparent, bool moving = false) {
        Picture out;
        headless::InputTexture input;
        MakeInput(input, kW, kH, 0.0, bg);
        out.in = headless::SyntheticFigure(kW, kH, 0.0, bg);
        headless::HostFramebuffer target;
        EXPECT_TRUE(target.Create(kW, kH));
        void* instance = Instantiate(kW, kH);
        if (!instance) return out;
        for (const auto& s : settings) {
            const int index = IndexOf(s.first);
            EXPECT_GE(index, 0) << s.first;
            EXPECT_EQ(plugin_->SetParameter(instance, static_cast<uint32_t>(index), s.second), ffgl::kSuccess);
        }
        for (int f = 0; f < frames; ++f) {
            const double time = start + f / 30.0;
            if (moving) {
                out.in = headless::SyntheticPerformer(kW, kH, time, bg);
                EXPECT_TRUE(input.Upload(out.in));
            }
            plugin_->SetTime(instance, time);
            target.Clear(0, 0, 0, 0);
            headless::CallReport r = headless::ProcessChecked(*plugin_, instance, {&input}, target, {0, 0, kW, kH});
            EXPECT_TRUE(r.Ok()) << r.Describe("process");
        }
        out.px = target.ReadRgba();
        Deinstantiate(instance);
        return out;
    }
};

