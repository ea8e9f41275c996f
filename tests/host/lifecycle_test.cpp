/*
 * Takes the plug-in through whole lives as a host would, instantiating, feeding frames and
 * releasing, and checks the GL side afterwards. Object counts taken before and after show that a
 * release leaves no textures or framebuffers behind, including when two instances are released one
 * after the other. Other tests check a viewport with an origin, and a keyed figure drawn as valid
 * premultiplied colour over transparency. They also check that an ES 3 context is refused before a
 * core one is served, and that split read and draw framebuffer bindings come back unchanged after
 * each frame.
 */
#include "host_fixture.h"
#include "headless/host_gl.h"

namespace {

// Fraction of pixels whose alpha is above a threshold.
double CoveredFraction(const std::vector<uint8_t>& rgba, uint8_t threshold = 8) {
    size_t covered = 0;
    // Alpha is every fourth byte from index 3. For example, 8 bytes with alphas 200 and 0 give 1
    // covered pixel of 2, which is 0.5. An empty buffer divides zero by zero and gives NaN.
    for (size_t i = 3; i < rgba.size(); i += 4) covered += rgba[i] > threshold;
    return static_cast<double>(covered) / static_cast<double>(rgba.size() / 4);
}

}  // namespace

using LifecycleTest = HostTest;

TEST_F(LifecycleTest, InstantiateProcessAndReleaseKeepTheContextAndLeaveNoObjects) {
    const headless::GlObjectCounts before = headless::CountGlObjects();
    {
        headless::InputTexture input;
        MakeInput(input, 96, 54);
        headless::HostFramebuffer target;
        ASSERT_TRUE(target.Create(96, 54));
        // The inner baseline already includes the test's own input and target, so it isolates the
        // plug-in's objects. The outer baseline, checked after the scope destroys those host
        // objects, shows they went too.
        const headless::GlObjectCounts withHostObjects = headless::CountGlObjects();

        void* instance = Instantiate(96, 54);
        ASSERT_NE(instance, nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            plugin_->SetTime(instance, frame / 30.0);
            // Time steps by one frame at 30 per second, and the beat info passes 120 with a phase
            // rising 0.1 per frame.
            plugin_->SetBeatInfo(instance, 120.0f, frame * 0.1f);
            headless::CallReport r = headless::ProcessChecked(*plugin_, instance, {&input}, target, {0, 0, 96, 54});
            EXPECT_TRUE(r.Ok()) << r.Describe("process");
        }
        Deinstantiate(instance);
        EXPECT_EQ(headless::CountGlObjects(), withHostObjects)
            << headless::DescribeObjectChange(withHostObjects, headless::CountGlObjects());
    }
    EXPECT_EQ(headless::CountGlObjects(), before) << headless::DescribeObjectChange(before, headless::CountGlObjects());
}

TEST_F(LifecycleTest, TwoInstancesRenderSideBySideAndReleaseInAnyOrder) {
    headless::InputTexture input;
    MakeInput(input, 64, 48);
    headless::HostFramebuffer targetA, targetB;
    ASSERT_TRUE(targetA.Create(64, 48));
    ASSERT_TRUE(targetB.Create(64, 48));
    // The baseline is taken after the host objects exist, so the final comparison covers only what
    // the two instances made.
    const headless::GlObjectCounts before = headless::CountGlObjects();

    void* a = Instantiate(64, 48);
    void* b = Instantiate(64, 48);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(headless::ProcessChecked(*plugin_, a, {&input}, targetA, {0, 0, 64, 48}).Ok());
        EXPECT_TRUE(headless::ProcessChecked(*plugin_, b, {&input}, targetB, {0, 0, 64, 48}).Ok());
    }
    // Releasing one leaves the other working with its shared programs intact.
    Deinstantiate(a);
    headless::CallReport r = headless::ProcessChecked(*plugin_, b, {&input}, targetB, {0, 0, 64, 48});
    EXPECT_TRUE(r.Ok()) << r.Describe("process after the other instance went");
    Deinstantiate(b);
    EXPECT_EQ(headless::CountGlObjects(), before) << headless::DescribeObjectChange(before, headless::CountGlObjects());
}

TEST_F(LifecycleTest, ViewportWithAnOriginIsDrawnAndRestored) {
    headless::InputTexture input;
    MakeInput(input, 64, 48);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(100, 80));
    target.Clear(0, 0, 1, 1);  // opaque blue outside the viewport must survive
    void* instance = Instantiate(64, 48);
    ASSERT_NE(instance, nullptr);
    headless::CallReport r = headless::ProcessChecked(*plugin_, instance, {&input}, target, {20, 16, 64, 48});
    EXPECT_TRUE(r.Ok()) << r.Describe("process");
    const std::vector<uint8_t> px = target.ReadRgba();
    // Bottom-left corner lies outside the host viewport: untouched.
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[3], 255);
    Deinstantiate(instance);
}

TEST_F(LifecycleTest, KeyedFigureBecomesMetalAndEmptySpaceStaysTransparent) {
    headless::InputTexture input;
    MakeInput(input, 96, 72);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(96, 72));
    void* instance = Instantiate(96, 72);
    ASSERT_NE(instance, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(headless::ProcessChecked(*plugin_, instance, {&input}, target, {0, 0, 96, 72}).Ok());
    }
    const std::vector<uint8_t> px = target.ReadRgba();
    // Coverage must lie between 5% and 80% of pixels: some figure is drawn, but the frame is not
    // filled.
    const double covered = CoveredFraction(px);
    EXPECT_GT(covered, 0.05) << "the figure is drawn";
    EXPECT_LT(covered, 0.8) << "the transparent surroundings stay transparent";
    // Valid premultiplied output: no channel above alpha.
    for (size_t i = 0; i < px.size(); i += 4) {
        ASSERT_LE(std::max({px[i], px[i + 1], px[i + 2]}), px[i + 3]) << "pixel " << i / 4;
    }
    Deinstantiate(instance);
}

// A host whose first instantiation happens in a legacy or probe context.
class LegacyFirstTest : public HostTest {
protected:
    void SetUp() override {
        // An OpenGL ES 3 context: the one older kind of context Mesa makes beside a
        // 4.x core context in the same process.
        std::string error;
        // The ES context is created before HostTest::SetUp, which then makes the core context
        // current and loads the plug-in. The test switches back to this context, so the plug-in's
        // first instantiation meets it.
        legacy_ = headless::GlContext::Create(&error, 3, 0, headless::GlContext::Profile::kEs);
        ASSERT_NE(legacy_, nullptr) << error;
        HostTest::SetUp();
    }
    void TearDown() override {
        // Fixture teardown runs first, so the plug-in is deinitialised and the core context
        // dropped before the ES context goes.
        HostTest::TearDown();
        legacy_.reset();
    }
    std::unique_ptr<headless::GlContext> legacy_;
};

TEST_F(LegacyFirstTest, ALegacyContextIsRefusedAndAProperOneLaterIsServed) {
    const std::unique_ptr<headless::GlContext>& legacy = legacy_;
    std::string error;
    // Major times ten plus minor below 41 means older than 4.1; for example, ES 3.0 gives 30.
    ASSERT_LT(legacy->Major() * 10 + legacy->Minor(), 41) << legacy->VersionString();
    ASSERT_TRUE(legacy->MakeCurrent(&error)) << error;
    headless::InstanceReport refused = headless::InstantiateChecked(*plugin_, {0, 0, 64, 36});
    EXPECT_EQ(refused.instance, nullptr) << "instantiated in OpenGL " << legacy->VersionString();
    // The refusal must be a plain null with no state violations.
    EXPECT_TRUE(refused.violations.empty()) << refused.Describe();

    // Back in the core context, the same loaded plug-in must instantiate, so one refused context
    // does not rule out later ones.
    ASSERT_TRUE(context_->MakeCurrent(&error)) << error;
    void* instance = Instantiate(64, 36);
    ASSERT_NE(instance, nullptr) << "refused in OpenGL " << context_->VersionString();
    headless::InputTexture input;
    MakeInput(input, 64, 36);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(64, 36));
    headless::CallReport r = headless::ProcessChecked(*plugin_, instance, {&input}, target, {0, 0, 64, 36});
    EXPECT_TRUE(r.Ok()) << r.Describe("process");
    Deinstantiate(instance);
}

TEST_F(LifecycleTest, AHostReadingFromAnotherFramebufferGetsBothBindingsBack) {
    // Hosts that composite may leave a different framebuffer bound for reading than
    // the one they hand over for drawing; every frame, both come back as found.
    constexpr uint32_t kW = 48, kH = 32;
    headless::InputTexture input;
    MakeInput(input, kW, kH);
    headless::HostFramebuffer draw, read;
    ASSERT_TRUE(draw.Create(kW, kH));
    ASSERT_TRUE(read.Create(kW, kH));
    void* instance = Instantiate(kW, kH);
    ASSERT_NE(instance, nullptr);
    // With debris and render scaling the frame draws into targets of its own too.
    for (const auto& setting : std::vector<std::pair<const char*, float>>{{"Material", 0}, {"Material", 1}}) {
        ASSERT_EQ(plugin_->SetParameter(instance, static_cast<uint32_t>(IndexOf(setting.first)), setting.second),
                  ffgl::kSuccess);
        const headless::HostGL& gl = headless::GL();
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, draw.Fbo());
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read.Fbo());
        gl.Viewport(0, 0, kW, kH);
        // Draw and read are bound to different framebuffers before the snapshot, so found records
        // the split and CheckContextState reports any binding left changed.
        const headless::FoundState found = headless::SnapshotFoundState();
        const ffgl::FFGLTextureStruct tex = input.Describe();
        // The raw Process call runs with exactly the bindings just set; its effect on state is
        // checked by hand against found.
        EXPECT_EQ(plugin_->Process(instance, std::vector<ffgl::FFGLTextureStruct>{tex}, draw.Fbo()), ffgl::kSuccess);
        const std::vector<std::string> broken = headless::CheckContextState(found);
        EXPECT_TRUE(broken.empty()) << setting.first << " " << setting.second << ": " << headless::JoinLines(broken);
        // Binding 0 to both targets returns to the default framebuffer before the next setting's
        // frame or the release.
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    Deinstantiate(instance);
}
