#include <cmath>

#include "host_fixture.h"

namespace {

const ffgl::FFMixed kNoInput = ffgl::MixedPtr(nullptr);

bool IsFail(ffgl::FFMixed r) {
    return r.UIntValue == ffgl::kFail || ffgl::IsFailPointer(r.PointerValue);
}

}  // namespace

using BadInputTest = HostTest;

TEST_F(BadInputTest, InstanceCodesRefuseANullOrStaleInstance) {
    const uint32_t instanceCodes[] = {7, 8, 9, 16, 17, 19, 20, 21, 22, 23, 37, 38, 39, 40, 46, 49, 51};
    void* live = Instantiate(32, 32);
    ASSERT_NE(live, nullptr);
    void* stale = Instantiate(32, 32);
    ASSERT_NE(stale, nullptr);
    Deinstantiate(stale);
    for (uint32_t code : instanceCodes) {
        SCOPED_TRACE(code);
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
        EXPECT_TRUE(IsFail(plugin_->Call(c.code, kNoInput, c.instanceCall ? instance : nullptr)));
    }
    // Indices past the list, for the parameter queries.
    const uint32_t past = 26;
    EXPECT_FALSE(plugin_->ParameterName(past).has_value());
    EXPECT_FALSE(plugin_->ParameterDefault(past).has_value());
    EXPECT_FALSE(plugin_->ParameterType(past).has_value());
    EXPECT_FALSE(plugin_->ParameterRange(past).has_value());
    EXPECT_FALSE(plugin_->ParameterRange(0xFFFFFFFFu).has_value());
    EXPECT_FALSE(plugin_->NumParameterElements(past).has_value());
    EXPECT_FALSE(plugin_->ParameterElementName(0, 5).has_value()) << "Preset has five items";
    EXPECT_FALSE(plugin_->ParameterElementName(2, 0).has_value()) << "Liquid is a range";
    EXPECT_FALSE(plugin_->ParameterElementValue(past, 0).has_value());
    EXPECT_EQ(plugin_->SetParameter(instance, past, 0.5f), ffgl::kFail);
    EXPECT_FALSE(plugin_->GetParameter(instance, past).has_value());
    EXPECT_FALSE(plugin_->ParameterDisplay(instance, past).has_value());
    EXPECT_FALSE(plugin_->ParameterDisplayName(instance, past).has_value());
    EXPECT_EQ(plugin_->SetTime(instance, std::nan("")), ffgl::kFail);
    Deinstantiate(instance);
}

TEST_F(BadInputTest, UnknownAndRetiredCodesFail) {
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
    const std::vector<uint8_t> before = target.ReadRgba();
    void* instance = Instantiate(40, 30);
    ASSERT_NE(instance, nullptr);

    headless::InputTexture zeroHandle;  // never created: handle 0
    for (const std::vector<const headless::InputTexture*>& inputs :
         {std::vector<const headless::InputTexture*>{}, std::vector<const headless::InputTexture*>{&zeroHandle}}) {
        headless::CallReport r = headless::ProcessChecked(*plugin_, instance, inputs, target, {0, 0, 40, 30});
        EXPECT_EQ(r.result, ffgl::kFail);
        EXPECT_TRUE(r.violations.empty()) << r.Describe("process without input");
    }
    // An input list whose first entry is null.
    ffgl::FFGLTextureStruct* none[1] = {nullptr};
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
    frame(1.0);
    frame(1.1);
    const headless::GlObjectCounts withTrail = headless::CountGlObjects();

    ffgl::FFGLTextureStruct huge = input.Describe();
    huge.HardwareWidth = 1u << 20;
    headless::CallReport r = headless::ProcessChecked(*plugin_, instance, std::vector<ffgl::FFGLTextureStruct>{huge},
                                                      target, {0, 0, kW, kH});
    EXPECT_TRUE(r.Ok()) << r.Describe("process with a huge hardware size");
    const headless::GlObjectCounts without = headless::CountGlObjects();
    // Both pairs (two textures and two framebuffers each) are gone.
    EXPECT_EQ(without.textures, withTrail.textures - 4) << headless::DescribeObjectChange(withTrail, without);
    EXPECT_EQ(without.framebuffers, withTrail.framebuffers - 4) << headless::DescribeObjectChange(withTrail, without);

    frame(1.2);
    EXPECT_EQ(headless::CountGlObjects(), withTrail) << headless::DescribeObjectChange(withTrail, headless::CountGlObjects());
    Deinstantiate(instance);
}
