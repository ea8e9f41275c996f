#include <algorithm>
#include <array>

#include "core_fixture.h"

namespace {

std::array<float, 4> ReadTexel(const fx::RenderTarget& t, int x, int y) {
    std::array<float, 4> v{};
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.Framebuffer());
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, v.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return v;
}

}  // namespace

class MemoryTest : public CoreGlTest {
protected:
    void SetUp() override {
        CoreGlTest::SetUp();
        MakeInput(input_, 32, 18);
        ASSERT_TRUE(target_.Create(64, 36));
    }
    uint32_t FrameAt(fx::FXBase& e, double time) {
        e.SetHostTime(time);
        return Frame(e, input_, target_);
    }
    headless::InputTexture input_;
    headless::HostFramebuffer target_;
};

TEST_F(MemoryTest, PreTargetSizeAndFormat) {
    const struct {
        int w, h;
        int fixedW, fixedH;
        fx::Size size;
        GLenum format;
    } cases[] = {
        {1920, 1080, 0, 0, {1280, 720}, GL_RGBA16F},
        {640, 360, 0, 0, {640, 360}, GL_RGBA16F},
        {1920, 1080, 64, 64, {64, 64}, GL_RGBA32F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        ProbeEffect::Options o;
        o.pre = true;
        o.fixedPreWidth = c.fixedW;
        o.fixedPreHeight = c.fixedH;
        ProbeEffect e(o);
        ASSERT_TRUE(Init(e, c.w, c.h));
        headless::HostFramebuffer big;
        ASSERT_TRUE(big.Create(c.w, c.h));
        e.SetHostTime(1.0);
        ASSERT_EQ(Frame(e, input_, big), ffgl::kSuccess);
        EXPECT_EQ(e.Memory().PreSizeNow(), c.size);
        EXPECT_EQ(e.Memory().PreFormat(), c.format);
        // fxPre ran over the whole target: uv in xy, the signed constants in zw.
        const auto texel = ReadTexel(e.Memory().PreTarget(), c.size.width - 1, 0);
        EXPECT_NEAR(texel[0], 1.0f - 0.5f / c.size.width, 2e-3f);
        EXPECT_NEAR(texel[1], 0.5f / c.size.height, 2e-3f);
        EXPECT_FLOAT_EQ(texel[2], 0.25f);
        EXPECT_FLOAT_EQ(texel[3], -0.5f);
        e.DeInitGL();
    }
}

// The field stage draws fxPreField once per field texel (the default density) and
// per texel of its margin, in full floats, before the pre pass, which reads it
// filtered. fxPreField writes a plane, so filtered reads between texel centres
// give the plane exactly; its z, far beyond what a half float resolves next to 1,
// shows the stage keeps full precision. The pre pass reads a little past the
// picture's edge: with a margin the plane goes on there, without one the read
// stops at the edge texel.
TEST_F(MemoryTest, PreFieldStageIsDrawnPerFieldTexelAndReadFilteredByThePrePass) {
    constexpr int kWidth = 1920, kHeight = 1080, kFieldWidth = 480, kFieldHeight = 270;
    for (const int margin : {0, 5}) {
        SCOPED_TRACE(margin);
        ProbeEffect::Options o;
        o.pre = true;
        o.preField = true;
        o.preFieldMargin = margin;
        o.source = "vec4 fxPreField(vec2 uv) { return vec4(uv * 2.0, 1.0 + 1.0 / 65536.0, 1.0); }\n"
                   "vec4 fxPre(vec2 uv) { return preFieldAt(uv * 1.01 - 0.005) - vec4(0.0, 0.0, 1.0, 0.0); }\n"
                   "void main() { fragColor = preFieldAt(i_uv / maxUV).z > 1.0 ? vec4(1.0) : vec4(0.0); }\n";
        ProbeEffect e(o);
        ASSERT_TRUE(Init(e, kWidth, kHeight));
        headless::HostFramebuffer big;
        ASSERT_TRUE(big.Create(kWidth, kHeight));
        e.SetHostTime(1.0);
        ASSERT_EQ(Frame(e, input_, big), ffgl::kSuccess);

        const fx::RenderTarget& field = e.Memory().PreFieldTarget();
        ASSERT_TRUE(field.Exists());
        ASSERT_EQ(field.Width(), kFieldWidth + 2 * margin);
        ASSERT_EQ(field.Height(), kFieldHeight + 2 * margin);
        EXPECT_EQ(field.Format(), static_cast<GLenum>(GL_RGBA32F));
        for (const auto& at : {std::array<int, 2>{0, 0}, {field.Width() - 1, field.Height() - 1}, {200, 100}}) {
            const auto t = ReadTexel(field, at[0], at[1]);
            EXPECT_NEAR(t[0], (at[0] - margin + 0.5f) / kFieldWidth * 2.0f, 1e-6f);
            EXPECT_NEAR(t[1], (at[1] - margin + 0.5f) / kFieldHeight * 2.0f, 1e-6f);
            EXPECT_FLOAT_EQ(t[2], 1.0f + 1.0f / 65536.0f);
        }
        // The pre target (1280 x 720) between field texels: the plane, filtered,
        // out to the outermost texel's centre and level beyond it.
        const fx::Size pre = e.Memory().PreSizeNow();
        ASSERT_EQ(pre, (fx::Size{1280, 720}));
        const auto plane = [&](int x, int y) {
            const float u = (x + 0.5f) / 1280 * 1.01f - 0.005f, v = (y + 0.5f) / 720 * 1.01f - 0.005f;
            return std::array<float, 2>{std::max(u, (0.5f - margin) / kFieldWidth) * 2.0f,
                                        std::max(v, (0.5f - margin) / kFieldHeight) * 2.0f};
        };
        for (const auto& at : {std::array<int, 2>{640, 360}, {0, 0}}) {
            const auto t = ReadTexel(e.Memory().PreTarget(), at[0], at[1]);
            EXPECT_NEAR(t[0], plane(at[0], at[1])[0], 1e-3f);
            EXPECT_NEAR(t[1], plane(at[0], at[1])[1], 1e-3f);
            EXPECT_NEAR(t[2], 1.0f / 65536.0f, 1e-7f) << "the field stage kept full float precision";
        }
        // The main program reads the stage too.
        const std::vector<uint8_t> px = big.ReadRgba();
        EXPECT_EQ(px[(540 * kWidth + 960) * 4], 255);
        e.DeInitGL();
        EXPECT_FALSE(e.Memory().PreFieldTarget().Exists());
    }
}

TEST_F(MemoryTest, StateIterationsReadEachOtherAndResetAfterAPause) {
    ProbeEffect::Options o;
    o.stateIterations = 3;
    ProbeEffect e(o);
    ASSERT_TRUE(Init(e, 64, 36));
    // Each pass adds (1, iteration): three passes from zero give (3, 0 + 1 + 2).
    ASSERT_EQ(FrameAt(e, 1.0), ffgl::kSuccess);
    auto s = ReadTexel(e.Memory().StatePair().Current(), 3, 3);
    EXPECT_FLOAT_EQ(s[0], 3.0f);
    EXPECT_FLOAT_EQ(s[1], 3.0f);
    EXPECT_FLOAT_EQ(e.Memory().StateDt(), 1.0f / 60);

    ASSERT_EQ(FrameAt(e, 1.05), ffgl::kSuccess);
    s = ReadTexel(e.Memory().StatePair().Current(), 3, 3);
    EXPECT_FLOAT_EQ(s[0], 6.0f);
    EXPECT_NEAR(e.Memory().StateDt(), 0.05f, 1e-6f);

    ASSERT_EQ(FrameAt(e, 1.55), ffgl::kSuccess);  // half a second: clamped, no reset
    EXPECT_FLOAT_EQ(ReadTexel(e.Memory().StatePair().Current(), 3, 3)[0], 9.0f);
    EXPECT_NEAR(e.Memory().StateDt(), 1.0f / 15, 1e-6f);

    ASSERT_EQ(FrameAt(e, 3.1), ffgl::kSuccess);  // 1.55 s without frames
    s = ReadTexel(e.Memory().StatePair().Current(), 3, 3);
    EXPECT_FLOAT_EQ(s[0], 3.0f) << "the state started again from zero";
    EXPECT_FLOAT_EQ(e.Memory().StateDt(), 1.0f / 60);
    e.DeInitGL();
}

TEST_F(MemoryTest, HistoryRingCapturesOnItsIntervalNewestFirst) {
    ProbeEffect::Options o;
    o.historyCount = 2;
    o.delayParam = true;  // Delay 0: captures at most every 0.02 s
    ProbeEffect e(o);
    ASSERT_TRUE(Init(e, 64, 36));
    const fx::MemoryPasses& m = e.Memory();

    ASSERT_EQ(FrameAt(e, 10.0), ffgl::kSuccess);  // first capture fills every slot
    EXPECT_EQ(m.NextSlot(), 0);
    EXPECT_DOUBLE_EQ(m.CaptureTime(0), 10.0);
    EXPECT_DOUBLE_EQ(m.CaptureTime(1), 10.0);
    // Newest first; with two slots the last two entries repeat the oldest.
    EXPECT_EQ(m.HistorySlotFor(0), 1);

    ASSERT_EQ(FrameAt(e, 10.01), ffgl::kSuccess);  // too early
    EXPECT_EQ(m.NextSlot(), 0);
    ASSERT_EQ(FrameAt(e, 10.03), ffgl::kSuccess);  // due: slot 0
    EXPECT_EQ(m.NextSlot(), 1);
    EXPECT_DOUBLE_EQ(m.CaptureTime(0), 10.03);
    EXPECT_EQ(m.HistorySlotFor(0), 0);
    EXPECT_EQ(m.HistorySlotFor(1), 1);
    EXPECT_EQ(m.HistorySlotFor(2), 1);
    EXPECT_EQ(m.HistorySlotFor(3), 1);

    ASSERT_EQ(FrameAt(e, 11.23), ffgl::kSuccess);  // a 1.2 s pause: one normal capture
    EXPECT_EQ(m.NextSlot(), 0);
    EXPECT_DOUBLE_EQ(m.CaptureTime(1), 11.23);
    EXPECT_DOUBLE_EQ(m.CaptureTime(0), 10.03);

    ASSERT_EQ(FrameAt(e, 13.3), ffgl::kSuccess);  // a 2 s pause refills the ring
    EXPECT_DOUBLE_EQ(m.CaptureTime(0), 13.3);
    EXPECT_DOUBLE_EQ(m.CaptureTime(1), 13.3);
    EXPECT_EQ(m.NextSlot(), 0);
    e.DeInitGL();
}

// What the main program samples, not only which textures the frame binds: the
// state after its last iteration, and the past frames newest first.
TEST_F(MemoryTest, TheMainPassSeesTheLastStateIterationAndTheEchoesNewestFirst) {
    ProbeEffect::Options o;
    o.stateIterations = 3;
    o.historyCount = 2;
    o.delayParam = true;  // Delay 0: a capture at most every 0.02 s
    const std::string base = ProbeEffect::DefaultSource();
    o.source = base.substr(0, base.find("void main()")) +
               "void main()\n{\n    vec2 uv = i_uv / maxUV;\n"
               "    fragColor = vec4(stateCell(vec2(0.5)).x / 16.0, echoAt(0, uv).g, echoAt(1, uv).g, 1.0);\n}\n";
    ProbeEffect e(o);
    ASSERT_TRUE(Init(e, 64, 36));
    auto show = [&](uint8_t green, double time) {
        std::vector<uint8_t> px(32 * 18 * 4, 255);
        for (size_t i = 1; i < px.size(); i += 4) px[i] = green;
        ASSERT_TRUE(input_.Upload(px));
        ASSERT_EQ(FrameAt(e, time), ffgl::kSuccess);
    };
    auto centre = [&] {
        const std::vector<uint8_t> all = target_.ReadRgba();
        const size_t at = (18 * 64 + 32) * 4;
        return std::vector<uint8_t>(all.begin() + at, all.begin() + at + 4);
    };

    show(40, 10.0);  // three state passes from zero; the first capture fills the ring
    std::vector<uint8_t> px = centre();
    EXPECT_NEAR(px[0], 3.0 / 16 * 255, 1) << "the third iteration's state";
    EXPECT_NEAR(px[1], 40, 2);
    EXPECT_NEAR(px[2], 40, 2);

    show(120, 10.03);  // captured into slot 0: newest
    px = centre();
    EXPECT_NEAR(px[0], 6.0 / 16 * 255, 1);
    EXPECT_NEAR(px[1], 120, 2) << "echo 0 is the newest frame";
    EXPECT_NEAR(px[2], 40, 2) << "echo 1 the one before";

    show(200, 10.06);  // slot 1
    px = centre();
    EXPECT_NEAR(px[1], 200, 2);
    EXPECT_NEAR(px[2], 120, 2);
    e.DeInitGL();
}
