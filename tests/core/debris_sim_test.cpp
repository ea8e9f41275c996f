// The debris simulation through its state textures: pieces placed by the test are
// integrated by the shader and compared with the motion laws they must follow.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "debris_fixture.h"

namespace debris_test {
namespace {

// Exact solution of dv/dt = (gv - v) / tau after time t, per axis.
struct Drag {
    // tau is the drag time constant and gvy the terminal vertical speed. V approaches g
    // exponentially; P is the integral of V. For example, at t = tau the gap v0 - g has shrunk to
    // about 37%.
    double tau, gvy;
    double V(double v0, double g, double t) const { return g + (v0 - g) * std::exp(-t / tau); }
    double P(double p0, double v0, double g, double t) const { return p0 + g * t + (v0 - g) * tau * (1 - std::exp(-t / tau)); }
};

double TauOf(const fx::DebrisMaterial& m, double size) {
    // tau is scaled by size over the material's mid size, clamped to 0.35..2.8. A piece at the mid
    // size keeps mTau, and one a tenth of it gets 0.35 mTau.
    const double mid = 0.5 * (m.mSizeMin + m.mSizeMax);
    return m.mTau * std::min(2.8, std::max(0.35, size / mid));
}

// A live piece at full life; z, vz, lifeS and the rest keep their zero defaults.
Piece Alive(float x, float y, float vx, float vy, float grav, float size) {
    Piece p;
    p.x = x, p.y = y, p.vx = vx, p.vy = vy;
    p.life = 1.0f, p.grav = grav, p.size = size;
    return p;
}

using DebrisSimTest = DebrisLayerTest;

TEST_F(DebrisSimTest, FirstFrameStartsFromClearedStateWithTheFirstSeed) {
    ASSERT_TRUE(Begin(kFragment));
    for (const Piece& p : Read()) {
        for (int s = 0; s < 4; ++s) {
            for (float v : p.Texel(s)) ASSERT_EQ(v, 0.0f) << "state targets are cleared on creation";
        }
    }
    FillFx({200, 200, 200, 255});
    Run(FrameOf(kFragment));
    EXPECT_EQ(layer_.FrameCounter(), 1u);
    // Matches fx::DebrisSeed(1), the seed of the first frame.
    EXPECT_NEAR(layer_.Seed(), 1.61803f, 1e-6f);
    for (const Piece& p : Read()) EXPECT_EQ(p.life, 0.0f) << "no body in the fields, nothing is born";
}

// Drag integrated exactly: a run of uneven frame intervals lands where the
// closed-form solution does at their sum; size changes the time constant.
TEST_F(DebrisSimTest, FallIsTheExactDragSolutionWhateverTheFrameIntervals) {
    const fx::DebrisMaterial& m = Row(kSolid);
    ASSERT_TRUE(Begin(kSolid));
    State placed(2);
    placed[0] = Alive(0.3f, 0.9f, 0.2f, 0.5f, 4.9f, 0.021f);  // tau = mTau
    placed[0].lifeS = 1.25f;
    placed[0].spin = 3.0f;
    placed[0].vz = 0.4f;
    placed[1] = Alive(0.7f, 0.9f, -0.3f, 0.0f, 5.5f, 0.003f);  // light for its area: tau clamped to 0.35 mTau
    placed[1].lifeS = 0.05f;                                     // reads as 1
    Place(placed);

    // These seven intervals sum to 65/360, about 0.181 s.
    const float dts[] = {1.0f / 60, 1.0f / 30, 1.0f / 45, 1.0f / 120, 1.0f / 20, 1.0f / 60, 1.0f / 30};
    double t = 0.0;
    // For piece 0, z, vz, angle and spin follow per-frame factors rather than a closed form, so
    // they are stepped here in the shader's order. vz decays before z moves, and angle advances
    // with the spin before the spin decays with a 1.5 s time constant.
    double angle = 0.0, spin = placed[0].spin, z = 0.0, vz = placed[0].vz;
    for (float dt : dts) {
        Run(FrameOf(kSolid, dt));
        t += dt;
        const double k = std::exp(-dt / TauOf(m, placed[0].size));
        vz *= k;
        z += vz * dt;
        angle += spin * dt;
        spin *= std::exp(-dt / 1.5);
    }
    const State s = Read();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Piece& p0 = placed[i];
        // The terminal vertical speed is -grav*tau; x has no pull, so its target speed is 0.
        const Drag d{TauOf(m, p0.size), -p0.grav * TauOf(m, p0.size)};
        EXPECT_NEAR(s[i].vx, d.V(p0.vx, 0.0, t), 2e-5);
        EXPECT_NEAR(s[i].vy, d.V(p0.vy, d.gvy, t), 2e-5);
        EXPECT_NEAR(s[i].x, d.P(p0.x, p0.vx, 0.0, t), 2e-5);
        EXPECT_NEAR(s[i].y, d.P(p0.y, p0.vy, d.gvy, t), 2e-5);
        // A stored life scale of 0.1 or less counts as 1, and life falls linearly with t / (mLife
        // * lifeS).
        const double lifeS = p0.lifeS > 0.1f ? p0.lifeS : 1.0;
        EXPECT_NEAR(s[i].life, 1.0 - t / (m.mLife * lifeS), 2e-5);
        EXPECT_EQ(s[i].spawned, 0.0f);
    }
    EXPECT_NEAR(s[0].z, z, 2e-5);
    EXPECT_NEAR(s[0].vz, vz, 2e-5);
    EXPECT_NEAR(s[0].angle, angle, 2e-5);
    EXPECT_NEAR(s[0].spin, spin, 2e-5);
    EXPECT_EQ(s[1].lifeS, 0.05f) << "the stored life scale is kept as it was";
}

TEST_F(DebrisSimTest, FloorBouncesWithRestitutionThenSettlesFlat) {
    const fx::DebrisMaterial& m = Row(kSolid);
    const float dt = 1.0f / 60;
    // The resting height of the piece's centre: 0.03 plus half the size, 0.04 here.
    const float size = 0.02f, fy = 0.03f + size * 0.5f;
    ASSERT_TRUE(Begin(kSolid));
    State placed(2);
    placed[0] = Alive(0.4f, fy + 0.001f, 0.3f, -1.0f, 4.9f, size);
    placed[0].tilt = 0.5f;
    placed[0].spin = 2.0f;
    placed[0].lifeS = 1.4f;
    placed[1] = Alive(0.6f, fy + 0.0001f, 0.0f, -0.03f, 4.9f, size);  // lands at 0.11: too soft to bounce
    placed[1].lifeS = 1.4f;
    Place(placed);

    Run(FrameOf(kSolid, dt));
    State s = Read();
    const double tau = TauOf(m, size), k = std::exp(-dt / tau);
    // Drag::V at t = dt with v0 = -1 and g = -4.9*tau: the speed at impact, which the bounce
    // reverses and scales by mRest.
    const double vyHit = -4.9 * tau + (-1.0 + 4.9 * tau) * k;
    EXPECT_FLOAT_EQ(s[0].y, fy);
    EXPECT_NEAR(s[0].vy, -vyHit * m.mRest, 1e-5);
    // Drag first, then the two friction factors from the contact.
    EXPECT_NEAR(s[0].vx, 0.3 * k * (1 - m.mFric * 0.7) * std::exp(-dt * 6 * m.mFric), 1e-5);
    // From 0.5 a quarter of the way toward 0: 0.5 - 0.125 = 0.375.
    EXPECT_NEAR(s[0].tilt, 0.375, 1e-6) << "a quarter of the way to lying flat";
    // The contact scales spin by 0.4, and the frame's 1.5 s decay follows.
    EXPECT_NEAR(s[0].spin, 2.0 * 0.4 * std::exp(-dt / 1.5), 1e-5);
    EXPECT_EQ(s[1].vy, 0.0f) << "a bounce below 0.06 stops";

    // One more second at 60 frames per second to settle.
    for (int f = 0; f < 60; ++f) Run(FrameOf(kSolid, dt));
    s = Read();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(s[i].life, 0.0f);
        EXPECT_FLOAT_EQ(s[i].y, fy);
        EXPECT_EQ(s[i].vy, 0.0f);
        EXPECT_LT(std::fabs(s[i].vx), 1e-4f);
        // Lying flat means a tilt within 1e-4 of a multiple of pi.
        EXPECT_NEAR(s[i].tilt, std::round(s[i].tilt / 3.14159) * 3.14159, 1e-4);
    }
}

// A piece driven into the body bounces off its surface with restitution, loses
// tangential speed to friction, starts to tumble and is pushed back out.
TEST_F(DebrisSimTest, BodyHitReflectsWithRestitutionAndFriction) {
    const fx::DebrisMaterial& m = Row(kSolid);
    // 32/18, about 1.78, used to turn distances measured along y into x units.
    const float dt = 1.0f / 60, aspect = static_cast<float>(kFxW) / kFxH;
    // Body on the left half; the wide mask ramps down over x 0.3..0.7 (normal +x).
    const FieldTexture body(96, 54, [](float u, float) {
        const float r = u < 0.5f ? 1.0f : 0.0f;
        // The blue ramp is 1 up to u = 0.3 and 0 from u = 0.7; at the piece's x of 0.45 it is
        // 0.625.
        return std::array<float, 4>{r, r, std::min(1.0f, std::max(0.0f, (0.7f - u) / 0.4f)), 0.0f};
    });
    ASSERT_TRUE(Begin(kSolid));
    Piece p = Alive(0.45f, 0.5f, -1.0f, 0.0f, 4.9f, 0.021f);
    p.life = 0.9f;  // old enough to collide
    Place({p});
    fx::DebrisFrame frame = FrameOf(kSolid, dt);
    frame.maskField = body.Name();
    Run(frame);
    const Piece s = Read()[0];

    // tau is mTau here, as for the 0.021-sized piece of the drag test.
    const double tau = m.mTau, k = std::exp(-dt / tau);
    const double vx = -k, vy = -4.9 * tau * (1 - k);  // after drag, before the hit
    // Drag::P with g = 0 and v0 = -1: the piece moves left by tau(1 - k) before the hit.
    const double x = 0.45 - tau * (1 - k);
    EXPECT_NEAR(s.vx, -m.mRest * vx, 1e-5) << "normal speed reversed and scaled by mRest";
    EXPECT_NEAR(s.vy, vy * (1 - m.mFric), 1e-5) << "tangential speed reduced by mFric";
    // Spin comes from the tangential speed times 40 and mFric, then decays over the frame.
    EXPECT_NEAR(s.spin, -vy * 40 * m.mFric * std::exp(-dt / 1.5), 1e-4);
    EXPECT_NEAR(s.tiltSpeed, std::fabs(vx) * aspect * 6 * m.mFric * std::exp(-dt / 2.0), 1e-4);
    // The push-out distance is divided by aspect to turn it into x units.
    EXPECT_NEAR(s.x, x + (0.5 * 0.03 + 0.004) / aspect, 1e-5) << "pushed out along the normal";
}

// Where pieces leave the picture, and which materials meet the floor and walls.
TEST_F(DebrisSimTest, BoundsFloorAndWallsPerMaterial) {
    struct Case {
        const char* name;
        int material;
        float ground;
        Piece piece;
        int frames;
        // Receives the piece after the first frame and after all frames have run.
        std::function<void(const Piece& first, const Piece& last)> check;
    };
    const Case cases[] = {
        {"gas fire rises and dies above 1.35", kGasFire, 1.0f, Alive(0.5f, 1.3f, 0.0f, 0.2f, -0.9f, 0.03f), 20,
         [](const Piece& first, const Piece& last) {
             EXPECT_GT(first.y, 1.3f);
             EXPECT_GT(first.life, 0.0f);
             EXPECT_EQ(last.life, 0.0f);
         }},
        {"ground 0 lets a piece fall out below -0.2", kSolid, 0.0f, Alive(0.5f, 0.05f, 0.0f, -3.0f, 4.9f, 0.02f), 10,
         [](const Piece& first, const Piece& last) {
             EXPECT_LT(first.y, 0.03f);
             EXPECT_EQ(last.life, 0.0f);
         }},
        {"ground 1 holds it", kSolid, 1.0f, Alive(0.5f, 0.05f, 0.0f, -3.0f, 4.9f, 0.02f), 10,
         [](const Piece& first, const Piece& last) {
             // The same resting height as 0.03 plus half of size 0.02.
             EXPECT_FLOAT_EQ(first.y, 0.04f);
             EXPECT_GT(first.vy, 1.0f) << "bounced";
             EXPECT_GT(last.life, 0.0f);
             EXPECT_GE(last.y, first.y);
         }},
        {"light meets no floor and no wall", kLight, 1.0f, Alive(0.01f, 0.02f, -1.0f, -1.0f, 0.1f, 0.01f), 1,
         [](const Piece& first, const Piece&) {
             EXPECT_LT(first.x, 0.0f);
             EXPECT_LT(first.y, 0.01f);
             EXPECT_LT(first.vx, 0.0f);
         }},
        {"left wall reflects", kSolid, 1.0f, Alive(0.005f, 0.5f, -1.0f, 0.0f, 4.9f, 0.021f), 1,
         [](const Piece& first, const Piece&) {
             EXPECT_EQ(first.x, 0.0f);
             // The reflected speed is 0.45 of the incoming one, then decays by exp(-dt/2.5) for
             // the frame.
             EXPECT_NEAR(first.vx, 0.45 * std::exp(-1.0 / 60 / 2.5), 1e-5);
         }},
        {"right wall reflects", kSolid, 1.0f, Alive(0.995f, 0.5f, 1.0f, 0.0f, 4.9f, 0.021f), 1,
         [](const Piece& first, const Piece&) {
             EXPECT_EQ(first.x, 1.0f);
             EXPECT_NEAR(first.vx, -0.45 * std::exp(-1.0 / 60 / 2.5), 1e-5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case recreates the layer, so it starts from cleared state textures with only its
        // own piece placed.
        layer_.Release();
        ASSERT_TRUE(Begin(c.material));
        Place({c.piece});
        fx::DebrisFrame frame = FrameOf(c.material);
        frame.ground = c.ground;
        Run(frame);
        const Piece first = Read()[0];
        // frames counts the first run, so a case with 1 runs only once.
        for (int f = 1; f < c.frames; ++f) Run(frame);
        c.check(first, Read()[0]);
    }
}

}  // namespace
}  // namespace debris_test
