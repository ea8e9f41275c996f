// The plug-in wrapper and the checked calls against a small fake plug-in: the
// structs must reach the plug-in the way the interface lays them out, results
// must be decoded right, and the checked calls must catch what the fake
// breaks on purpose.

#include <string>
#include <vector>

#include "fake_plugin_test.h"
#include "headless/checked_calls.h"
#include "headless/object_count.h"
#include "headless/plugin.h"
#include "headless/state_check.h"

namespace {

using headless::GL;
using headless::Plugin;

// These are the indices of the fake's two parameters.
constexpr uint32_t kLevel = 0, kFaultMode = 1;

class PluginTest : public FakePluginTest {};

TEST(PluginLoad, ReportsWhyALibraryIsNoPlugin) {
    std::string error;
    // A path that cannot be opened and a library with no plugMain entry are reported in different
    // words.
    EXPECT_FALSE(Plugin::Load("/nonexistent/plugin.so", &error));
    EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
    EXPECT_FALSE(Plugin::Load(HEADLESS_NOT_A_PLUGIN, &error));
    EXPECT_NE(error.find("no plugMain"), std::string::npos) << error;
}

// The info struct decodes to id "TEST", name "Headless Fake" and API version 2.1.
TEST_F(PluginTest, GlobalQueriesDecodeTheStructs) {
    const auto info = plugin_->Info();
    ASSERT_TRUE(info);
    EXPECT_EQ(headless::PluginIdString(*info), "TEST");
    EXPECT_EQ(headless::PluginNameString(*info), "Headless Fake");
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);

    EXPECT_EQ(plugin_->NumParameters(), 2u);
    EXPECT_EQ(plugin_->ParameterName(kFaultMode), "Fault_Mode");
    EXPECT_EQ(plugin_->ParameterType(kLevel), ffgl::kParamStandard);
    EXPECT_EQ(plugin_->ParameterDefault(kLevel), 0.5f);
    const auto range = plugin_->ParameterRange(kFaultMode);
    ASSERT_TRUE(range);
    // The option parameter's range ends at 3, which fits its four items, 0 to 3.
    EXPECT_EQ(range->max, 3.0f);
    EXPECT_EQ(plugin_->NumParameterElements(kFaultMode), 4u);
    EXPECT_EQ(plugin_->ParameterElementName(kFaultMode, 2), "Leave_Viewport");
    EXPECT_EQ(plugin_->ParameterElementValue(kFaultMode, 2), 2.0f);
    EXPECT_EQ(plugin_->ParameterGroup(kLevel), "Test");
    // Failures decode as failures, not as values.
    EXPECT_FALSE(plugin_->ParameterName(9));
    EXPECT_FALSE(plugin_->ParameterDefault(9));
    EXPECT_FALSE(plugin_->ParameterElementName(kFaultMode, 4));
}

TEST_F(PluginTest, InstanceCallsReachTheInstance) {
    const auto found = headless::SnapshotFoundState();
    // A zero-width viewport makes the fake fail, and Instantiate turns that failure into nullptr.
    EXPECT_EQ(plugin_->Instantiate({0, 0, 0, 48}), nullptr) << "the FF_FAIL pointer is a failure";
    void* instance = plugin_->Instantiate({0, 0, 64, 48});
    ASSERT_NE(instance, nullptr);
    // Instantiating must leave the context state as it was snapshotted.
    EXPECT_TRUE(headless::CheckContextState(found).empty());

    EXPECT_EQ(plugin_->ParameterDisplayName(instance, kFaultMode), "Fault Mode");
    // The plug-in writes at most maxToWrite characters and the host terminates.
    EXPECT_EQ(plugin_->ParameterDisplayName(instance, kFaultMode, 3), "Fau");
    EXPECT_EQ(plugin_->SetParameter(instance, kLevel, 0.75f), ffgl::kSuccess);
    EXPECT_EQ(plugin_->GetParameter(instance, kLevel), 0.75f);
    // The display text is for the value set just before, 0.75.
    EXPECT_EQ(plugin_->ParameterDisplay(instance, kLevel), "0.75");
    EXPECT_EQ(plugin_->SetTime(instance, 1.25), ffgl::kSuccess);
    EXPECT_EQ(plugin_->SetBeatInfo(instance, 120.0f, 0.5f), ffgl::kSuccess);
    // Instance codes without an instance fail.
    EXPECT_EQ(plugin_->SetParameter(nullptr, kLevel, 0.1f), ffgl::kFail);
    EXPECT_EQ(plugin_->Process(nullptr, {}, 0), ffgl::kFail);
    EXPECT_EQ(plugin_->Deinstantiate(instance), ffgl::kSuccess);
}

TEST_F(PluginTest, ProcessDrawsIntoTheHostViewportOnly) {
    headless::InputTexture input;
    headless::HostFramebuffer target;
    std::string error;
    ASSERT_TRUE(input.Create(64, 48, 0, 0, &error)) << error;
    ASSERT_TRUE(input.Upload(std::vector<uint8_t>(64 * 48 * 4, 0), &error)) << error;
    ASSERT_TRUE(target.Create(64, 48, &error)) << error;

    // The instance is made with a 32 by 24 viewport, and that same size is drawn at offset 8,4 in
    // a 64 by 48 target.
    const auto inst = headless::InstantiateChecked(*plugin_, {0, 0, 32, 24});
    ASSERT_TRUE(inst.Ok()) << inst.Describe();
    ASSERT_EQ(plugin_->SetParameter(inst.instance, kLevel, 1.0f), ffgl::kSuccess);
    // The target is cleared to blue, so any pixel the plug-in did not draw reads 0, 0, 255, 255.
    target.Clear(0, 0, 1, 1);
    const ffgl::FFGLViewportStruct viewport{8, 4, 32, 24};
    const auto report = headless::ProcessChecked(*plugin_, inst.instance, {&input}, target, viewport);
    EXPECT_TRUE(report.Ok()) << report.Describe("process");

    const auto pixels = target.ReadRgba();
    // ReadRgba returns the bottom row first, so y counts up from the bottom.
    auto at = [&](int x, int y) { return std::vector<uint8_t>(&pixels[(y * 64 + x) * 4], &pixels[(y * 64 + x) * 4] + 4); };
    const std::vector<uint8_t> drawn{255, 64, 0, 255}, untouched{0, 0, 255, 255};
    // The drawn area runs from x 8 to 39 and y 4 to 27. Both of its corners are checked, and so is
    // one pixel just past each edge.
    EXPECT_EQ(at(8, 4), drawn);
    EXPECT_EQ(at(39, 27), drawn);
    EXPECT_EQ(at(7, 4), untouched);
    EXPECT_EQ(at(8, 3), untouched);
    EXPECT_EQ(at(40, 27), untouched);
    EXPECT_EQ(at(39, 28), untouched);

    // The host's own bindings are back once the call is over.
    GLint bound = -1;
    // ProcessChecked binds the target only for the call, and the draw binding must be back at 0
    // afterwards.
    GL().GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    const auto done = headless::DeinstantiateChecked(*plugin_, inst.instance);
    EXPECT_TRUE(done.Ok()) << done.Describe("de-instantiate");
}

// Each fault mode makes the fake leave one piece of state broken. The call still returns success,
// so only the checks can catch it, and each case must report exactly one violation.
TEST_F(PluginTest, ProcessCheckCatchesStateTheFakeLeavesBroken) {
    headless::InputTexture input;
    headless::HostFramebuffer target;
    std::string error;
    ASSERT_TRUE(input.Create(16, 12, 32, 16, &error) && target.Create(16, 12, &error)) << error;
    ASSERT_TRUE(input.Upload(std::vector<uint8_t>(16 * 12 * 4, 0), &error)) << error;

    const struct {
        float mode;
        const char* expected;
    } faults[] = {{1, "on unit 5"}, {2, "viewport is (0, 0, 1, 1)"}};
    for (const auto& f : faults) {
        SCOPED_TRACE(f.expected);
        // A fresh instance is made for each fault.
        const auto inst = headless::InstantiateChecked(*plugin_, {0, 0, 16, 12});
        ASSERT_TRUE(inst.Ok()) << inst.Describe();
        ASSERT_EQ(plugin_->SetParameter(inst.instance, kFaultMode, f.mode), ffgl::kSuccess);
        const auto report = headless::ProcessChecked(*plugin_, inst.instance, {&input}, target, {0, 0, 16, 12});
        EXPECT_EQ(report.result, ffgl::kSuccess);
        ASSERT_EQ(report.violations.size(), 1u) << report.Describe("process");
        EXPECT_NE(report.violations[0].find(f.expected), std::string::npos) << report.violations[0];
        // Undo the damage so the next case starts clean.
        GL().ActiveTexture(GL_TEXTURE5);
        GL().BindTexture(GL_TEXTURE_2D, 0);
        // Unit 0 is made active again so that later texture calls act on the default unit.
        GL().ActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(plugin_->Deinstantiate(inst.instance), ffgl::kSuccess);
    }
}

// The fake's instance adds one texture while it lives. After Deinstantiate, every count must match
// the one taken before.
TEST_F(PluginTest, ObjectCounterSeesTheInstanceTextureComeAndGo) {
    const auto before = headless::CountGlObjects();
    void* instance = plugin_->Instantiate({0, 0, 16, 12});
    ASSERT_NE(instance, nullptr);
    const auto during = headless::CountGlObjects();
    EXPECT_EQ(during.textures, before.textures + 1) << headless::DescribeObjectChange(before, during);
    ASSERT_EQ(plugin_->Deinstantiate(instance), ffgl::kSuccess);
    const auto after = headless::CountGlObjects();
    EXPECT_EQ(after, before) << headless::DescribeObjectChange(before, after);
}

}  // namespace
