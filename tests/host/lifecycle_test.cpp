#include "host_fixture.h"

namespace {

// Fraction of pixels whose alpha is above a threshold.
double CoveredFraction(const std::vector<uint8_t>& rgba, uint8_t threshold = 8) {
    size_t covered = 0;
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
        const headless::GlObjectCounts withHostObjects = headless::CountGlObjects();

        void* instance = Instantiate(96, 54);
        ASSERT_NE(instance, nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            plugin_->SetTime(instance, frame / 30.0);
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
    const double covered = CoveredFraction(px);
    EXPECT_GT(covered, 0.05) << "the figure is drawn";
    EXPECT_LT(covered, 0.8) << "the transparent surroundings stay transparent";
    // Valid premultiplied output: no channel above alpha.
    for (size_t i = 0; i < px.size(); i += 4) {
        ASSERT_LE(std::max({px[i], px[i + 1], px[i + 2]}), px[i + 3]) << "pixel " << i / 4;
    }
    Deinstantiate(instance);
}
