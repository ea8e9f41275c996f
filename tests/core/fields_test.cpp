// The analysis fields read back from an instance: mask, motion, physics,
// stabilisation and reveal, driven by small synthetic inputs.
#include <cmath>
#include <cstdio>

#include "core_fixture.h"
#include "field_readback.h"
#include "headless/object_count.h"

namespace {

constexpr double kSixtieth = 1.0 / 60.0;

// Standard normal distribution function: a step edge blurred by a Gaussian.
double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

}  // namespace

class FieldsTest : public CoreGlTest {
protected:
    // The kit viewport 480 x 32 gives a 480 x 32 field, so a 480-wide input has one
    // texel per field texel; the host draws into a small framebuffer so that the
    // main pass stays cheap.
    void Start(fx::FXBase& e, int inputW, int inputH, int hwW = 0, int hwH = 0) {
        ASSERT_TRUE(Init(e, 480, 32));
        ASSERT_TRUE(input_.Create(inputW, inputH, hwW, hwH));
        ASSERT_TRUE(host_.Create(48, 32));
        SetParam(e, "Render_Scale", 1);  // "Full"
    }
    // One frame of `picture`, `dt` seconds after the previous one, into a host
    // viewport of viewW x viewH (the framebuffer may be smaller).
    void Step(fx::FXBase& e, const std::vector<uint8_t>& picture, double dt = kSixtieth, int viewW = 48,
              int viewH = 32) {
        ASSERT_TRUE(input_.Upload(picture));
        time_ += dt;
        e.SetHostTime(time_);
        ASSERT_EQ(Frame(e, input_, host_, 0, 0, viewW, viewH), ffgl::kSuccess);
    }
    static FloatImage MaskField(const fx::FXBase& e) { return ReadTarget(Newest(e.Fields().smoothed)); }
    static FloatImage MotionField(const fx::FXBase& e) { return ReadTarget(Newest(e.Fields().motion)); }
    static FloatImage PhysField(const fx::FXBase& e) { return ReadTarget(Newest(e.Fields().physics)); }
    static FloatImage Stabilised(const fx::FXBase& e) {
        return ReadTarget(Newest(e.Analysis().Stabilisation().Pair()));
    }

    headless::InputTexture input_;
    headless::HostFramebuffer host_;
    double time_ = 1.0;
};

// ---------------------------------------------------------------- mask field

TEST_F(FieldsTest, MaskFieldFromEachSource) {
    const struct {
        const char* what;
        float scope, maskSource, lumaKey;
        Rgba8 pixel;
        float coverage, luma;
    } cases[] = {
        {"alpha, opaque", 1, 0, 0.12f, {128, 128, 128, 255}, 1.0f, 0.502f},
        {"alpha, transparent", 1, 0, 0.12f, {0, 0, 0, 0}, 0.0f, 0.0f},
        {"alpha, half covered", 1, 0, 0.12f, {64, 64, 64, 128}, 0.502f, 0.251f},
        {"luma key, dark", 1, 1, 0.12f, {20, 20, 20, 255}, 0.0f, 0.078f},
        {"luma key, bright", 1, 1, 0.12f, {41, 41, 41, 255}, 1.0f, 0.161f},
        {"luma key, in between", 1, 1, 0.12f, {31, 31, 31, 255}, 0.529f, 0.122f},
        // Keyed on the unpremultiplied luma (0.234), not the premultiplied 0.118.
        {"luma key, half covered", 1, 1, 0.12f, {30, 30, 30, 128}, 1.0f, 0.118f},
        {"luma key, transparent bright", 1, 1, 0.12f, {255, 255, 255, 0}, 0.0f, 0.0f},
        // At key 0 even black passes the soft threshold halfway: only alpha keeps it out.
        {"luma key 0, transparent", 1, 1, 0.0f, {0, 0, 0, 0}, 0.0f, 0.0f},
        {"full frame, half covered", 0, 1, 0.9f, {64, 64, 64, 128}, 1.0f, 0.251f},
        {"full frame, transparent", 0, 0, 0.12f, {0, 0, 0, 0}, 1.0f, 0.0f},
        // A host may send any finite value for the option: it reads as the item
        // its display shows, the first one for a value past the list.
        {"mask source 1e30 is alpha", 1, 1e30f, 0.12f, {20, 20, 20, 255}, 1.0f, 0.078f},
        {"mask source -1e30 is alpha", 1, -1e30f, 0.12f, {20, 20, 20, 255}, 1.0f, 0.078f},
        {"mask source 1.2 is luma key", 1, 1.2f, 0.12f, {20, 20, 20, 255}, 0.0f, 0.078f},
    };
    ProbeEffect e;
    Start(e, 16, 16);
    SetParam(e, "Edge_Smooth", 0);  // no temporal filtering between the rows
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetParam(e, "Scope", c.scope);
        SetParam(e, "Mask_Source", c.maskSource);
        SetParam(e, "Luma_Key", c.lumaKey);
        Step(e, UniformPicture(16, 16, c.pixel));
        const FloatImage f = MaskField(e);
        ASSERT_EQ(f.width, 480);
        ASSERT_EQ(f.height, 32);
        // A uniform input gives a uniform field: the blurs keep a constant constant,
        // borders included.
        for (int ch : {0, 1, 2}) {
            EXPECT_NEAR(f.Min(ch), c.coverage, 0.004f) << "channel " << ch;
            EXPECT_NEAR(f.Max(ch), c.coverage, 0.004f) << "channel " << ch;
        }
        EXPECT_NEAR(f.Min(3), c.luma, 0.004f);
        EXPECT_NEAR(f.Max(3), c.luma, 0.004f);
    }
    e.DeInitGL();
}

TEST_F(FieldsTest, MaskNeverReadsThePadding) {
    // A transparent 40 x 24 picture in a 64 x 32 texture whose padding is opaque
    // magenta: any read of the padding shows as coverage, luma or motion.
    const struct {
        const char* what;
        float edgeSmooth;
        float renderScale;
        int viewW, viewH;
    } cases[] = {
        {"host input", 0.0f, 1, 48, 32},
        {"stabilised copy", 0.8f, 1, 48, 32},
        // 50 %: a 34 x 20 copy, whose texels straddle the picture's right border.
        {"reduced stabilised copy", 0.8f, 3, 68, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeEffect e;
        Start(e, 40, 24, 64, 32);
        SetParam(e, "Edge_Smooth", c.edgeSmooth);
        SetParam(e, "Render_Scale", c.renderScale);
        for (int i = 0; i < 3; ++i) Step(e, UniformPicture(40, 24, {0, 0, 0, 0}), kSixtieth, c.viewW, c.viewH);
        EXPECT_EQ(e.LastFrame().stabilised, c.edgeSmooth > 0.0f);
        const FloatImage mask = MaskField(e);
        EXPECT_LT(mask.Max(0), 0.002f) << "coverage";
        EXPECT_LT(mask.Max(1), 0.002f) << "soft mask";
        EXPECT_LT(mask.Max(3), 0.002f) << "luma";
        EXPECT_LT(MotionField(e).Max(2), 0.002f) << "motion luma";
        e.DeInitGL();
    }
}

TEST_F(FieldsTest, BlursAroundAStraightEdge) {
    // Left half opaque, right half transparent, one input texel per field texel:
    // the edge lies between field columns 239 and 240.
    std::vector<uint8_t> picture = UniformPicture(480, 32, {0, 0, 0, 0});
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 240; ++x) Paint(picture, 480, x, y, {200, 200, 200, 255});
    }
    ProbeEffect e;
    Start(e, 480, 32);
    Step(e, picture);
    const FloatImage f = MaskField(e);
    for (int y : {0, 16, 31}) {
        SCOPED_TRACE(y);
        // The wide blur crosses 0.5 at the edge all along it.
        EXPECT_GT(f.At(239, y, 2), 0.5f);
        EXPECT_LT(f.At(240, y, 2), 0.5f);
        EXPECT_NEAR(0.5f * (f.At(239, y, 2) + f.At(240, y, 2)), 0.5f, 0.01f);
        // sigma 12 texels for b, sigma 2 for g.
        for (int d : {-24, -12, -6, 6, 12, 24}) {
            const int x = d < 0 ? 240 + d : 239 + d;
            EXPECT_NEAR(f.At(x, y, 2), Phi(-(x + 0.5 - 240.0) / 12.0), 0.03) << "b at " << x;
        }
        for (int d : {-4, -2, 2, 4}) {
            const int x = d < 0 ? 240 + d : 239 + d;
            EXPECT_NEAR(f.At(x, y, 1), Phi(-(x + 0.5 - 240.0) / 2.0), 0.04) << "g at " << x;
        }
        EXPECT_NEAR(f.At(100, y, 0), 1.0f, 0.002f);
        EXPECT_NEAR(f.At(400, y, 0), 0.0f, 0.002f);
    }
    e.DeInitGL();
}

// ---------------------------------------------------------------- motion field

TEST_F(FieldsTest, MotionRegistersAtTheSensitivityThresholds) {
    // A still grey input, then the whole picture changes its luma once.
    const struct {
        float sens;
        int step;         // in 1/255
        int changeFrame;  // frame index of the change; frames 0 and 1 are the warm-up
        float raw;
    } cases[] = {
        {1.0f, 15, 4, 1.0f},  // 0.059: above 0.05
        {1.0f, 2, 4, 0.0f},   // 0.008: below 0.012
        {1.0f, 8, 4, 0.515f},  // 0.031: half way up the soft threshold
        {0.0f, 102, 4, 1.0f},  // 0.40: above 0.37
        {0.0f, 31, 4, 0.0f},   // 0.12: below 0.14
        {1.0f, 60, 1, 0.0f},   // during the warm-up nothing registers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sens " << c.sens << " step " << c.step << " at " << c.changeFrame);
        ProbeEffect e;
        Start(e, 16, 16);
        SetParam(e, "Motion_Sens", c.sens);
        const uint8_t base = 60;
        const auto v = static_cast<uint8_t>(base + c.step);
        for (int i = 0; i <= c.changeFrame; ++i) {
            const uint8_t grey = i < c.changeFrame ? base : v;
            Step(e, UniformPicture(16, 16, {grey, grey, grey, 255}));
        }
        const FloatImage m = MotionField(e);
        EXPECT_NEAR(m.Min(1), c.raw, 0.01f) << "raw";
        EXPECT_NEAR(m.Max(1), c.raw, 0.01f) << "raw";
        EXPECT_NEAR(m.Min(0), c.raw, 0.01f) << "history";
        EXPECT_NEAR(m.Max(2), v / 255.0f, 0.002f) << "stored luma";
        e.DeInitGL();
    }
}

TEST_F(FieldsTest, MotionHistoryFadesPerSixtiethOfASecond) {
    const struct {
        float decay;
        double dt;
        int stillFrames;
        float expected;
    } cases[] = {
        {0.92f, 1.0 / 60, 3, 0.7787f},  // 0.92^3
        {0.92f, 1.0 / 30, 3, 0.6064f},  // 0.92^6: the same fade per second
        {0.5f, 1.0 / 60, 2, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "decay " << c.decay << " dt " << c.dt);
        ProbeEffect e;
        Start(e, 16, 16);
        SetParam(e, "Motion_Decay", c.decay);
        const auto dark = UniformPicture(16, 16, {40, 40, 40, 255});
        const auto bright = UniformPicture(16, 16, {200, 200, 200, 255});
        for (int i = 0; i < 4; ++i) Step(e, dark, c.dt);
        EXPECT_LT(MotionField(e).Max(0), 0.001f) << "a still input shows no motion";
        Step(e, bright, c.dt);
        EXPECT_NEAR(MotionField(e).Min(0), 1.0f, 0.002f);
        for (int i = 0; i < c.stillFrames; ++i) Step(e, bright, c.dt);
        const FloatImage m = MotionField(e);
        EXPECT_NEAR(m.Min(0), c.expected, 0.004f);
        EXPECT_NEAR(m.Max(0), c.expected, 0.004f);
        EXPECT_LT(m.Max(1), 0.001f) << "no raw motion once still";
        e.DeInitGL();
    }
}

// ---------------------------------------------------------------- physics field

TEST_F(FieldsTest, StillOrEmptyInputHasNoVelocityOrDisplacement) {
    const struct {
        const char* what;
        std::vector<uint8_t> picture;
    } cases[] = {
        {"still disc", TexturedDisc(480, 32, 240, 16, 10)},
        {"empty", UniformPicture(480, 32, {0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeEffect e;
        Start(e, 480, 32);
        for (int i = 0; i < 6; ++i) Step(e, c.picture);
        const FloatImage p = PhysField(e);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_LT(std::max(-p.Min(ch), p.Max(ch)), 1e-4f) << "channel " << ch;
        }
        e.DeInitGL();
    }
}

TEST_F(FieldsTest, PhysicsIsZeroForTwoFramesAfterTheFieldIsMade) {
    // A disc that moves from the first frame on, and again after a resize that
    // changes the field height: motion is measured from the third frame.
    ProbeEffect e;
    Start(e, 480, 32);
    double cx = 150.0;
    const auto maxAbs = [](const FloatImage& p) {
        float m = 0.0f;
        for (int ch = 0; ch < 4; ++ch) m = std::max({m, -p.Min(ch), p.Max(ch)});
        return m;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first frames" : "after a resize");
        for (int i = 0; i < 3; ++i) {
            cx += 2.0;
            Step(e, TexturedDisc(480, 32, cx, 16, 10));
            if (i < 2) {
                EXPECT_EQ(maxAbs(PhysField(e)), 0.0f) << "frame " << i;
            }
        }
        EXPECT_GT(maxAbs(PhysField(e)), 0.01f) << "the third frame measures";
        e.Resize({0, 0, 480, 48});
    }
    EXPECT_EQ(e.Fields().height, 48);
    e.DeInitGL();
}

TEST_F(FieldsTest, TranslatingDiscDrivesVelocityAndALaggingSpring) {
    // 1.5 field texels per frame at 60 frames per second: 0.1875 uv per second.
    const double texelsPerFrame = 1.5;
    const float speed = static_cast<float>(texelsPerFrame / 480.0 * 60.0);
    for (float inertia : {1.0f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "Inertia " << inertia);
        ProbeEffect e;
        Start(e, 480, 32);
        SetParam(e, "Inertia", inertia);
        double cx = 150.0;
        for (int i = 0; i < 4; ++i) Step(e, TexturedDisc(480, 32, cx, 16, 10));

        // Starting to move: the skin lags behind, against the motion.
        float minD = 0.0f, maxD = 0.0f;
        for (int i = 0; i < 30; ++i) {
            cx += texelsPerFrame;
            Step(e, TexturedDisc(480, 32, cx, 16, 10));
            const FloatImage p = PhysField(e);
            const FloatImage m = MaskField(e);
            const float d = p.MeanWhere(2, m, 1, 0.5f);
            minD = std::min(minD, d);
            if (i == 29) {
                EXPECT_NEAR(p.MeanWhere(0, m, 1, 0.5f), speed, 0.35f * speed) << "body velocity in uv per second";
                EXPECT_LT(std::fabs(p.MeanWhere(1, m, 1, 0.5f)), 0.2f * speed) << "no vertical motion";
            }
        }
        // Stopping abruptly: the skin swings ahead, then rings down.
        for (int i = 0; i < 90; ++i) {
            Step(e, TexturedDisc(480, 32, cx, 16, 10));
            const FloatImage p = PhysField(e);
            const float d = p.MeanWhere(2, MaskField(e), 1, 0.5f);
            if (i < 30) maxD = std::max(maxD, d);
            if (i == 89) {
                EXPECT_LT(std::fabs(d), 5e-4f) << "settled";
            }
        }
        if (inertia > 0.0f) {
            EXPECT_LT(minD, -0.002f) << "lag while speeding up";
            EXPECT_GT(maxD, 0.002f) << "overshoot after the stop";
        } else {
            EXPECT_LT(std::max(-minD, maxD), 1e-4f) << "no drive without inertia";
        }
        e.DeInitGL();
    }
}

TEST_F(FieldsTest, InertiaLowPassRunsOnlyForLargeOutputsWithGenericInertia) {
    const struct {
        const char* what;
        bool genericInertia;
        int viewW, viewH;
        float inertia;
        bool runs;
    } cases[] = {
        {"2560 x 1600", true, 2560, 1600, 1.0f, true},  // 4,096,000 pixels
        {"2560 x 1440", true, 2560, 1440, 1.0f, false},  // 3,686,400
        {"Inertia 0", true, 2560, 1600, 0.0f, false},
        {"own inertia", false, 2560, 1600, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeEffect::Options o;
        // An effect that reads bodyVel itself does its own inertia.
        if (!c.genericInertia) o.source = "void main()\n{\n    fragColor = vec4(bodyVel(i_uv), 0.0, 1.0);\n}\n";
        ProbeEffect e(o);
        Start(e, 16, 16);
        SetParam(e, "Inertia", c.inertia);
        const auto still = UniformPicture(16, 16, {100, 100, 100, 255});
        Step(e, still, kSixtieth, c.viewW, c.viewH);
        const fx::RenderTarget& inertia = e.Fields().inertia;
        if (!c.genericInertia) {
            EXPECT_FALSE(inertia.Exists());
            e.DeInitGL();
            continue;
        }
        ASSERT_TRUE(inertia.Exists());
        // Mark the target, then see whether the next frame overwrites the mark.
        {
            GLint previous = 0;
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, inertia.Framebuffer());
            glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
            glClear(GL_COLOR_BUFFER_BIT);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
        }
        Step(e, still, kSixtieth, c.viewW, c.viewH);
        const FloatImage f = ReadTarget(inertia);
        if (c.runs) {
            // A still subject has no displacement: (0, 0, 0, 1).
            EXPECT_LT(std::max(f.Max(0), f.Max(1)), 1e-4f);
            EXPECT_EQ(f.Max(2), 0.0f);
            EXPECT_EQ(f.Min(3), 1.0f);
        } else {
            EXPECT_EQ(f.Min(0), 0.5f) << "left as it was";
            EXPECT_EQ(f.Max(3), 0.5f) << "left as it was";
        }
        e.DeInitGL();
    }
}

// ---------------------------------------------------------------- stabilisation

TEST_F(FieldsTest, StabilisationRunsWhenEdgesOrTheRevealAskForIt) {
    const struct {
        const char* what;
        float scope, edgeSmooth, motionMode, motion;
        bool stabilised, revealed;
    } cases[] = {
        {"person, smoothing", 1, 0.8f, 0, 1, true, false},
        {"person, no smoothing", 1, 0.0f, 0, 1, false, false},
        {"full frame, no motion", 0, 0.8f, 0, 1, false, false},
        {"full frame, reveal", 0, 0.8f, 1, 1, true, true},
        {"reveal alone", 1, 0.0f, 1, 1, true, true},
        {"reveal at Motion 0", 1, 0.0f, 1, 0.0005f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeEffect e;
        Start(e, 16, 16);
        EXPECT_EQ(e.Analysis().Stabilisation().Warm(), 2);
        EXPECT_EQ(e.Analysis().Reveal().Warm(), 2);
        SetParam(e, "Scope", c.scope);
        SetParam(e, "Edge_Smooth", c.edgeSmooth);
        SetParam(e, "Motion_Mode", c.motionMode);
        SetParam(e, "Motion", c.motion);
        Step(e, UniformPicture(16, 16, {90, 90, 90, 255}));
        EXPECT_EQ(e.LastFrame().stabilised, c.stabilised);
        EXPECT_EQ(e.Analysis().Stabilisation().Pair().Exists(), c.stabilised);
        EXPECT_EQ(e.Analysis().RevealTexture() != 0, c.revealed);
        if (c.stabilised) {
            EXPECT_EQ(e.Analysis().Stabilisation().Warm(), 1) << "one warm-up frame done";
        }
        e.DeInitGL();
    }
}

TEST_F(FieldsTest, StabilisedAlphaWarmsUpFollowsJumpsAndSteadiesFlicker) {
    // Both edge filters see the same alpha: the stabilised input directly, the mask
    // smoothing as the coverage of the field made from it.
    const auto alpha = [](int a) {
        const auto v = static_cast<uint8_t>(a);
        return UniformPicture(16, 16, {v, v, v, v});
    };
    const auto expectBoth = [&](const fx::FXBase& e, float expected, const char* what) {
        EXPECT_NEAR(Stabilised(e).Min(3), expected, 0.002f) << what << ": stabilised input";
        EXPECT_NEAR(MaskField(e).Min(0), expected, 0.002f) << what << ": smoothed mask";
    };
    ProbeEffect e;
    Start(e, 16, 16);
    SetParam(e, "Edge_Smooth", 1.0f);  // amin 0.1 at 60 frames per second
    // The first two frames pass the input's alpha; the third blends.
    Step(e, alpha(0));
    expectBoth(e, 0.0f, "first frame");
    Step(e, alpha(30));
    expectBoth(e, 30 / 255.0f, "second frame");
    Step(e, alpha(0));
    EXPECT_NEAR(Stabilised(e).Max(3), 27 / 255.0f, 2 / 255.0f) << "a small change blends in slowly";
    // Steps of 0.45 or more pass at once: 0 -> 0.46 -> 1.
    for (int i = 0; i < 60; ++i) Step(e, alpha(0));
    Step(e, alpha(118));
    expectBoth(e, 118 / 255.0f, "step of 0.46");
    Step(e, alpha(255));
    expectBoth(e, 1.0f, "step to 1");
    // Flicker between 0.5 and 0.6 settles near 0.55 with a small ripple.
    float lo[2] = {1.0f, 1.0f}, hi[2] = {0.0f, 0.0f};
    for (int i = 0; i < 60; ++i) {
        Step(e, alpha(i % 2 ? 153 : 128));
        if (i < 50) continue;
        const float values[2] = {Stabilised(e).Min(3), MaskField(e).Min(0)};
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], values[k]);
            hi[k] = std::max(hi[k], values[k]);
        }
    }
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "stabilised input" : "smoothed mask");
        EXPECT_NEAR(0.5f * (lo[k] + hi[k]), 0.55f, 0.01f);
        EXPECT_LT(hi[k] - lo[k], 0.02f);
    }

    // Off for a frame, then on again: the warm-up starts over.
    SetParam(e, "Edge_Smooth", 0.0f);
    Step(e, alpha(128));
    EXPECT_FALSE(e.LastFrame().stabilised);
    SetParam(e, "Edge_Smooth", 1.0f);
    Step(e, alpha(100));
    Step(e, alpha(120));
    EXPECT_NEAR(Stabilised(e).Max(3), 120 / 255.0f, 0.002f) << "passed through while warming up";
    e.DeInitGL();
}

// Where the input's alpha fades below 0.02 its colour is no longer trustworthy
// (a keyer's residue): the copy keeps the edge's last visible colour under the
// fading alpha, and shows no colour where nothing was visible before either.
TEST_F(FieldsTest, StabilisedColourIsHeldWhereTheInputFadesOut) {
    ProbeEffect e;
    Start(e, 16, 16);
    SetParam(e, "Edge_Smooth", 1.0f);
    const Rgba8 red{77, 0, 0, 77};  // premultiplied red at alpha 0.3
    const Rgba8 faintBlue{0, 0, 3, 3};  // alpha 0.012, all of it blue
    for (int i = 0; i < 3; ++i) Step(e, UniformPicture(16, 16, red));
    Step(e, UniformPicture(16, 16, faintBlue));
    const FloatImage held = Stabilised(e);
    ASSERT_GT(held.Min(3), 0.04f) << "the alpha fades over a few frames";
    EXPECT_NEAR(held.Min(0) / held.Min(3), 1.0f, 0.1f) << "red, unpremultiplied, is held";
    EXPECT_LT(held.Max(2), 1.5f / 255) << "none of the faint blue";

    // From nothing visible to a faint colour: there is no older colour to
    // hold, so the faint input keeps its own (blue, under the alpha the filter
    // lets in: at least one level).
    for (int i = 0; i < 60; ++i) Step(e, UniformPicture(16, 16, {0, 0, 0, 0}));
    Step(e, UniformPicture(16, 16, faintBlue));
    const FloatImage faint = Stabilised(e);
    ASSERT_GE(faint.Min(3), 1.0f / 255) << "at least one level toward the input";
    EXPECT_EQ(faint.Min(2), faint.Min(3)) << "its own blue, alpha " << faint.Max(3);
    EXPECT_EQ(faint.Max(0) + faint.Max(1), 0.0f) << "no other colour";
    e.DeInitGL();
}

TEST_F(FieldsTest, EdgeSmoothingIsTheSamePerSecondAtAnyFrameRate) {
    // After 0.1 s of a small alpha step 0.5 -> 0.6, 0.9^6 = 0.81^3 = 0.53 of the
    // step is still missing from the stabilised input, at 60 and at 30 frames per
    // second alike; the mask smoothing after it agrees across the rates too.
    float smoothedMask[2] = {0.0f, 0.0f};
    for (int run = 0; run < 2; ++run) {
        const int fps = run == 0 ? 60 : 30;
        SCOPED_TRACE(fps);
        ProbeEffect e;
        Start(e, 16, 16);
        SetParam(e, "Edge_Smooth", 1.0f);
        const double dt = 1.0 / fps;
        for (int i = 0; i < 6; ++i) Step(e, UniformPicture(16, 16, {128, 128, 128, 128}), dt);
        for (int i = 0; i < fps / 10; ++i) Step(e, UniformPicture(16, 16, {153, 153, 153, 153}), dt);
        EXPECT_NEAR(Stabilised(e).Max(3), (128 + 25 * (1.0f - 0.531f)) / 255.0f, 0.008f);
        smoothedMask[run] = MaskField(e).Max(0);
        e.DeInitGL();
    }
    EXPECT_NEAR(smoothedMask[0], smoothedMask[1], 0.008f);
    EXPECT_LT(smoothedMask[0], 0.56f) << "the mask smoothing adds its own lag";
}

// The copy stores 8-bit levels, and a blend that moves less than half a level
// would store the same level again. It must still arrive at the input exactly,
// at every Edge_Smooth and frame rate: every level a soft edge can leave behind
// fades to transparent black once the performer has gone, and an opaque interior
// that an edge has crossed reaches 255.
TEST_F(FieldsTest, StabilisedAlphaArrivesAtTheInputExactly) {
    // 16 x 16 texels hold every level 0..255 once: grey, premultiplied.
    std::vector<uint8_t> ramp(16 * 16 * 4);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i / 4);
    const auto empty = UniformPicture(16, 16, {0, 0, 0, 0});
    const auto faint = UniformPicture(16, 16, {200, 200, 200, 200});
    const auto opaque = UniformPicture(16, 16, {255, 255, 255, 255});
    const struct {
        float edgeSmooth;
        int fps;
    } cases[] = {{0.8f, 30}, {0.8f, 60}, {0.8f, 240}, {1.0f, 120}, {1.0f, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Edge_Smooth " << c.edgeSmooth << " at " << c.fps << " fps");
        ProbeEffect e;
        Start(e, 16, 16);
        SetParam(e, "Edge_Smooth", c.edgeSmooth);
        const double dt = 1.0 / c.fps;
        for (int i = 0; i < 4; ++i) Step(e, ramp, dt);
        // 60 empty frames: the slowest case here (Edge_Smooth 1 at 240 fps, amin
        // 0.026) arrives in 36, one level a frame over the last 19 levels.
        for (int i = 0; i < 60; ++i) Step(e, empty, dt);
        const FloatImage gone = Stabilised(e);
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_EQ(gone.Max(channel) * 255.0f, 0.0f) << "residue in channel " << channel;
        }
        std::printf("[ residue  ] Edge_Smooth %.1f, %d fps: stabilised alpha %g/255 after 60 empty frames\n",
                    c.edgeSmooth, c.fps, gone.Max(3) * 255.0f);

        // An opaque interior after a soft edge has crossed it (0.78 -> 1, a change
        // the filter blends in slowly).
        for (int i = 0; i < 4; ++i) Step(e, faint, dt);
        for (int i = 0; i < 60; ++i) Step(e, opaque, dt);
        EXPECT_EQ(Stabilised(e).Min(3) * 255.0f, 255.0f) << "opaque interior";
        e.DeInitGL();
    }
}

TEST_F(FieldsTest, MaskSmoothingPassesTheFieldThroughAtEdgeSmoothZero) {
    ProbeEffect e;
    Start(e, 16, 16);
    SetParam(e, "Edge_Smooth", 0.0f);
    for (int i = 0; i < 6; ++i) {
        const auto a = static_cast<uint8_t>(i % 2 ? 153 : 128);
        Step(e, UniformPicture(16, 16, {a, a, a, a}));
        EXPECT_FALSE(e.LastFrame().stabilised);
        EXPECT_NEAR(MaskField(e).Max(0), a / 255.0f, 0.002f) << "frame " << i;
    }
    e.DeInitGL();
}

TEST_F(FieldsTest, StabilisedCopyFollowsTheHardwareSizeAndTheScalingCap) {
    const struct {
        const char* what;
        int hwW, hwH;
        float renderScale;
        int viewW, viewH;
        fx::Size size;
    } cases[] = {
        {"hardware size", 64, 32, 1, 48, 32, {64, 32}},
        {"capped at 50 %", 64, 32, 3, 48, 32, {24, 16}},
        {"50 % of a larger output", 40, 24, 3, 200, 100, {40, 24}},
    };
    ProbeEffect e;
    Start(e, 40, 24, 64, 32);
    SetParam(e, "Motion_Mode", 1);  // with the reveal, whose pair follows the copy
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(input_.Create(40, 24, c.hwW, c.hwH));
        SetParam(e, "Render_Scale", c.renderScale);
        Step(e, UniformPicture(40, 24, {90, 90, 90, 255}), kSixtieth, c.viewW, c.viewH);
        const fx::TargetPair& pair = e.Analysis().Stabilisation().Pair();
        EXPECT_EQ((fx::Size{Newest(pair).Width(), Newest(pair).Height()}), c.size);
        const fx::RenderTarget& reveal = Newest(e.Analysis().Reveal().Pair());
        EXPECT_EQ((fx::Size{reveal.Width(), reveal.Height()}), c.size);
        EXPECT_EQ(e.Analysis().Stabilisation().Warm(), 1) << "a new pair warms up again";
    }
    e.DeInitGL();
}

// ---------------------------------------------------------------- reveal

TEST_F(FieldsTest, RevealSeesPatchesNotIsolatedPixels) {
    ProbeEffect e;
    Start(e, 32, 32);
    SetParam(e, "Motion_Mode", 1);
    const Rgba8 grey{80, 80, 80, 255}, white{255, 255, 255, 255};
    const auto still = UniformPicture(32, 32, grey);
    for (int i = 0; i < 4; ++i) Step(e, still);

    auto single = still;
    Paint(single, 32, 8, 8, white);
    Step(e, single);
    EXPECT_LT(ReadTarget(Newest(e.Analysis().Reveal().Pair())).Max(1), 0.002f) << "an isolated pixel";

    auto patch = still;
    for (int y = 20; y < 24; ++y) {
        for (int x = 20; x < 24; ++x) Paint(patch, 32, x, y, white);
    }
    Step(e, patch);
    const FloatImage r = ReadTarget(Newest(e.Analysis().Reveal().Pair()));
    EXPECT_NEAR(r.At(21, 21, 1), 1.0f, 0.002f) << "inside a changed patch";
    EXPECT_NEAR(r.At(21, 21, 0), 1.0f, 0.002f);
    EXPECT_LT(r.At(4, 4, 1), 0.002f) << "far from it";

    // "No Motion": the reveal rests, the motion field keeps following the input.
    SetParam(e, "Motion_Mode", 0);
    const GLuint revealBefore = e.Analysis().RevealTexture();
    Step(e, still);
    EXPECT_EQ(e.Analysis().RevealTexture(), revealBefore);
    EXPECT_FALSE(e.Analysis().RevealedLastFrame());
    EXPECT_GT(MotionField(e).Max(1), 0.5f) << "the patch went away";
    e.DeInitGL();
}

TEST_F(FieldsTest, MainPassShowsTheEffectOnlyWhereTheInputMoves) {
    // The probe effect draws (480 / 2048, 32 / 2048, alpha, 1) for the kit viewport
    // 480 x 32; the motion reveal mixes the untouched input back wherever the
    // reveal history is empty.
    ASSERT_TRUE(input_.Create(48, 32, 0, 0));
    ASSERT_TRUE(host_.Create(48, 32));
    const headless::GlObjectCounts before = headless::CountGlObjects();
    ProbeEffect e;
    ASSERT_TRUE(Init(e, 480, 32));
    SetParam(e, "Motion_Mode", 1);
    const Rgba8 grey{90, 90, 90, 255};
    const auto still = UniformPicture(48, 32, grey);
    for (int i = 0; i < 4; ++i) Step(e, still);
    std::vector<uint8_t> out = host_.ReadRgba();
    for (size_t i = 0; i < out.size(); i += 4) {
        ASSERT_NEAR(out[i], 90, 1) << "a still input shows as it is, pixel " << i / 4;
        ASSERT_NEAR(out[i + 2], 90, 1) << "pixel " << i / 4;
    }
    auto moved = still;
    for (int y = 10; y < 20; ++y) {
        for (int x = 30; x < 40; ++x) Paint(moved, 48, x, y, {250, 250, 250, 255});
    }
    Step(e, moved);
    out = host_.ReadRgba();
    const auto px = [&](int x, int y) { return &out[(static_cast<size_t>(y) * 48 + x) * 4]; };
    EXPECT_NEAR(px(35, 15)[0], 60, 1) << "the effect where the patch appeared";
    EXPECT_NEAR(px(35, 15)[1], 4, 1);
    EXPECT_EQ(px(35, 15)[2], 255);
    EXPECT_NEAR(px(5, 5)[0], 90, 1) << "the input where nothing moved";
    EXPECT_NEAR(px(5, 5)[2], 90, 1);
    e.DeInitGL();
    EXPECT_EQ(headless::CountGlObjects(), before) << "stabilisation and reveal targets and programs are released";
}
