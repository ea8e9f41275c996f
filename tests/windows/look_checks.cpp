// Rendered frames through the DLL: the keyed synthetic performer becomes opaque
// metal, the empty corners stay transparent, output is valid premultiplied
// colour, for every preset; palettes change the colour as named.
#include <algorithm>
#include <utility>

#include "cases.h"
#include "host_session.h"
#include "pixels.h"

namespace wintest {
namespace {

// Every picture here is kW by kH, so a complete readback holds 80 * 60 * 4 = 19200 bytes; the size
// check in the preset case compares against exactly this.
constexpr int kW = 80;
constexpr int kH = 60;

// Output and input are kept together so the statistics can look at the output only where the input
// pixel was opaque; both stay empty when Render stops early.
struct Picture {
    std::vector<uint8_t> px;  // output
    std::vector<uint8_t> in;  // the input it was made from
};

// `frames` frames with the given settings, host times 2.0, 2.033, ...; the last frame.
Picture Render(HostSession& s, const std::vector<std::pair<const char*, float>>& settings, int frames = 3,
               headless::FigureBackground background = headless::FigureBackground::kTransparent) {
    // Each early return leaves px empty, and callers catch this through their size check or
    // WREQUIRE on emptiness.
    Picture out;
    headless::InputTexture input;
    if (!s.MakeInput(input, kW, kH, 0.0, background)) return out;
    // Built with the same size, time 0.0 and background as the input texture, so byte i of `in`
    // lines up with byte i of `px`.
    out.in = headless::SyntheticFigure(kW, kH, 0.0, background);
    headless::HostFramebuffer target;
    if (!WCHECK(target.Create(kW, kH))) return out;
    void* instance = s.Instantiate(kW, kH);
    if (instance == nullptr) return out;
    // Settings go in by name before the first frame; an unknown name fails its check and is
    // skipped, so the render still runs with that parameter at its default.
    for (const auto& setting : settings) {
        const int index = s.IndexOf(setting.first);
        if (WCHECK_MSG(index >= 0, setting.first))
            WCHECK_EQ(s.Plugin().SetParameter(instance, static_cast<uint32_t>(index), setting.second), ffgl::kSuccess);
    }
    // The target is cleared before each frame, so the readback holds only the last frame; with
    // frames = 3 the host times are 2.0, 2.0333 and 2.0667.
    for (int f = 0; f < frames; ++f) {
        s.Plugin().SetTime(instance, 2.0 + f / 30.0);
        target.Clear(0, 0, 0, 0);
        s.Process(instance, input, target);
    }
    out.px = target.ReadRgba();
    s.Deinstantiate(instance);
    return out;
}

void EveryPresetIsMetalOnTheFigureOnly() {
    HostSession s;
    WREQUIRE(s.Ok());
    // Preset values 0 to 4, passed as floats, two frames each.
    for (int preset = 0; preset < 5; ++preset) {
        const std::string at = "preset " + std::to_string(preset);
        const Picture p = Render(s, {{"Preset", static_cast<float>(preset)}}, 2);
        // A short or missing picture skips this preset's other checks, which read the pixels in
        // 4-byte steps.
        if (!WCHECK_EQ_MSG(p.px.size(), size_t(kW * kH * 4), at)) continue;
        WCHECK_EQ_MSG(InvalidPremultiplied(p.px), size_t{0}, at + ": colour above alpha");
        // On the figure the output must be nearly opaque: mean alpha above 250 of 255.
        const double inside = MeanAlphaWhereInputOpaque(p.px, p.in);
        WCHECK_MSG(inside > 250.0, at + ": mean alpha on the figure " + Show(inside));
        WCHECK_MSG(CornersTransparent(p.px, kW, kH), at + ": corner alphas " + CornerAlphas(p.px, kW, kH));
    }
}

// Warmth is the mean of red minus blue over figure pixels: Silver must stay within 2 of zero and
// Gold must be more than 20 above it.
void GoldIsWarmerThanSilver() {
    HostSession s;
    WREQUIRE(s.Ok());
    const Picture silver = Render(s, {{"Palette", 0.0f}});
    const Picture gold = Render(s, {{"Palette", 1.0f}});
    WREQUIRE(!silver.px.empty() && !gold.px.empty());
    const double silverWarmth = WarmthWhereInputOpaque(silver.px, silver.in);
    const double goldWarmth = WarmthWhereInputOpaque(gold.px, gold.in);
    WCHECK_MSG(silverWarmth > -2.0 && silverWarmth < 2.0, "Silver is grey: red - blue = " + Show(silverWarmth));
    WCHECK_MSG(goldWarmth > silverWarmth + 20.0, "Gold " + Show(goldWarmth) + " vs Silver " + Show(silverWarmth));
}

void FullFrameTurnsTheWholePictureToMetal() {
    HostSession s;
    WREQUIRE(s.Ok());
    // With Scope 0 and an opaque background every input pixel is opaque, so every output pixel
    // must reach alpha 255.
    const Picture p = Render(s, {{"Scope", 0.0f}}, 3, headless::FigureBackground::kOpaque);
    WREQUIRE(!p.px.empty());
    size_t opaque = 0;
    uint8_t lo = 255, hi = 0;
    // The green channel's spread separates shaded metal from a flat fill: lo 90 and hi 140 give
    // 50, which passes the 40 limit.
    for (size_t i = 0; i + 3 < p.px.size(); i += 4) {
        opaque += p.px[i + 3] == 255;
        lo = std::min(lo, p.px[i + 1]);
        hi = std::max(hi, p.px[i + 1]);
    }
    WCHECK_EQ(opaque, p.px.size() / 4);
    WCHECK_MSG(hi - lo > 40, "metal, not a flat fill: green spans " + Show(int(lo)) + ".." + Show(int(hi)));
}

}  // namespace

void AddLookCases(Suite& suite) {
    suite.Add("look.every_preset_on_the_figure", EveryPresetIsMetalOnTheFigureOnly);
    suite.Add("look.gold_warmer_than_silver", GoldIsWarmerThanSilver);
    suite.Add("look.full_frame", FullFrameTurnsTheWholePictureToMetal);
}

}  // namespace wintest
