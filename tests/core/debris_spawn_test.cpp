// Where and how pieces are born, with synthetic fields: a body edge, its motion
// and the body velocity under it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "debris_fixture.h"

namespace debris_test {
namespace {

using Texel = std::array<float, 4>;

// Body on the left, its wide mask ramping down across x 0.3..0.7: spots on the
// edge are x in [0.37, 0.63] (wide mask 0.175..0.825), outward normal +x.
Texel SideEdge(float u, float) {
    const float r = u < 0.5f ? 1.0f : 0.0f;
    return {r, r, std::min(1.0f, std::max(0.0f, (0.7f - u) / 0.4f)), 0.0f};
}
// Body above, edge across y 0.3..0.7: an underside, outward normal -y.
Texel Underside(float, float v) {
    const float r = v > 0.5f ? 1.0f : 0.0f;
    return {r, r, std::min(1.0f, std::max(0.0f, (v - 0.3f) / 0.4f)), 0.0f};
}
// "Full Frame": the wide mask is 1 everywhere.
Texel FullFrame(float, float) { return {1.0f, 1.0f, 1.0f, 0.0f}; }
// Every spot an edge (wide mask 0.5) with no gradient.
Texel EdgeEverywhere(float, float) { return {0.0f, 0.0f, 0.5f, 0.0f}; }

Texel MovingRight(float, float) { return {0.5f, 0.0f, 0.0f, 0.0f}; }  // 0.8 uv/s once scaled by 1.6
Texel Still(float, float) { return {0.0f, 0.0f, 0.0f, 0.0f}; }
Texel Moving(float, float) { return {1.0f, 0.0f, 0.0f, 1.0f}; }  // motion history

struct Fields {
    FieldTexture mask, phys, motion;
    Fields(Texel (*m)(float, float), Texel (*p)(float, float), Texel (*mo)(float, float))
        : mask(96, 54, m), phys(16, 9, p), motion(16, 9, mo) {}
};

class DebrisSpawnTest : public DebrisLayerTest {
protected:
    fx::DebrisFrame With(int material, const Fields& fields, bool useMotion, float inertia = 1.0f,
                         float amount = 1.0f) const {
        fx::DebrisFrame frame = FrameOf(material);
        frame.amount = amount;
        frame.inertia = inertia;
        frame.maskField = fields.mask.Name();
        frame.physField = fields.phys.Name();
        frame.useMotion = useMotion;
        frame.motionField = useMotion ? fields.motion.Name() : fields.mask.Name();
        return frame;
    }
    // Runs `frames` debris frames and returns every piece in the frame it was born.
    State Births(const fx::DebrisFrame& frame, int frames) {
        State born;
        for (int f = 0; f < frames; ++f) {
            Run(frame);
            for (const Piece& p : Read()) {
                if (p.spawned == 1.0f) born.push_back(p);
            }
        }
        return born;
    }
};

TEST_F(DebrisSpawnTest, MovingEdgeThrowsPiecesOffWithTheBody) {
    const Fields fields(SideEdge, MovingRight, Moving);
    const fx::DebrisMaterial& m = Row(kFragment);
    ASSERT_TRUE(Begin(kFragment));
    FillFx({180, 120, 60, 255});
    const State born = Births(With(kFragment, fields, true), 1);
    EXPECT_GT(born.size(), 20u);
    for (const Piece& p : born) {
        EXPECT_GE(p.x, 0.37f);
        EXPECT_LE(p.x, 0.63f);
        EXPECT_EQ(p.life, 1.0f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_GE(p.size, m.mSizeMin * 0.4f);
        EXPECT_LE(p.size, m.mSizeMax * 2.0f);
        EXPECT_GE(p.lifeS, 0.6f);
        EXPECT_LE(p.lifeS, 1.4f);
        // Body velocity 0.8 x mInherit 2, scaled by the mass factor, plus the push out.
        EXPECT_GT(p.vx, 0.8f) << "flung along with the body";
        EXPECT_TRUE(p.grav >= 0.02f && p.grav <= 0.14f) << "Fragment sinks slowly: " << p.grav;
    }

    // The atlas snapshots the effect into the tiles of the new pieces only.
    const std::vector<uint8_t> atlas = headless::ReadTextureRgba(layer_.AtlasTexture(), 0, 0, 384, 256);
    const State all = Read();
    for (int i = 0; i < fx::kDebrisPieces; ++i) {
        const size_t centre = ((static_cast<size_t>(i / 12) * 32 + 16) * 384 + (i % 12) * 32 + 16) * 4;
        const uint8_t expected[4] = {180, 120, 60, 255};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(atlas[centre + c], all[i].spawned == 1.0f ? expected[c] : 0) << "piece " << i;
        }
    }
}

TEST_F(DebrisSpawnTest, NothingIsBornWhereNothingMovesOrNoEdgeExists) {
    struct Case {
        const char* name;
        Texel (*mask)(float, float);
        Texel (*phys)(float, float);
        Texel (*motion)(float, float);
        bool useMotion;
    };
    const Case cases[] = {
        {"still subject, motion features on", SideEdge, MovingRight, Still, true},
        {"still body, no motion features", SideEdge, Still, Moving, false},
        {"full frame: no edge", FullFrame, MovingRight, Moving, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer_.Release();
        const Fields fields(c.mask, c.phys, c.motion);
        ASSERT_TRUE(Begin(kFragment));
        FillFx({180, 120, 60, 255});
        EXPECT_TRUE(Births(With(kFragment, fields, c.useMotion), 3).empty());
    }
}

TEST_F(DebrisSpawnTest, InertiaZeroLeavesOnlyTheRandomKick) {
    const Fields fields(SideEdge, MovingRight, Moving);
    ASSERT_TRUE(Begin(kFragment));
    FillFx({180, 120, 60, 255});
    const State born = Births(With(kFragment, fields, true, 0.0f), 1);
    ASSERT_GT(born.size(), 20u);
    const float aspect = static_cast<float>(kFxW) / kFxH;
    const float kick = 0.07f * 1.5f / std::sqrt(0.4f);  // widest kick, lightest piece
    for (const Piece& p : born) {
        EXPECT_EQ(p.vz, 0.0f);
        EXPECT_LE(std::fabs(p.vx), kick / aspect);
        EXPECT_LE(std::fabs(p.vy), kick);
    }
}

// A still body without the motion features: only materials that drip are born,
// from undersides, at (0, -0.05) with no depth speed. "Auto" drips when the
// effect's own material does.
TEST_F(DebrisSpawnTest, StillUndersidesDripOnlyForDrippingMaterials) {
    const Fields fields(Underside, Still, Still);
    struct Case {
        int material, ownRow;
        bool drips;
    };
    std::vector<Case> cases;
    for (int material = kFragment; material <= kDigital; ++material) cases.push_back({material, 0, Row(material).mDrip > 0});
    cases.push_back({1, kViscous - 2, true});
    cases.push_back({1, kSolid - 2, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "material " << c.material << ", own row " << c.ownRow);
        layer_.Release();
        ASSERT_TRUE(Begin(c.material));
        FillFx({180, 120, 60, 255});
        fx::DebrisFrame frame = With(c.material, fields, false);
        frame.ownMaterial = c.ownRow;
        const State born = Births(frame, 8);
        EXPECT_EQ(!born.empty(), c.drips);
        for (const Piece& p : born) {
            EXPECT_EQ(p.vx, 0.0f);
            EXPECT_EQ(p.vy, -0.05f);
            EXPECT_EQ(p.vz, 0.0f);
            EXPECT_GE(p.y, 0.37f);
            EXPECT_LE(p.y, 0.63f);
        }
    }
}

// When every spot is acceptable, a dead piece is born exactly when it tries, with
// the chance min(amount x 0.6 x mSpawn, 0.95) per debris frame. Killing every
// piece before each frame gives 96 tries a frame.
TEST_F(DebrisSpawnTest, TryChanceFollowsAmountAndMaterialAndNeverExceeds95Percent) {
    const Fields fields(EdgeEverywhere, MovingRight, Moving);
    const struct {
        int material;
        float amount;
        float chance;
    } cases[] = {
        {kFragment, 0.35f, 0.21f},
        {kSparks, 0.5f, 0.6f},
        {kSand, 1.0f, 0.95f},  // 1.8 uncapped
    };
    constexpr int kFrames = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.material);
        layer_.Release();
        ASSERT_TRUE(Begin(c.material));
        FillFx({180, 120, 60, 255});
        int born = 0;
        for (int f = 0; f < kFrames; ++f) {
            Place(State(fx::kDebrisPieces));  // every piece dead
            born += static_cast<int>(Births(With(c.material, fields, true, 1.0f, c.amount), 1).size());
        }
        const double tries = kFrames * fx::kDebrisPieces;
        // Three standard deviations of the binomial count.
        EXPECT_NEAR(born / tries, c.chance, 3.0 * std::sqrt(c.chance * (1 - c.chance) / tries));
    }
}

}  // namespace
}  // namespace debris_test
