// The debris drawing pass: how pieces and effect are composed into the host's
// framebuffer, and that the result is always a valid premultiplied picture.
#include <cmath>
#include <random>

#include "debris_fixture.h"

namespace debris_test {
namespace {

using DebrisDrawTest = DebrisLayerTest;

// Bilinear read of an RGBA8 picture at uv, as the GPU's linear filter does it.
std::array<float, 4> Bilinear(const std::vector<uint8_t>& px, int w, int h, float u, float v) {
    const float x = u * w - 0.5f, y = v * h - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int xi, int yi, int c) {
        xi = std::min(w - 1, std::max(0, xi));
        yi = std::min(h - 1, std::max(0, yi));
        return px[(static_cast<size_t>(yi) * w + xi) * 4 + c] / 255.0f;
    };
    std::array<float, 4> r{};
    for (int c = 0; c < 4; ++c) {
        r[c] = (at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx) * (1 - fy) +
               (at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx) * fy;
    }
    return r;
}

const uint8_t* PixelAt(const std::vector<uint8_t>& px, int w, int x, int y) {
    return &px[(static_cast<size_t>(y) * w + x) * 4];
}

Piece Resting(float x, float y, float z, float size) {
    Piece p;
    p.x = x, p.y = y, p.z = z, p.size = size, p.life = 1.0f;  // no gravity: it stays put
    return p;
}

TEST_F(DebrisDrawTest, WithoutLivePiecesTheOutputIsTheEnlargedEffectClampedToAlpha) {
    ASSERT_TRUE(Begin(kSolid));
    std::vector<uint8_t> fx(static_cast<size_t>(kFxW) * kFxH * 4);
    for (int y = 0; y < kFxH; ++y) {
        for (int x = 0; x < kFxW; ++x) {
            uint8_t* p = &fx[(static_cast<size_t>(y) * kFxW + x) * 4];
            p[0] = static_cast<uint8_t>(x * 8);
            p[1] = static_cast<uint8_t>(y * 14);
            p[2] = static_cast<uint8_t>((x * 37 + y * 11) % 256);
            p[3] = static_cast<uint8_t>(x < kFxW / 2 ? 255 : 120 + y * 7);  // right half partly not premultiplied
        }
    }
    FillFxPicture(fx);
    Run(FrameOf(kSolid));
    const std::vector<uint8_t> out = Output();
    const int w = viewport_[2], h = viewport_[3];
    int worst = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::array<float, 4> e = Bilinear(fx, kFxW, kFxH, (x + 0.5f) / w, (y + 0.5f) / h);
            for (int c = 0; c < 3; ++c) e[c] = std::min(e[c], e[3]);
            const uint8_t* o = PixelAt(out, w, x, y);
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(o[c] - static_cast<int>(std::lround(e[c] * 255))));
        }
    }
    EXPECT_LE(worst, 1);
}

// A piece behind the effect shows only where the effect is transparent; one in
// front covers it; self-lit pieces in front add light over an opaque effect.
TEST_F(DebrisDrawTest, DepthDecidesWhetherAPieceIsHiddenShownOrInFront) {
    struct Case {
        const char* name;
        int material;
        float x, z;
        enum { Effect, PieceOverTransparent, PieceCovers, Brighter } expect;
    };
    const Case cases[] = {
        {"behind, over opaque effect", kSand, 0.25f, 0.0f, Case::Effect},
        {"behind, over transparent", kSand, 0.75f, 0.0f, Case::PieceOverTransparent},
        {"in front", kSand, 0.25f, -0.5f, Case::PieceCovers},
        {"light in front", kLight, 0.25f, -0.5f, Case::Brighter},
        {"spark in front", kSparks, 0.25f, -0.5f, Case::Brighter},
        {"light behind", kLight, 0.25f, 0.3f, Case::Effect},
    };
    // Opaque dark red on the left half, transparent on the right.
    std::vector<uint8_t> fx(static_cast<size_t>(kFxW) * kFxH * 4, 0);
    for (int y = 0; y < kFxH; ++y) {
        for (int x = 0; x < kFxW / 2; ++x) {
            uint8_t* p = &fx[(static_cast<size_t>(y) * kFxW + x) * 4];
            p[0] = 90, p[1] = 10, p[2] = 10, p[3] = 255;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer_.Release();
        ASSERT_TRUE(Begin(c.material));
        FillFxPicture(fx);
        Place({Resting(c.x, 0.5f, c.z, 0.08f)});
        Run(FrameOf(c.material, 1.0f / 240));
        const std::vector<uint8_t> out = Output();
        // Nearer pieces are drawn bigger and farther from the picture centre.
        const float persp = 2.0f / std::max(2.0f + c.z, 0.35f);
        const float u = 0.5f + (c.x - 0.5f) * persp;
        const uint8_t* o = PixelAt(out, viewport_[2], static_cast<int>(u * viewport_[2]), viewport_[3] / 2);
        switch (c.expect) {
            case Case::Effect:
                EXPECT_NEAR(o[0], 90, 1);
                EXPECT_NEAR(o[1], 10, 1);
                EXPECT_EQ(o[3], 255);
                break;
            case Case::PieceOverTransparent:
                EXPECT_GE(o[3], 250);
                EXPECT_GT(o[1], 40) << "the grain's grey";
                break;
            case Case::PieceCovers:
                EXPECT_EQ(o[3], 255);
                EXPECT_GT(o[1], 40) << "grey over the red";
                break;
            case Case::Brighter:
                EXPECT_EQ(o[3], 255);
                EXPECT_GT(o[1], 120) << "glow added to the red";
                break;
        }
    }
}

// Each piece shows the snapshot in its own atlas tile (column i mod 12, row i / 12):
// pieces whose tile lies off the diagonal would show another piece's picture if
// the column and row were mixed up.
TEST_F(DebrisDrawTest, EveryPieceShowsItsOwnAtlasTile) {
    // A chip reads its tile under each pixel, a grain the tile's centre once per piece.
    for (int material : {kFragment, kSand}) {
        SCOPED_TRACE(testing::Message() << "material " << material);
        ASSERT_TRUE(Begin(material));
        FillFx({0, 0, 0, 0});
        const struct {
            int index;  // tiles (2, 1), (3, 2), (4, 3); their transposes hold grey
            float x;
            int channel;  // its tile's colour: red, green or blue
        } pieces[] = {{14, 0.2f, 0}, {27, 0.5f, 1}, {40, 0.8f, 2}};
        constexpr int kTile = fx::kDebrisAtlasWidth / 12;
        std::vector<float> atlas(static_cast<size_t>(fx::kDebrisAtlasWidth) * fx::kDebrisAtlasHeight * 4, 0.5f);
        for (size_t t = 3; t < atlas.size(); t += 4) atlas[t] = 1.0f;
        State state(41);
        for (const auto& p : pieces) {
            const int col = p.index % 12, row = p.index / 12;
            for (int y = row * kTile; y < (row + 1) * kTile; ++y) {
                for (int x = col * kTile; x < (col + 1) * kTile; ++x) {
                    float* texel = &atlas[(static_cast<size_t>(y) * fx::kDebrisAtlasWidth + x) * 4];
                    for (int c = 0; c < 3; ++c) texel[c] = c == p.channel ? 0.9f : 0.05f;
                }
            }
            state[p.index] = Resting(p.x, 0.5f, -0.5f, 0.1f);
        }
        Place(state);
        WriteFloats(layer_.AtlasTexture(), fx::kDebrisAtlasWidth, fx::kDebrisAtlasHeight, atlas);
        Run(FrameOf(material, 1.0f / 240));
        const std::vector<uint8_t> out = Output();
        const float persp = 2.0f / (2.0f - 0.5f);
        for (const auto& p : pieces) {
            SCOPED_TRACE(testing::Message() << "piece " << p.index);
            const float u = 0.5f + (p.x - 0.5f) * persp;
            const uint8_t* o = PixelAt(out, viewport_[2], static_cast<int>(u * viewport_[2]), viewport_[3] / 2);
            ASSERT_GT(o[3], 200) << "the piece covers its centre";
            for (int c = 0; c < 3; ++c) {
                if (c != p.channel) {
                    EXPECT_GT(o[p.channel], 2 * o[c]) << "channel " << c << " of its own colour";
                }
            }
        }
    }
}

// A cloud takes its colour from its snapshot, unpremultiplied. Where the snapshot
// is nearly transparent that colour is the ratio of two 8-bit values near zero: a
// one-level change (another driver's filter weights, another triangle's uv) must
// not swing the cloud from black to white.
TEST_F(DebrisDrawTest, ACloudsColourIsSteadyWhereItsSnapshotIsNearlyTransparent) {
    constexpr int kPiece = 30;
    constexpr int kTile = fx::kDebrisAtlasWidth / 12;
    auto render = [&](std::array<float, 4> tileColour) {
        EXPECT_TRUE(Begin(kGasFire));
        FillFx({0, 0, 0, 0});
        std::vector<float> atlas(static_cast<size_t>(fx::kDebrisAtlasWidth) * fx::kDebrisAtlasHeight * 4, 0.0f);
        for (int y = (kPiece / 12) * kTile; y < (kPiece / 12 + 1) * kTile; ++y) {
            for (int x = (kPiece % 12) * kTile; x < (kPiece % 12 + 1) * kTile; ++x) {
                for (int c = 0; c < 4; ++c) atlas[(static_cast<size_t>(y) * fx::kDebrisAtlasWidth + x) * 4 + c] = tileColour[c];
            }
        }
        State state(kPiece + 1);
        state[kPiece] = Resting(0.5f, 0.5f, -0.5f, 0.1f);  // in front of the effect
        Place(state);
        WriteFloats(layer_.AtlasTexture(), fx::kDebrisAtlasWidth, fx::kDebrisAtlasHeight, atlas);
        Run(FrameOf(kGasFire, 1.0f / 240));
        const std::vector<uint8_t> out = Output();
        const uint8_t* o = PixelAt(out, viewport_[2], viewport_[2] / 2, viewport_[3] / 2);
        return std::array<int, 4>{o[0], o[1], o[2], o[3]};
    };
    const float level = 1.0f / 255;
    const std::array<int, 4> white = render({level, level, level, level});
    const std::array<int, 4> black = render({0.0f, 0.0f, 0.0f, level});
    ASSERT_GT(white[3], 60) << "the cloud covers its centre";
    for (int c = 0; c < 4; ++c) EXPECT_LE(std::abs(white[c] - black[c]), 2) << "channel " << c;
    // An opaque snapshot still gives the cloud its colour.
    const std::array<int, 4> red = render({0.9f, 0.05f, 0.05f, 1.0f});
    EXPECT_GT(red[0], 2 * red[1]);
    EXPECT_GT(red[0], 2 * red[2]);
}

// Random pieces of every material over a picture that is not even premultiplied:
// the states stay finite and in range, and the output never has colour above alpha.
TEST_F(DebrisDrawTest, AnySceneGivesFiniteStateAndValidPremultipliedOutput) {
    std::mt19937 rng(7);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<uint8_t> fx(static_cast<size_t>(kFxW) * kFxH * 4);
    for (uint8_t& b : fx) b = static_cast<uint8_t>(rng() & 255);
    const FieldTexture mask(32, 18, [](float u, float v) {
        const float r = (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) < 0.06f ? 1.0f : 0.0f;
        return std::array<float, 4>{r, r, std::min(1.0f, std::max(0.0f, 1.6f - 5.0f * std::hypot(u - 0.5f, v - 0.5f))), 0.5f};
    });
    const FieldTexture phys(8, 8, [](float u, float v) { return std::array<float, 4>{u - 0.5f, v - 0.5f, 0, 0}; });
    for (int material = kFragment; material <= kDigital; ++material) {
        SCOPED_TRACE(material);
        layer_.Release();
        ASSERT_TRUE(Begin(material));
        FillFxPicture(fx);
        State state(fx::kDebrisPieces);
        for (Piece& p : state) {
            p = Resting(uni(-0.1f, 1.1f), uni(-0.1f, 1.2f), uni(-1.1f, 3.0f), uni(0.001f, 0.12f));
            p.vx = uni(-3, 3), p.vy = uni(-3, 3), p.vz = uni(-2, 2);
            p.life = uni(-0.2f, 1.0f);
            p.grav = uni(-1, 6), p.angle = uni(-7, 7), p.spin = uni(-20, 20);
            p.phase = uni(0, 97), p.lifeS = uni(0, 1.4f), p.tilt = uni(-7, 7), p.tiltSpeed = uni(-20, 20);
        }
        Place(state);
        fx::DebrisFrame frame = FrameOf(material);
        frame.maskField = mask.Name();
        frame.physField = phys.Name();
        frame.motionField = mask.Name();
        for (int f = 0; f < 3; ++f) {
            frame.dt = f == 1 ? 1.0f / 15 : 1.0f / 240;
            Run(frame);
            const std::vector<uint8_t> out = Output();
            int bad = 0;
            for (size_t i = 0; i < out.size(); i += 4) bad += out[i] > out[i + 3] || out[i + 1] > out[i + 3] || out[i + 2] > out[i + 3];
            EXPECT_EQ(bad, 0) << "pixels with colour above alpha";
        }
        for (const Piece& p : Read()) {
            for (int s = 0; s < 4; ++s) {
                for (float v : p.Texel(s)) ASSERT_TRUE(std::isfinite(v));
            }
            EXPECT_GE(p.life, 0.0f);
            EXPECT_LE(p.life, 1.0f);
            EXPECT_GE(p.z, -1.1f);
            EXPECT_LE(p.z, 3.0f);
        }
    }
}

}  // namespace
}  // namespace debris_test
