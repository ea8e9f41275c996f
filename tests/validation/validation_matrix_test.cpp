// The plug-in under the GL validation layer (tools/faults/gl_validation.h),
// over a matrix of looks, sizes, clocks and instances.
//
// Every case renders twice through the same host calls: once with every new
// texture poisoned (NaN in float targets, magenta in 8-bit ones), once clean.
// Both runs keep the layer's draw checks on (no feedback loop, complete
// textures, one sampler type per unit, glValidateProgram, viewport inside the
// target, finite float targets after every pass) and must find nothing; every
// frame of every instance must come out bitwise the same in both runs, which
// proves that no pass reads a texel it did not write first, on every path the
// case takes (first frames, resizes that make a new field set, the history,
// debris, render scale changes, a second instance sharing the pool). After
// every host call the context-state contract holds and no GL error is left.
//
// Three sets of cases: "Covering" (every preset, palette and material at least
// once, every path, small sizes: what CI runs), "TallOutput" (a 16x1080
// output) and "Whole" (every preset with every palette, every material and
// every path at each size: scripts/validate-gl.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gl_validation.h"
#include "headless/checked_calls.h"
#include "headless/egl_context.h"
#include "headless/frame_io.h"
#include "headless/param_query.h"
#include "headless/param_table.h"
#include "headless/plugin.h"
#include "headless/state_check.h"
#include "headless/synthetic_figure.h"
#include "nacrel_parameters.h"

namespace {

struct Size {
    int w, h;
};

// The host's clock as the case plays it.
enum class Clock {
    kSteady,            // 60 frames a second
    kStallJumpBackward,  // the same time twice, a jump of seconds, then back in time
    kLongShow,           // eleven days into a show: large times in every clock-driven formula
};

// A change the host makes before frame kChangeFrame.
enum class Change { kNone, kResize, kRenderScale50 };

struct Look {
    std::string name;
    std::vector<std::pair<std::string, float>> params;
    Clock clock = Clock::kSteady;
    int instances = 1;
    Change change = Change::kNone;
};

struct MatrixCase {
    Look look;
    Size size;
};

std::ostream& operator<<(std::ostream& os, const MatrixCase& c) { return os << c.look.name; }

constexpr int kFrames = 8;
constexpr int kChangeFrame = 4;

const char* const kPresets[] = {"Liquid", "Contour", "Mercury", "Ripple", "Foil"};
const char* const kPalettes[] = {"Silver", "Gold", "BlackNacrel", "OilSlick", "Rose", "Cobalt"};
const char* const kMaterials[] = {"Auto",  "Fragment", "Solid", "LeafPaper", "Water",  "Viscous",
                                  "GasFire", "Light",  "Sparks", "SandDust", "Digital"};

Look PresetPalette(int preset, int palette) {
    return {std::string(kPresets[preset]) + kPalettes[palette],
            {{"Preset", float(preset)}, {"Palette", float(palette)}}};
}

Look Material(int index) {
    // Material item 0 is "None"; Debris 1 for plenty of pieces.
    return {std::string("Debris") + kMaterials[index], {{"Material", float(index + 1)}, {"Debris", 1.0f}}};
}

// Every range parameter at the end of its range (the options as they are).
Look RangesAt(bool top) {
    Look look{top ? "RangesAtTheirMaximum" : "RangesAtTheirMinimum", {}};
    for (const nacreltest::Expected& p : nacreltest::NacrelParameters())
        if (p.type == nacreltest::R) look.params.push_back({p.name, top ? p.max : p.min});
    return look;
}

// The paths every set takes, apart from the preset, palette and material looks.
std::vector<Look> Paths() {
    return {
        RangesAt(true),
        RangesAt(false),
        {"LongShowClock", {{"Motion_Mode", 1.0f}, {"Material", 9.0f}}, Clock::kLongShow},
        {"RenderScale50", {{"Render_Scale", 3.0f}}},
        {"RevealOn", {{"Motion_Mode", 1.0f}}},
        {"InertiaOn", {{"Inertia", 2.0f}}},
        {"HostClockStallsJumpsAndRunsBack", {{"Motion_Mode", 1.0f}, {"Material", 9.0f}}, Clock::kStallJumpBackward},
        {"TwoInstancesShareTheContext", {{"Render_Scale", 3.0f}, {"Material", 2.0f}}, Clock::kSteady, 2},
        {"ResizeMakesNewFields", {{"Material", 9.0f}}, Clock::kSteady, 1, Change::kResize},
        {"RenderScaleChangesMidRun", {{"Motion_Mode", 1.0f}}, Clock::kSteady, 1, Change::kRenderScale50},
        {"DebrisUnderRenderScale", {{"Render_Scale", 3.0f}, {"Material", 6.0f}, {"Debris", 1.0f}}},
    };
}

const Size kSmall{17, 9}, kWide{640, 360}, kTall{16, 1080};

std::string SizeName(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

MatrixCase At(Look look, const Size& size) {
    look.name += "_" + SizeName(size);
    return {std::move(look), size};
}

// Every preset and every palette once (preset i with palette i, the sixth
// palette with the first preset), every material, every path; small outputs,
// with a few cases at 640x360.
std::vector<MatrixCase> Covering() {
    std::vector<MatrixCase> out;
    for (int i = 0; i < 6; ++i) out.push_back(At(PresetPalette(i % 5, i), i == 2 ? kWide : kSmall));
    for (int m = 0; m < 11; ++m) out.push_back(At(Material(m), m == 8 ? kWide : kSmall));
    for (const Look& p : Paths()) out.push_back(At(p, kSmall));
    return out;
}

// A tall output (16x1080): its field height must stay within what the GPU can
// allocate. Run by itself (TallOutput/*) and as part of the whole matrix.
std::vector<MatrixCase> Tall() { return {At(PresetPalette(4, 3), kTall), At(Material(8), kTall)}; }

// Every preset with every palette, every material and every path, at each size.
std::vector<MatrixCase> Whole() {
    std::vector<Look> looks;
    for (int p = 0; p < 5; ++p)
        for (int c = 0; c < 6; ++c) looks.push_back(PresetPalette(p, c));
    for (int m = 0; m < 11; ++m) looks.push_back(Material(m));
    for (const Look& p : Paths()) looks.push_back(p);
    std::vector<MatrixCase> out;
    for (const Size& s : {kSmall, kWide, kTall})
        for (const Look& l : looks) out.push_back(At(l, s));
    return out;
}

double HostTime(Clock clock, int frame) {
    if (clock == Clock::kSteady) return 10.0 + frame / 60.0;
    if (clock == Clock::kLongShow) return 950400.0 + frame / 60.0;
    static const double kTimes[kFrames] = {10.0, 10.0 + 1 / 60.0, 10.0 + 1 / 60.0, 10.0 + 2 / 60.0,
                                           13.5, 13.5 + 1 / 60.0, 11.0,            11.0 + 1 / 60.0};
    return kTimes[frame];
}

// Every frame of every instance, as the host read it back.
using Pictures = std::vector<std::vector<float>>;

class ValidationMatrixTest : public ::testing::TestWithParam<MatrixCase> {
protected:
    // One context and one loaded plug-in for the whole set, with an instance
    // that never renders kept alive in it: it holds the shared programs, so
    // each case compiles only what it adds (a host with one more effect slot).
    static void SetUpTestSuite() {
        // The shaders' clock follows the host's time, so both runs draw the same
        // picture; it is decided when the library is loaded.
        setenv("FX_DEMO_CLOCK", "1", 1);
        std::string error;
        context_ = headless::GlContext::Create(&error).release();
        if (context_ == nullptr || !context_->MakeCurrent(&error)) {
            suiteError_ = "no GL context: " + error;
            return;
        }
        plugin_ = headless::Plugin::Load(NACREL_PLUGIN_PATH, &error).release();
        if (plugin_ == nullptr || plugin_->Initialise() != ffgl::kSuccess) {
            suiteError_ = "the plug-in does not load: " + error;
            return;
        }
        keeper_ = plugin_->Instantiate({0, 0, 64, 36});
        if (keeper_ == nullptr) {
            suiteError_ = "the plug-in does not instantiate";
            return;
        }
        if (!headless::DescribeParameters(*plugin_, nullptr, headless::DisplayNames::kOptional, &params_, &error))
            suiteError_ = "the parameters cannot be listed: " + error;
    }

    static void TearDownTestSuite() {
        if (keeper_ != nullptr) plugin_->Deinstantiate(keeper_);
        if (plugin_ != nullptr) plugin_->Deinitialise();
        delete plugin_;
        delete context_;
        keeper_ = nullptr;
        plugin_ = nullptr;
        context_ = nullptr;
    }

    void SetUp() override {
        ASSERT_EQ(suiteError_, "");
        glvalidate::TakeFindings();
        glvalidate::SetChecks(true);
    }

    void TearDown() override {
        glvalidate::SetChecks(false);
        glvalidate::SetPoison(false);
    }

    static uint32_t IndexOf(const std::string& name) {
        const headless::ParamInfo* p = headless::FindParam(params_, name);
        EXPECT_NE(p, nullptr) << "no parameter " << name;
        return p != nullptr ? p->index : 0;
    }

    void ExpectClean(const headless::FoundState& found, const std::string& what) {
        const std::vector<std::string> broken = headless::CheckContextState(found);
        EXPECT_TRUE(broken.empty()) << what << ": " << headless::JoinLines(broken);
        const std::vector<std::string> errors = headless::DrainGlErrors();
        EXPECT_TRUE(errors.empty()) << what << " left GL errors: " << headless::JoinLines(errors);
    }

    void Send(uint32_t result, const headless::FoundState& found, const std::string& what) {
        EXPECT_EQ(result, ffgl::kSuccess) << what;
        ExpectClean(found, what);
    }

    // One whole run of the case: instantiate, set the look, play the frames,
    // release. Returns what every instance drew in every frame.
    Pictures Run(const MatrixCase& c, bool poison) {
        glvalidate::SetPoison(poison);
        const char* run = poison ? "poisoned" : "clean";
        Size size = c.size;
        const int n = c.look.instances;
        std::vector<void*> instances;
        for (int i = 0; i < n; ++i) {
            const headless::FoundState found = headless::SnapshotFoundState();
            void* instance = plugin_->Instantiate({0, 0, uint32_t(size.w), uint32_t(size.h)});
            ExpectClean(found, "instantiate");
            EXPECT_NE(instance, nullptr);
            if (instance == nullptr) {
                for (void* made : instances) plugin_->Deinstantiate(made);
                return {};
            }
            instances.push_back(instance);
            for (const auto& p : c.look.params) {
                const headless::FoundState before = headless::SnapshotFoundState();
                Send(plugin_->SetParameter(instance, IndexOf(p.first), p.second), before, p.first);
            }
        }
        headless::InputTexture input;
        std::vector<std::unique_ptr<headless::HostFramebuffer>> targets(static_cast<std::size_t>(n));
        std::string error;
        auto makeHostTextures = [&] {
            EXPECT_TRUE(input.Create(size.w, size.h, 0, 0, &error)) << error;
            for (auto& t : targets) {
                t = std::make_unique<headless::HostFramebuffer>();
                EXPECT_TRUE(t->Create(size.w, size.h, &error, headless::HostFramebuffer::Format::kRgba32F)) << error;
            }
        };
        makeHostTextures();
        Pictures pictures;
        for (int f = 0; f < kFrames && !HasFailure(); ++f) {
            if (f == kChangeFrame && c.look.change != Change::kNone) {
                for (void* instance : instances) {
                    const headless::FoundState found = headless::SnapshotFoundState();
                    if (c.look.change == Change::kResize) {
                        // Another aspect: another field height, so a new field set.
                        Send(plugin_->Resize(instance, {0, 0, uint32_t(size.h * 2), uint32_t(size.w)}), found,
                             "resize");
                    } else {
                        Send(plugin_->SetParameter(instance, IndexOf("Render_Scale"), 3.0f), found,
                             "Render_Scale 50%");
                    }
                }
                if (c.look.change == Change::kResize) {
                    size = {size.h * 2, size.w};
                    makeHostTextures();
                }
            }
            const double seconds = HostTime(c.look.clock, f);
            EXPECT_TRUE(input.Upload(headless::SyntheticPerformer(size.w, size.h, seconds), &error)) << error;
            for (int i = 0; i < n; ++i) {
                const headless::FoundState found = headless::SnapshotFoundState();
                Send(plugin_->SetTime(instances[std::size_t(i)], seconds), found, "time");
                headless::HostFramebuffer& target = *targets[std::size_t(i)];
                target.Clear(0.0f, 0.0f, 0.0f, 0.0f);
                const headless::CallReport r = headless::ProcessChecked(*plugin_, instances[std::size_t(i)], {&input},
                                                                        target, {0, 0, uint32_t(size.w), uint32_t(size.h)});
                const std::string what =
                    std::string(run) + " frame " + std::to_string(f) + " instance " + std::to_string(i);
                EXPECT_TRUE(r.Ok()) << r.Describe(what.c_str());
                ExpectClean(headless::SnapshotFoundState(), what);
                pictures.push_back(target.ReadRgbaFloat());
            }
        }
        for (void* instance : instances) {
            const headless::FoundState found = headless::SnapshotFoundState();
            Send(plugin_->Deinstantiate(instance), found, "de-instantiate");
        }
        const std::vector<glvalidate::Finding> findings = glvalidate::TakeFindings();
        EXPECT_TRUE(findings.empty()) << run << " run: the validation layer found\n"
                                      << glvalidate::Describe(findings);
        return pictures;
    }

    static inline headless::GlContext* context_ = nullptr;
    static inline headless::Plugin* plugin_ = nullptr;
    static inline void* keeper_ = nullptr;
    static inline std::vector<headless::ParamInfo> params_;
    static inline std::string suiteError_;
};

TEST_P(ValidationMatrixTest, PoisonChangesNothingAndEveryDrawIsSound) {
    const MatrixCase& c = GetParam();
    const long drawsBefore = glvalidate::Draws(), poisonedBefore = glvalidate::PoisonedLevels();
    const Pictures poisoned = Run(c, true);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(glvalidate::PoisonedLevels(), poisonedBefore) << "no new texture of the plug-in reached the layer";
    const Pictures clean = Run(c, false);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(glvalidate::Draws(), drawsBefore) << "no draw of the plug-in reached the layer";
    ASSERT_EQ(poisoned.size(), clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) {
        ASSERT_EQ(poisoned[i].size(), clean[i].size());
        // Bitwise: NaN compares unequal to itself, memcmp does not care.
        const bool same = std::memcmp(poisoned[i].data(), clean[i].data(), clean[i].size() * sizeof(float)) == 0;
        std::size_t first = 0;
        if (!same)
            while (first < clean[i].size() &&
                   std::memcmp(&poisoned[i][first], &clean[i][first], sizeof(float)) == 0)
                ++first;
        EXPECT_TRUE(same) << "picture " << i << " (frame " << i / std::size_t(c.look.instances) << ") differs under poison, first at channel " << first
                          << ": " << poisoned[i][first] << " poisoned, " << clean[i][first] << " clean";
    }
}

INSTANTIATE_TEST_SUITE_P(Covering, ValidationMatrixTest, ::testing::ValuesIn(Covering()),
                         [](const ::testing::TestParamInfo<MatrixCase>& i) { return i.param.look.name; });
INSTANTIATE_TEST_SUITE_P(TallOutput, ValidationMatrixTest, ::testing::ValuesIn(Tall()),
                         [](const ::testing::TestParamInfo<MatrixCase>& i) { return i.param.look.name; });
INSTANTIATE_TEST_SUITE_P(Whole, ValidationMatrixTest, ::testing::ValuesIn(Whole()),
                         [](const ::testing::TestParamInfo<MatrixCase>& i) { return i.param.look.name; });

}  // namespace
