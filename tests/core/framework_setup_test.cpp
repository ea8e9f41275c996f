/*
 * Checks how the effect framework orders an effect's parameters and sets its switches, using
 * ProbeEffect built from Options and the Nacrel effect. Each test compares the full ordered name
 * list: the effect's own parameters, then the motion block when it applies, Studio_3D when 3D is
 * asked for, and then kBlockAfterMotion. The same tests check the Setup flags and the #define
 * lines in the fragment text, because both must follow the same choices as the parameter list. The
 * last test ties the Material option's items to the debris table rows by name.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "debris/debris_materials.h"
#include "effect/nacrel.h"

namespace {

// Lists the parameter names in declaration order, so one EXPECT_EQ covers both which parameters
// exist and where they sit.
std::vector<std::string> Names(const host::Effect& e) {
    std::vector<std::string> names;
    for (const host::Param& p : e.Params()) names.push_back(p.name);
    return names;
}

// The ten parameters that end every layout, after the motion block or after Studio_3D.
const std::vector<std::string> kBlockAfterMotion = {"Debris", "Collide", "Ground", "Material", "Edge_Smooth",
                                                     "Inertia", "Scope", "Mask_Source", "Luma_Key", "Render_Scale"};

// Takes a by value, so the caller's vector is left alone and the joined copy is returned.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Only a parameter named exactly "Motion_Sens", matched with case, stops the motion block. The
// reveal flag and the FX_MOTION_REVEAL define both follow the block.
TEST(FrameworkSetup, MotionBlockOnlyWithoutAnOwnMotionSens) {
    const std::vector<std::string> motion = {"Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay"};
    const struct {
        const char* extra;
        bool own;
        bool expectBlock;
    } cases[] = {
        {"", false, true},
        {"", true, false},                    // exactly Motion_Sens
        {"Motion_Sensitivity", false, true},  // only begins with it
        {"motion_sens", false, true},         // differs in case
    };
    for (const auto& c : cases) {
        ProbeEffect::Options o;
        o.ownMotionSens = c.own;
        o.extraParam = c.extra;
        ProbeEffect e(o);
        std::vector<std::string> expected = {"Probe"};
        if (c.own) expected.push_back("Motion_Sens");
        // An empty extra string adds no parameter, since *c.extra is then the terminating zero.
        if (*c.extra) expected.push_back(c.extra);
        if (c.expectBlock) expected = Concat(expected, motion);
        EXPECT_EQ(Names(e), Concat(expected, kBlockAfterMotion)) << c.extra << (c.own ? " own" : "");
        EXPECT_EQ(e.Setup().motionOn, c.expectBlock);
        EXPECT_EQ(e.Setup().motionRevealOn, c.expectBlock);
        EXPECT_NE(e.FragmentShader().find(c.expectBlock ? "#define FX_MOTION_REVEAL 1" : "#define FX_MOTION_REVEAL 0"),
                  std::string::npos);
    }
}

TEST(FrameworkSetup, MakeThreeDAddsStudioAfterTheMotionBlock) {
    ProbeEffect::Options o;
    o.make3D = 1;
    ProbeEffect e(o);
    const auto names = Names(e);
    // 16 is Probe, four motion parameters, Studio_3D, and the ten of kBlockAfterMotion. That puts
    // Studio_3D at index 5, just before Debris.
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names[5], "Studio_3D");
    EXPECT_EQ(names[6], "Debris");
    EXPECT_TRUE(e.Setup().make3DOn);
    EXPECT_NE(e.FragmentShader().find("#define FX_MAKE_3D 1"), std::string::npos);
}

TEST(FrameworkSetup, ScopeKindsSetTheMaskDefaults) {
    const struct {
        int kind;
        float scope, maskSource;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}, {7, 1, 0}};
    for (const auto& c : cases) {
        ProbeEffect::Options o;
        o.scopeKind = c.kind;
        ProbeEffect e(o);
        EXPECT_EQ(e.Params()[e.FindParam("Scope")].defaultValue, c.scope) << "kind " << c.kind;
        EXPECT_EQ(e.Params()[e.FindParam("Mask_Source")].defaultValue, c.maskSource) << "kind " << c.kind;
    }
}

TEST(FrameworkSetup, NacrelSwitchesAndTexts) {
    nacrel::Nacrel n;
    const fx::FrameworkSetup& s = n.Setup();
    EXPECT_TRUE(s.pre.on);
    EXPECT_FLOAT_EQ(s.pre.scale, 0.5f);
    EXPECT_DOUBLE_EQ(s.pre.pixelBudget, 1036800.0);
    EXPECT_FALSE(s.state.on);
    EXPECT_EQ(s.history.count, 0);
    EXPECT_FALSE(s.genericInertiaOn);
    EXPECT_FALSE(s.make3DOn);
    EXPECT_TRUE(s.motionRevealOn);
    EXPECT_EQ(s.ownDebrisMaterial, 4);
    // rfind from position 0 returning 0 means the fragment text begins with these three defines in
    // this order.
    EXPECT_EQ(n.FragmentShader().rfind("#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1\n", 0),
              0u);
    EXPECT_FALSE(s.preText.empty());
    EXPECT_TRUE(s.stateText.empty());
    EXPECT_EQ(n.FindParam("Studio_3D"), -1);
    EXPECT_EQ(n.ParamCount(), 26u);
}

// The Material option and the debris table are one list: every item a host can
// choose draws the table row of the same name, "Auto" the effect's own, and an
// item past either end the nearest row.
TEST(FrameworkSetup, MaterialItemsDrawTheDebrisRowsOfTheirNames) {
    nacrel::Nacrel n;
    const host::Param* material = n.ParamAt(static_cast<std::size_t>(n.FindParam("Material")));
    ASSERT_NE(material, nullptr);
    const std::vector<std::string>& items = material->items;
    // None and Auto come first, then one item per debris row from kMaterialItemFirstRow, so item
    // minus that offset is the row.
    ASSERT_EQ(items.size(), static_cast<std::size_t>(fx::kMaterialItemFirstRow + fx::kDebrisMaterialCount));
    EXPECT_EQ(items[fx::kMaterialItemNone], "None");
    EXPECT_EQ(items[fx::kMaterialItemAuto], "Auto");
    const int own = n.Setup().ownDebrisMaterial;
    for (int item = fx::kMaterialItemFirstRow; item < static_cast<int>(items.size()); ++item) {
        EXPECT_EQ(fx::kDebrisMaterials[fx::DebrisRowOfItem(item, own)].name, items[static_cast<std::size_t>(item)]);
    }
    // Auto draws the effect's own row, which is 4 for Nacrel, named "Viscous".
    EXPECT_STREQ(fx::kDebrisMaterials[fx::DebrisRowOfItem(fx::kMaterialItemAuto, own)].name, "Viscous");
    // An item of -3 gives the own row, and one five past the end gives the last row. An unknown
    // name gives -1.
    EXPECT_EQ(fx::DebrisRowOfItem(-3, own), own);
    EXPECT_EQ(fx::DebrisRowOfItem(static_cast<int>(items.size()) + 5, own), fx::kDebrisMaterialCount - 1);
    EXPECT_EQ(fx::DebrisMaterialRow("Lava"), -1);
}
