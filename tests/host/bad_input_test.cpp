/*
 * Feeds the loaded plug-in calls that a careless host could make and checks that each one is
 * refused without side effects. The calls cover null or released instances, missing struct
 * pointers, indices past the parameter list, unknown codes, absent or misnamed input textures and
 * an impossible hardware size. The HostTest fixture has made a GL context current and loaded the
 * plug-in before each test body runs. A refused frame must answer fail, break none of the checks
 * the checked-call report applies, and leave the host's framebuffer reading back exactly as
 * cleared. The oversized-input and misnamed-texture tests then render a proper frame on the same
 * instance to show that it recovers.
 */
#include <cmath>

#include "headless/host_gl.h"
#include "host_fixture.h"

namespace {

// A null pointer packed as the mixed argument, passed wherever a code expects a struct pointer so
// that the call receives none.
const ffgl::FFMixed kNoInput = ffgl::MixedPtr(nullptr);

// Accepts either form of refusal: the fail code in the integer view of the result, or a pointer
// the ffgl helper classes as a fail pointer. A test can then check any code without knowing which
// form that code answers in.
bool IsFail(ffgl::FFMixed r) {
    return r.UIntValue == ffgl::kFail || ffgl::IsFailPointer(r.PointerValue);
}

}  // namespace

using BadInputTest = HostTest;

TEST_F(BadInputTest, InstanceCodesRefuseANullOrStaleInstance) {
    const uint32_t instanceCodes[] = {7, 8, 9, 16, 17, 19, 20, 21, 22, 23, 37, 38, 39, 40, 46, 49, 51};
    // The live instance stays alive through the loop, so every refusal happens while the plug-in
    // still holds a real instance. The second instance is made and released at once, which leaves
    // a pointer that no longer names a live one.
    void* live = Instantiate(32, 32);
    ASSERT_NE(live, nullptr);
    void* stale = Instantiate(32, 32);
    ASSERT_NE(stale, nullptr);
    Deinstantiate(stale);
    for (uint32_t code : instanceCodes) {
        SCOPED_TRACE(code);
        // The argument is 0 in both calls, so only the instance pointer, null or stale, decides
        // the outcome.
        EXPECT_TRUE(IsFail(plugin_->Call(code, ffgl::MixedUInt(0), nullptr)));
        EXPECT_TRUE(IsFail(plugin_->Call(code, ffgl::MixedUInt(0), stale)));
    }
    Deinstantiate(live);
}

TEST_F(BadInputTest, NullStructsAndOutOfRangeIndicesFail) {
    void* instance = Instantiate(32, 32);
    ASSERT_NE(instance, nullptr);
    // Codes that take a struct pointer, given none.
    const struct {
        uint32_t code;
        bool instanceCall;
    } structCodes[] = {
        {8, true},   {17, true},  {20, true},  {23, true},  {37, true},  {38, true},
        {46, true},  {51, true},  {35, false}, {36, false}, {41, false}, {50, false}, {18, false},
    };
    for (const auto& c : structCodes) {
        SCOPED_TRACE(c.code);
        // Instance codes get the live instance, so the missing struct alone must cause the
        // failure; the other codes are called with no instance.
        EXPECT_TRUE(IsFail(plugin_->Call(c.code, kNoInput, c.instanceCall ? instance : nullptr)));
    }
    // Indices past the list, for the parameter queries.
    const uint32_t past = 26;
    EXPECT_FALSE(plugin_->ParameterName(past).has_value());
    EXPECT_FALSE(plugin_->ParameterDefault(past).has_value());
    EXPECT_FALSE(plugin_->ParameterType(past).has_value());
    EXPECT_FALSE(plugin_->ParameterRange(past).has_value());
    // The largest 32-bit index is tried as well, beside a small overrun.
    EXPECT_FALSE(plugin_->ParameterRange(0xFFFFFFFFu).has_value());
    EXPECT_FALSE(plugin_->NumParameterElements(past).has_value());
    // Element indices count from zero, so 5 is the first index past five items.
    EXPECT_FALSE(plugin_->ParameterElementName(0, 5).has_value()) << "Preset has five items";
    EXPECT_FALSE(plugin_->ParameterElementName(2, 0).has_value()) << "Liquid is a range";
    EXPECT_FALSE(plugin_->ParameterElementValue(past, 0).has_value());
    EXPECT_EQ(plugin_->SetParameter(instance, past, 0.5f), ffgl::kFail);
    EXPECT_FALSE(plugin_->GetParameter(instance, past).has_value());
    EXPECT_FALSE(plugin_->ParameterDisplay(instance, past).has_value());
    EXPECT_FALSE(plugin_->ParameterDisplayName(instance, past).has_value());
    // A NaN time must be refused as a value, not only for a bad instance or index.
    EXPECT_EQ(plugin_->SetTime(instance, std::nan("")), ffgl::kFail);
    Deinstantiate(instance);
}

TEST_F(BadInputTest, UnknownAndRetiredCodesFail) {
    // Codes the plug-in does not answer, plus the largest 16-bit and 32-bit values, must all fail
    // with no instance. The thumbnail request with a null struct pointer must fail too.
    for (uint32_t code : {1u, 3u, 11u, 12u, 14u, 24u, 30u, 52u, 99u, 0xFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(IsFail(plugin_->Call(code, ffgl::MixedUInt(0), nullptr)));
    }
    EXPECT_TRUE(IsFail(plugin_->Call(ffgl::kGetThumbnail, kNoInput, nullptr)));
}

TEST_F(BadInputTest, FrameWithoutInputFailsAndLeavesTheFramebufferUntouched) {
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(40, 30));
    target.Clear(0.2f, 0.4f, 0.6f, 1.0f);
    // The framebuffer is read once here and compared only after the last refusal, so all three
    // refused frames together must leave the cleared colour intact.
    const std::vector<uint8_t> before = target.ReadRgba();
    void* instance = Instantiate(40, 30);
    ASSERT_NE(instance, nullptr);

    // A texture object that is never created still describes itself, but with handle 0.
    headless::InputTexture zeroHandle;  // never created: handle 0
    for (const std::vector<const headless::InputTexture*>& inputs :
         {std::vector<const headless::InputTexture*>{}, std::vector<const headless::InputTexture*>{&zeroHandle}}) {
        headless::CallReport r = headless::ProcessChecked(*plugin_, instance, inputs, target, {0, 0, 40, 30});
        EXPECT_EQ(r.result, ffgl::kFail);
        // Fail with an empty violations list: the refusal neither succeeds nor breaks any check
        // that ProcessChecked applies.
        EXPECT_TRUE(r.violations.empty()) << r.Describe("process without input");
    }
    // An input list whose first entry is null.
    ffgl::FFGLTextureStruct* none[1] = {nullptr};
    // The fields are built by hand: one input, an array whose only entry is null, and the host's
    // framebuffer. The struct goes to Process directly.
    ffgl::ProcessOpenGLStruct frame{1, none, target.Fbo()};
    EXPECT_EQ(plugin_->Process(instance, frame), ffgl::kFail);
    EXPECT_EQ(target.ReadRgba(), before);
    Deinstantiate(instance);
}

TEST_F(BadInputTest, AnInputTooLargeToCopyDropsTheCopyAndItsRevealTrailThenRecovers) {
    // A host that reports a hardware size beyond any texture the driver can make:
    // the stabilised copy cannot be made at that size, and the reveal trail, which
    // has the copy's size, must not linger at the old one.
    constexpr uint32_t kW = 64, kH = 36;
    headless::InputTexture input;
    MakeInput(input, kW, kH);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(kW, kH));
    void* instance = Instantiate(kW, kH);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(plugin_->SetParameter(instance, static_cast<uint32_t>(IndexOf("Motion_Mode")), 1.0f), ffgl::kSuccess);
    auto frame = [&](double t) {
        plugin_->SetTime(instance, t);
        headless::CallReport r = headless::ProcessChecked(*plugin_, instance, {&input}, target, {0, 0, kW, kH});
        EXPECT_TRUE(r.Ok()) << r.Describe("process");
    };
    // Two frames with Motion_Mode on build the stabilised copy and its reveal trail, so withTrail
    // counts both.
    frame(1.0);
    frame(1.1);
    const headless::GlObjectCounts withTrail = headless::CountGlObjects();

    ffgl::FFGLTextureStruct huge = input.Describe();
    // 1u << 20 is 1048576. Only HardwareWidth changes; the handle and other fields still describe
    // the real 64x36 input.
    huge.HardwareWidth = 1u << 20;
    headless::CallReport r = headless::ProcessChecked(*plugin_, instance, std::vector<ffgl::FFGLTextureStruct>{huge},
                                                      target, {0, 0, kW, kH});
    // The frame still succeeds: only the copy and the trail are dropped, not the whole frame.
    EXPECT_TRUE(r.Ok()) << r.Describe("process with a huge hardware size");
    const headless::GlObjectCounts without = headless::CountGlObjects();
    // Both pairs (two textures and two framebuffers each) are gone.
    EXPECT_EQ(without.textures, withTrail.textures - 4) << headless::DescribeObjectChange(withTrail, without);
    EXPECT_EQ(without.framebuffers, withTrail.framebuffers - 4) << headless::DescribeObjectChange(withTrail, without);

    // One more frame at the real size rebuilds both pairs and brings the counts back exactly to
    // withTrail.
    frame(1.2);
    EXPECT_EQ(headless::CountGlObjects(), withTrail) << headless::DescribeObjectChange(withTrail, headless::CountGlObjects());
    Deinstantiate(instance);
}

TEST_F(BadInputTest, AnInputNameThatIsNoTwoDTextureFailsAndLeavesTheHostsErrorFlagClear) {
    // The host describes a real 32x24 picture but names something else: a
    // deleted texture, a name nothing ever made, a name generated and never
    // bound (no texture yet), a cube map. Each frame answers FF_FAIL, draws
    // nothing and leaves GL_NO_ERROR for the host: the plug-in asks without
    // binding (the cube map needs the texture-target query of GL 4.5, which
    // llvmpipe offers).
    constexpr uint32_t kW = 32, kH = 24;
    headless::InputTexture real;
    MakeInput(real, kW, kH);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(kW, kH));
    target.Clear(0.2f, 0.4f, 0.6f, 1.0f);
    const std::vector<uint8_t> before = target.ReadRgba();
    void* instance = Instantiate(kW, kH);
    ASSERT_NE(instance, nullptr);
    const headless::HostGL& gl = headless::GL();
    // deleted is bound once so a texture object really exists before it is deleted. unbound is
    // only generated, so no object exists for it yet. cube gets all six faces, kW by kW, because
    // cube-map faces must be square.
    GLuint deleted = 0, unbound = 0, cube = 0;
    gl.GenTextures(1, &deleted);
    gl.BindTexture(GL_TEXTURE_2D, deleted);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.DeleteTextures(1, &deleted);
    gl.GenTextures(1, &unbound);
    gl.GenTextures(1, &cube);
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, cube);
    // The loop relies on the six face enums being consecutive, from positive X to negative Z.
    for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face)
        gl.TexImage2D(face, 0, GL_RGBA8, kW, kW, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, 0);
    // Setup errors must be none, so any error found after a frame belongs to the plug-in.
    ASSERT_TRUE(headless::DrainGlErrors().empty());
    const struct {
        const char* what;
        GLuint name;
    } names[] = {{"deleted", deleted}, {"made up", 987654u}, {"generated, never bound", unbound}, {"cube map", cube}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        ffgl::FFGLTextureStruct desc = real.Describe();
        // Only the handle is swapped; size and format still describe the real 32x24 picture.
        desc.Handle = n.name;
        const headless::CallReport r = headless::ProcessChecked(
            *plugin_, instance, std::vector<ffgl::FFGLTextureStruct>{desc}, target, {0, 0, kW, kH});
        EXPECT_EQ(r.result, ffgl::kFail);
        EXPECT_TRUE(r.violations.empty()) << r.Describe("process");
        EXPECT_EQ(headless::JoinLines(headless::DrainGlErrors()), "") << "GL errors the host reads afterwards";
        EXPECT_EQ(target.ReadRgba(), before) << "drew into the host's framebuffer";
    }
    // The same instance goes on with the real picture.
    const headless::CallReport r = headless::ProcessChecked(*plugin_, instance, {&real}, target, {0, 0, kW, kH});
    EXPECT_TRUE(r.Ok()) << r.Describe("process");
    // unbound and cube are the test's own names and are deleted by the test; deleted is already
    // gone.
    gl.DeleteTextures(1, &unbound);
    gl.DeleteTextures(1, &cube);
    Deinstantiate(instance);
}
