// The effect maker's bench without a window: modulator waves and their
// binding, the tempo and tap tempo, the rebuild debounce, the split view's
// composition, the snapshot's motion members and the bench's script steps.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "live/carried_values.h"
#include "live/plugin_watch.h"
#include "live/run_script.h"
#include "live/split_view.h"
#include "live/tap_tempo.h"
#include "render/modulation.h"
#include "render/snapshot_motion.h"

namespace {

using render::Shape;

std::vector<headless::ParamInfo> Params() {
    std::vector<headless::ParamInfo> p(3);
    p[0].index = 0;
    p[0].name = "Bands";
    p[0].type = ffgl::kParamStandard;
    p[0].hasRange = true;
    p[0].min = 1;
    p[0].max = 31;
    p[1].index = 1;
    p[1].name = "Palette";
    p[1].type = ffgl::kParamOption;
    p[1].items = {{"Gold", 0}, {"Cobalt", 1}};
    p[2].index = 2;
    p[2].name = "Steps";
    p[2].type = ffgl::kParamInteger;
    p[2].hasRange = true;
    p[2].min = 0;
    p[2].max = 10;
    return p;
}

TEST(Modulation, ShapesHitTheirCornersAndStayInMinusOneToOne) {
    const struct {
        Shape shape;
        double at[5];  // the wave at 0, 1/4, 1/2, 3/4 and just before 1 cycle
    } cases[] = {
        {Shape::kSine, {0, 1, 0, -1, 0}},
        {Shape::kTriangle, {0, 1, 0, -1, 0}},
        {Shape::kSaw, {-1, -0.5, 0, 0.5, 1}},
        {Shape::kSquare, {1, 1, -1, -1, -1}},
    };
    const double where[5] = {0, 0.25, 0.5, 0.75, 0.999999};
    for (const auto& c : cases)
        for (int i = 0; i < 5; ++i)
            for (double whole : {0.0, 7.0, -3.0})  // every cycle alike, before time 0 too
                EXPECT_NEAR(render::Wave(c.shape, whole + where[i], 0), c.at[i], 1e-4)
                    << render::ShapeName(c.shape) << " at " << whole + where[i];
    // Sample-and-hold: one value a cycle, spread over the range, the same
    // for the same seed and cycle and different for another seed.
    double low = 1, high = -1;
    int changes = 0;
    for (int k = 0; k < 200; ++k) {
        const double v = render::Wave(Shape::kSampleHold, k + 0.1, 42);
        EXPECT_EQ(v, render::Wave(Shape::kSampleHold, k + 0.9, 42));
        ASSERT_GE(v, -1);
        ASSERT_LE(v, 1);
        low = std::min(low, v);
        high = std::max(high, v);
        changes += v != render::Wave(Shape::kSampleHold, k + 1.1, 42);
    }
    EXPECT_LT(low, -0.8);
    EXPECT_GT(high, 0.8);
    EXPECT_GT(changes, 190);
    EXPECT_NE(render::Wave(Shape::kSampleHold, 3.5, 42), render::Wave(Shape::kSampleHold, 3.5, 43));
}

TEST(Modulation, ValuesSwingAroundTheSetValueByTheRangeClampedAndFollowHzOrBeats) {
    const auto params = Params();
    render::BoundModulator m;
    std::string error;
    // Bands: range 1..31 (30 wide); depth 0.25 swings 7.5 each way.
    render::Modulator mod{"bands", Shape::kSine, 2, render::RateUnit::kHz, 0.25, 0};
    ASSERT_TRUE(render::BindModulator(mod, params, &m, &error)) << error;
    EXPECT_EQ(m.mod.param, "Bands");  // the plug-in's own spelling
    EXPECT_EQ(m.index, 0u);
    EXPECT_NEAR(render::ModulatedValue(m, 16, 0.125, 0), 23.5, 1e-4);  // a quarter cycle at 2 Hz
    EXPECT_NEAR(render::ModulatedValue(m, 16, 0.375, 0), 8.5, 1e-4);
    EXPECT_NEAR(render::ModulatedValue(m, 30, 0.125, 0), 31, 1e-6);  // clamped to the range
    // In beats: 4 beats a cycle, so a quarter cycle one beat in, whatever the seconds.
    m.mod.unit = render::RateUnit::kBeats;
    m.mod.rate = 4;
    EXPECT_NEAR(render::ModulatedValue(m, 16, 99.0, 1.0), 23.5, 1e-4);
    m.mod.phase = 0.25;  // a phase of a quarter moves the peak to the start
    EXPECT_NEAR(render::ModulatedValue(m, 16, 0, 0), 23.5, 1e-4);
    // Integers land on integers.
    ASSERT_TRUE(render::BindModulator({"Steps", Shape::kSaw, 1, render::RateUnit::kHz, 0.33, 0}, params, &m, &error));
    const float v = render::ModulatedValue(m, 5, 0.6, 0);
    EXPECT_EQ(v, std::round(v));
    // Only ranges are modulated.
    EXPECT_FALSE(render::BindModulator({"Palette", Shape::kSine, 1, render::RateUnit::kHz, 0.5, 0}, params, &m, &error));
    EXPECT_NE(error.find("not a range"), std::string::npos) << error;
    EXPECT_FALSE(render::BindModulator({"Nope", Shape::kSine, 1, render::RateUnit::kHz, 0.5, 0}, params, &m, &error));
}

TEST(Tempo, BarPhaseFollowsTheBeatAndATempoChangeContinuesFromTheBeatReached) {
    render::Tempo t(120);
    EXPECT_NEAR(t.Beats(1.0), 2.0, 1e-12);
    EXPECT_NEAR(t.BarPhase(1.0), 0.5, 1e-6);
    EXPECT_NEAR(t.BarPhase(2.0), 0.0, 1e-6);
    // Frame n of a 30 fps clip: the same as the offline host's clock.
    for (long n : {1L, 37L, 1000L, 99999L}) {
        const double s = double(n) / 30.0;
        const double bars = s * 120 / 240.0;
        EXPECT_FLOAT_EQ(t.BarPhase(s), float(bars - std::floor(bars)));
    }
    t.SetBpm(60, 1.0);  // beat 2 reached at 1 s; from there one beat a second
    EXPECT_NEAR(t.Beats(1.0), 2.0, 1e-12);
    EXPECT_NEAR(t.Beats(3.0), 4.0, 1e-12);
    t.AlignBeat(3.3);  // a tap: 3.3 s becomes a beat
    EXPECT_NEAR(t.Beats(3.3), std::round(t.Beats(3.3)), 1e-12);
}

TEST(TapTempo, AveragesTheTapsAndStartsAgainAfterAPause) {
    live::TapTempo taps;
    double bpm = 0;
    EXPECT_FALSE(taps.Tap(10.0, &bpm));
    ASSERT_TRUE(taps.Tap(10.5, &bpm));
    EXPECT_NEAR(bpm, 120, 1e-9);
    // Uneven taps average out: 0.5, 0.4, 0.6 s.
    ASSERT_TRUE(taps.Tap(10.9, &bpm));
    ASSERT_TRUE(taps.Tap(11.5, &bpm));
    EXPECT_NEAR(bpm, 120, 1e-9);
    // Many taps: only the last kKept count.
    double t = 11.5;
    for (int i = 0; i < 20; ++i) taps.Tap(t += 0.25, &bpm);
    EXPECT_NEAR(bpm, 240, 1e-6);
    // A pause, then one tap: no tempo from it; the next pair gives a new one.
    EXPECT_FALSE(taps.Tap(t + live::TapTempo::kResetSeconds + 0.5, &bpm));
    ASSERT_TRUE(taps.Tap(t + live::TapTempo::kResetSeconds + 1.5, &bpm));
    EXPECT_NEAR(bpm, 60, 1e-6);
    EXPECT_FALSE(taps.Tap(0, &bpm));  // time going back starts again
}

TEST(ChangeDebounce, FiresOnceAfterTheFileHasBeenQuietAndNotForTheLoadedVersion) {
    live::FileStamp v1{true, 100, 10, 1}, v2{true, 200, 5, 1}, v3{true, 300, 20, 1}, gone{};
    live::ChangeDebounce d(0.3);
    d.Settle(v1);
    const struct {
        live::FileStamp stamp;
        double at;
        bool fires;
    } steps[] = {
        {v1, 0.0, false}, {v1, 1.0, false},  // unchanged: never
        {v2, 1.1, false},                     // the linker starts writing
        {v3, 1.3, false},                     // still writing
        {v3, 1.5, false},                     // quiet for 0.2 s only
        {v3, 1.61, true},                     // quiet for 0.31 s
        {v3, 2.5, false},                     // once
        {gone, 3.0, false}, {gone, 4.0, false},  // deleted (a clean rebuild): wait for it
        {v1, 4.1, false}, {v1, 4.5, true},    // back: a change from v3 again
    };
    for (const auto& s : steps) EXPECT_EQ(d.Observe(s.stamp, s.at), s.fires) << "at " << s.at;
}

TEST(CarriedValues, GoByNameThroughAPluginThatLacksThemAndReportWhatIsMissing) {
    const auto first = Params();  // Bands, Palette (Gold, Cobalt), Steps
    std::vector<headless::ParamInfo> other(2);
    other[0].index = 0;
    other[0].name = "Level";
    other[0].hasRange = true;
    other[1].index = 1;
    other[1].name = "Palette";  // here with the items the other way round
    other[1].type = ffgl::kParamOption;
    other[1].items = {{"Cobalt", 0}, {"Gold", 1}};

    live::CarriedValues carried;
    carried.Keep("A", first, {12.5f, 1.0f, 7.0f});  // Bands 12.5, Palette Cobalt, Steps 7
    live::CarriedValues::ForPlugin to_other = carried.For(other);
    ASSERT_EQ(to_other.sends.size(), 1u);
    EXPECT_EQ(to_other.sends[0].index, 1u);
    EXPECT_EQ(to_other.sends[0].value, 0.0f) << "an option goes by its label, not its number";
    EXPECT_EQ(to_other.missing, (std::vector<std::string>{"Bands", "Steps"}));
    EXPECT_EQ(to_other.fresh, 1u);  // Level

    carried.Keep("B", other, {0.25f, 1.0f});  // Level 0.25, Palette now Gold
    live::CarriedValues::ForPlugin back = carried.For(first);
    EXPECT_EQ(back.missing, (std::vector<std::string>{"Level"}));
    EXPECT_EQ(back.fresh, 0u);  // Bands and Steps were kept from before
    std::vector<float> got(3, -1);
    for (const headless::ParamSetting& s : back.sends) got[s.index] = s.value;
    EXPECT_EQ(got, (std::vector<float>{12.5f, 0.0f, 7.0f})) << "Bands and Steps survive the round trip; Palette is B's";
}

TEST(SplitView, ComposesInputLeftOfTheDividerAndEffectFromIt) {
    constexpr int w = 10, h = 2;
    std::vector<uint8_t> effect(w * h * 4, 200), input(w * h * 4, 50), out(w * h * 4, 0);
    const struct {
        live::ViewMode mode;
        float divider;
        int inputColumns;
    } cases[] = {
        {live::ViewMode::kEffect, 0.5f, 0}, {live::ViewMode::kInput, 0.5f, w}, {live::ViewMode::kSplit, 0.5f, 5},
        {live::ViewMode::kSplit, 0.0f, 0},  {live::ViewMode::kSplit, 1.0f, w}, {live::ViewMode::kSplit, 0.33f, 3},
        {live::ViewMode::kSplit, 7.0f, w},  // clamped
    };
    for (const auto& c : cases) {
        live::ComposeView(c.mode, c.divider, effect.data(), input.data(), w, h, out.data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(out[(y * w + x) * 4], x < c.inputColumns ? 50 : 200)
                    << live::ViewModeName(c.mode) << " " << c.divider << " at " << x;
    }
    EXPECT_EQ(live::NextViewMode(live::NextViewMode(live::NextViewMode(live::ViewMode::kEffect))),
              live::ViewMode::kEffect);
}

TEST(SnapshotMotion, RoundTripsBesideTheParametersAndRefusesBadMembers) {
    render::SnapshotMotion m;
    m.hasTempo = true;
    m.bpm = 128.5;
    m.modulators = {{"Bands", Shape::kTriangle, 0.75, render::RateUnit::kHz, 0.25, 0.5},
                    {"Odd \"name\"", Shape::kSampleHold, 4, render::RateUnit::kBeats, 1, 0}};
    const std::string base = "{\n  \"plugin\": \"X\",\n  \"parameters\": {\n    \"Bands\": 12\n  }\n}\n";
    const std::string text = render::WithMotion(base, m);
    render::SnapshotMotion back;
    std::string error;
    ASSERT_TRUE(render::ParseMotion(text, &back, &error)) << error << "\n" << text;
    EXPECT_TRUE(back.hasTempo);
    EXPECT_EQ(back.bpm, 128.5);
    ASSERT_EQ(back.modulators.size(), 2u);
    EXPECT_EQ(back.modulators[0].param, "Bands");
    EXPECT_EQ(back.modulators[0].shape, Shape::kTriangle);
    EXPECT_EQ(back.modulators[0].rate, 0.75);
    EXPECT_EQ(back.modulators[0].depth, 0.25);
    EXPECT_EQ(back.modulators[0].phase, 0.5);
    EXPECT_EQ(back.modulators[1].param, "Odd \"name\"");
    EXPECT_EQ(back.modulators[1].unit, render::RateUnit::kBeats);
    EXPECT_EQ(back.modulators[1].shape, Shape::kSampleHold);
    // No motion: the text is left as it was; a file without it has none.
    EXPECT_EQ(render::WithMotion(base, render::SnapshotMotion{}), base);
    ASSERT_TRUE(render::ParseMotion(base, &back, &error));
    EXPECT_FALSE(back.hasTempo);
    EXPECT_TRUE(back.modulators.empty());

    const char* bad[] = {
        "{\"tempo\": {\"bpm\": 0}}",
        "{\"tempo\": 120}",
        "{\"modulators\": {}}",
        "{\"modulators\": [{\"shape\": \"sine\"}]}",
        "{\"modulators\": [{\"parameter\": \"A\", \"shape\": \"wobble\"}]}",
        "{\"modulators\": [{\"parameter\": \"A\", \"depth\": 2}]}",
        "{\"modulators\": [{\"parameter\": \"A\", \"rate\": -1}]}",
        "{\"modulators\": [{\"parameter\": \"A\", \"unit\": \"bars\"}]}",
        "[1, 2]",
        "{\"parameters\": ",
    };
    for (const char* b : bad) EXPECT_FALSE(render::ParseMotion(b, &back, &error)) << b;
}

TEST(LiveScript, ParsesTheBenchStepsAndNamesWhatFits) {
    std::vector<live::ScriptStep> steps;
    const std::string text =
        "1 reload\n"
        "2 reload build/other plug-in.so\n"
        "3 mod Bands sine 2hz 0.25\n"
        "3 mod Bands s&h 4b 1 0.5\n"
        "4 mod Bands off\n"
        "5 split 0.25\n"
        "6 record on\n"
        "7 record off\n";
    ASSERT_TRUE(live::ParseScript(text, "s", &steps).ok());
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].kind, live::ScriptStep::kReload);
    EXPECT_EQ(steps[0].text, "");
    EXPECT_EQ(steps[1].text, "build/other plug-in.so");
    EXPECT_EQ(steps[2].kind, live::ScriptStep::kMod);
    EXPECT_EQ(steps[2].mod.param, "Bands");
    EXPECT_EQ(steps[2].mod.rate, 2);
    EXPECT_EQ(steps[2].mod.unit, render::RateUnit::kHz);
    EXPECT_EQ(steps[2].mod.depth, 0.25);
    EXPECT_EQ(steps[3].mod.shape, Shape::kSampleHold);
    EXPECT_EQ(steps[3].mod.unit, render::RateUnit::kBeats);
    EXPECT_EQ(steps[3].mod.phase, 0.5);
    EXPECT_EQ(steps[4].mod.depth, 0);
    EXPECT_EQ(steps[5].kind, live::ScriptStep::kSplit);
    EXPECT_FLOAT_EQ(steps[5].split, 0.25f);
    EXPECT_TRUE(steps[6].on);
    EXPECT_FALSE(steps[7].on);

    const char* bad[] = {
        "1 mod Bands sine",          "1 mod Bands wobble 1 0.5", "1 mod Bands sine 0 0.5",
        "1 mod Bands sine 1 1.5",    "1 mod Bands sine 1 0.5 2", "1 mod Bands sine 1 0.5 0 9",
        "1 mod Bands off 1",         "1 split",                  "1 split 1.5",
        "1 record maybe",
    };
    for (const char* b : bad) {
        const render::Status s = live::ParseScript(b, "s", &steps);
        EXPECT_EQ(s.code, render::kExitUsage) << b;
        EXPECT_NE(s.message.find("s:1:"), std::string::npos) << s.message;
    }
}

}  // namespace
