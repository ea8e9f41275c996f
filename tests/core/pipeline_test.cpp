/*
 * Tests that drive ProbeEffect, and Nacrel for one flag, through Init, SetParam, Frame and
 * DeInitGL on the CoreGlTest context. Each test checks the FrameReport the effect keeps from its
 * last frame: which slots opened and in what order, where the main pass drew, whether a scaled
 * picture was enlarged, and the frame interval and beat clock. Pixels read back from a
 * HostFramebuffer confirm what the probe wrote. The tests that count GL objects compare counts
 * taken before the effect exists with counts taken after DeInitGL, so a release must return
 * everything it made.
 */
#include <cmath>

#include "core_fixture.h"
#include "effect/nacrel.h"
#include "headless/object_count.h"

namespace {

// The probe writes resolution / 2048 into red and green.
void ExpectResolutionAt(const std::vector<uint8_t>& px, int width, int x, int y, float rw, float rh) {
    // Rows are packed RGBA8 with no padding, so pixel (x, y) starts at byte (y * width + x) * 4.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    // For rw = 960 the expected byte is 960 / 2048 * 255 ≈ 119.5; the 1.5 tolerance absorbs the
    // rounding to 8 bits on both the probe's write and the read-back.
    EXPECT_NEAR(px[i + 0], rw / 2048.0f * 255.0f, 1.5f) << "red encodes resolution.x";
    EXPECT_NEAR(px[i + 1], rh / 2048.0f * 255.0f, 1.5f) << "green encodes resolution.y";
}

}  // namespace

using PipelineTest = CoreGlTest;

TEST_F(PipelineTest, SlotsOpenInOrderEveryFrame) {
    ProbeEffect e;
    ASSERT_TRUE(Init(e, 64, 36));
    headless::InputTexture input;
    MakeInput(input, 64, 36);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(64, 36));
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    const fx::FrameReport& r = e.LastFrame();
    // openedCount equal to kSlotCount together with opened[i] == i means each slot opened exactly
    // once, in the enum's order.
    ASSERT_EQ(r.openedCount, fx::kSlotCount);
    for (int i = 0; i < fx::kSlotCount; ++i) EXPECT_EQ(static_cast<int>(r.opened[i]), i) << fx::SlotName(r.opened[i]);
    // At the default scale the main pass draws straight into the host framebuffer, so no
    // enlargement blit is needed.
    EXPECT_EQ(r.destination, fx::MainDestination::HostFramebuffer);
    EXPECT_FALSE(r.blitted);
    e.DeInitGL();
}

TEST_F(PipelineTest, RenderScaleDrawsSmallerAndEnlarges) {
    const struct {
        float option;
        float rw, rh;
        bool scaled;
    } cases[] = {
        {3, 960, 540, true},   // "50%"
        {2, 1440, 810, true},  // "75%"
        {1, 1920, 1080, false},  // "Full": the kit's resolution
    };
    headless::InputTexture input;
    MakeInput(input, 64, 36);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(1920, 1080));
    // A fresh effect per case keeps one case's Render_Scale and pooled target from carrying into
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ProbeEffect e;
        ASSERT_TRUE(Init(e, 1920, 1080));
        SetParam(e, "Render_Scale", c.option);
        // Clearing to transparent black makes any pixel the enlargement fails to cover fail the
        // alpha == 255 check below.
        target.Clear(0, 0, 0, 0);
        ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
        const fx::FrameReport& r = e.LastFrame();
        // Option 3 gives 960 x 540 (half of 1920 x 1080) and option 2 gives 1440 x 810 (three
        // quarters). "Full" draws into the host framebuffer, yet it still reports its size as 1920
        // x 1080.
        EXPECT_EQ(r.destination, c.scaled ? fx::MainDestination::ScaledTarget : fx::MainDestination::HostFramebuffer);
        EXPECT_EQ(r.blitted, c.scaled);
        EXPECT_EQ(r.scaledSize, (fx::Size{static_cast<int>(c.rw), static_cast<int>(c.rh)}));
        const std::vector<uint8_t> px = target.ReadRgba();
        // The enlarged picture covers the whole output, corners included.
        for (auto xy : {std::pair<int, int>{0, 0}, {1919, 1079}, {960, 540}}) {
            // The probe encodes the resolution it drew at, not the output size, so an enlarged
            // pixel in the corner still reads 960 / 2048 for the 50 % case.
            ExpectResolutionAt(px, 1920, xy.first, xy.second, c.rw, c.rh);
            EXPECT_EQ(px[(static_cast<size_t>(xy.second) * 1920 + xy.first) * 4 + 3], 255);
        }
        e.DeInitGL();
    }
}

// An effect that discards leaves pixels of its main pass unwritten: in an
// offscreen target (render scaling here) they must be transparent black, not the
// previous frame's picture. Nacrel writes every pixel and pays for no clear.
TEST_F(PipelineTest, PixelsAMainProgramDiscardsAreTransparentBlack) {
    ProbeEffect::Options o;
    // The program discards the left half only while Probe > 0.5, so the same effect can draw a
    // full frame and then a discarding one.
    o.source = "void main()\n{\n    vec2 uv = i_uv / maxUV;\n    if (Probe > 0.5 && uv.x < 0.5) discard;\n"
               "    fragColor = vec4(1.0, 0.0, 0.0, 1.0);\n}\n";
    ProbeEffect e(o);
    // mainMayDiscard comes from the source text: the word discard in this source sets it, while
    // the default probe and Nacrel leave it false.
    EXPECT_TRUE(e.Setup().mainMayDiscard);
    EXPECT_FALSE(nacrel::Nacrel().Setup().mainMayDiscard);
    EXPECT_FALSE(ProbeEffect().Setup().mainMayDiscard);
    ASSERT_TRUE(Init(e, 64, 36));
    // The scaled target is offscreen and kept between frames, so stale contents from the earlier
    // frame could show through the discarded pixels.
    SetParam(e, "Render_Scale", 3);  // "50%": the main pass draws into a target of the framework's
    headless::InputTexture input;
    MakeInput(input, 64, 36);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(64, 36));
    // Red everywhere, then a frame that discards the left half.
    for (float probe : {0.0f, 1.0f}) {
        SetParam(e, "Probe", probe);
        // The host is cleared to opaque blue, yet the left half must read all zero, so the
        // enlarged picture replaces host pixels rather than blending over them.
        target.Clear(0, 0, 1, 1);
        ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
        ASSERT_EQ(e.LastFrame().destination, fx::MainDestination::ScaledTarget);
    }
    const std::vector<uint8_t> px = target.ReadRgba();
    for (int y : {0, 17, 35}) {
        // Columns 4 and 60 sit well inside each half of the 64-wide output, away from the boundary
        // at 32 where filtering mixes the two sides.
        const uint8_t* left = &px[(static_cast<size_t>(y) * 64 + 4) * 4];
        const uint8_t* right = &px[(static_cast<size_t>(y) * 64 + 60) * 4];
        EXPECT_EQ(left[0] + left[1] + left[2] + left[3], 0) << "row " << y << ": the discarded half";
        EXPECT_EQ(right[0], 255) << "row " << y;
        EXPECT_EQ(right[3], 255) << "row " << y;
    }
    e.DeInitGL();
}

TEST_F(PipelineTest, FrameIntervalAndBeatClockFollowTheHost) {
    ProbeEffect e;
    ASSERT_TRUE(Init(e, 32, 32));
    headless::InputTexture input;
    MakeInput(input, 32, 32);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(32, 32));
    // The table expects a first frame or a repeated time to give 1/60, a 1 s gap to give 1/15, a 1
    // ms gap to give 1/240, and an ordinary 0.02 s step to pass unchanged. The beat clock adds one
    // whole bar when the phase drops (0.95 to 0.02), but not when the host time went backwards
    // (0.60 to 0.30 at 10.5 s).
    const struct {
        double time;
        float phase;
        float dt;
        float beatClock;
    } frames[] = {
        {10.0, 0.90f, 1.0f / 60, 0.90f},    // first frame: no previous time
        {10.0, 0.95f, 1.0f / 60, 0.95f},    // same time again
        {11.0, 0.02f, 1.0f / 15, 1.02f},    // a 1 s gap; the bar wrapped
        {11.001, 0.60f, 1.0f / 240, 1.60f},
        {10.5, 0.30f, 1.0f / 60, 1.30f},    // backwards; no wrap
        {10.52, 0.31f, 0.02f, 1.31f},
    };
    for (const auto& f : frames) {
        e.SetHostTime(f.time);
        // The tempo stays at 120 throughout; only the phase changes, so the beat clock follows the
        // host's phase rather than any tempo integration.
        e.SetBeatInfo(120.0f, f.phase);
        ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
        EXPECT_NEAR(e.LastFrame().frameInterval, f.dt, 1e-6f) << "at " << f.time;
        EXPECT_NEAR(e.LastFrame().beatClock, f.beatClock, 1e-6f) << "at " << f.time;
    }
    e.DeInitGL();
}

TEST_F(PipelineTest, ReleaseAndInitStartOverAndBalanceObjects) {
    headless::InputTexture input;
    MakeInput(input, 48, 27);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(48, 27));
    // Counted after the input and target exist, so only objects the effect makes are compared.
    const headless::GlObjectCounts before = headless::CountGlObjects();
    ProbeEffect e;
    ASSERT_TRUE(Init(e, 48, 27));
    // Scale 3 makes the effect also lease a scaled target, which DeInitGL must give back for the
    // counts to balance.
    SetParam(e, "Render_Scale", 3);
    e.SetHostTime(1.0);
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    e.SetHostTime(1.02);
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    // 1.02 - 1.0 = 0.02 s, measured because the previous time is known.
    EXPECT_NEAR(e.LastFrame().frameInterval, 0.02f, 1e-6f);

    e.DeInitGL();
    // A height of 0 marks the field set as released.
    EXPECT_EQ(e.Fields().height, 0);
    EXPECT_EQ(headless::CountGlObjects(), before) << headless::DescribeObjectChange(before, headless::CountGlObjects());

    ASSERT_TRUE(Init(e, 48, 27));
    e.SetHostTime(1.04);
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    // 48 x 27 has the same 16:9 shape as 1920 x 1080, which also gives a field height of 270.
    EXPECT_EQ(e.Fields().height, 270);  // re-created for 48 x 27
    // The previous time is forgotten on release, so 1.04 - 1.02 is not used and the first-frame
    // default applies.
    EXPECT_NEAR(e.LastFrame().frameInterval, 1.0f / 60, 1e-6f) << "no interval measured across a release";
    e.DeInitGL();
    EXPECT_EQ(headless::CountGlObjects(), before) << headless::DescribeObjectChange(before, headless::CountGlObjects());
}

TEST_F(PipelineTest, MissingOrEmptyInputFailsBeforeAnyWork) {
    ProbeEffect e;
    ASSERT_TRUE(Init(e, 32, 32));
    const struct {
        uint32_t w, h, handle;
    } bad[] = {{0, 0, 1}, {32, 0, 1}, {32, 32, 0}};
    for (const auto& b : bad) {
        ffgl::FFGLTextureStruct tex{b.w, b.h, b.w, b.h, b.handle};
        ffgl::FFGLTextureStruct* list[1] = {&tex};
        EXPECT_EQ(e.ProcessOpenGL({1, list, 0}), ffgl::kFail);
    }
    // No input textures at all.
    EXPECT_EQ(e.ProcessOpenGL({0, nullptr, 0}), ffgl::kFail);
    // The checks run before the field set is created, so a failed frame leaves nothing to release.
    EXPECT_EQ(e.Fields().height, 0) << "no field targets made for a failed frame";
    e.DeInitGL();
}

TEST_F(PipelineTest, ExtremeViewportsRenderOrFailCleanly) {
    headless::InputTexture input;
    MakeInput(input, 16, 16);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(32, 32));
    const headless::GlObjectCounts before = headless::CountGlObjects();
    const struct {
        uint32_t kitW, kitH;  // viewport given at instantiation
        int vpW, vpH;         // GL viewport when the frame arrives
        float renderScale;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {1, 1, 1, 1, 0},
        {1, 1, 1, 1, 3},          // "50%" of one pixel: the 16-pixel minimum
        {16384, 16384, 16384, 16384, 0},  // "Auto" draws about 2880 x 2880 and enlarges
        {40000, 3, 40000, 3, 1},  // far wider than any field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vpW << "x" << c.vpH);
        // The scaled width is bounded by the context's largest viewport, so the bound is queried
        // for the check below.
        GLint maxDims[2] = {0, 0};
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxDims);
        ProbeEffect e;
        ASSERT_TRUE(Init(e, c.kitW, c.kitH));
        SetParam(e, "Render_Scale", c.renderScale);
        const uint32_t result = Frame(e, input, target, 0, 0, c.vpW, c.vpH);
        // Every case, even a zero viewport, is expected to render, with the scaled size clamped to
        // at least 16 pixels.
        EXPECT_EQ(result, ffgl::kSuccess);
        const fx::FrameReport& r = e.LastFrame();
        EXPECT_GE(r.scaledSize.width, 16);
        // Case two ("50%" of one pixel) still reports at least 16, and the 40000-wide case must
        // stay within the viewport limit.
        EXPECT_LE(r.scaledSize.width, std::max(16, static_cast<int>(maxDims[0])));
        e.DeInitGL();
    }
    EXPECT_EQ(headless::CountGlObjects(), before) << headless::DescribeObjectChange(before, headless::CountGlObjects());
}
