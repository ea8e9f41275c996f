// Per-tile culling of the debris drawing. The drawing pass walks only the pieces
// listed for its pixel's tile; the picture must be the one a pass walking all 96
// pieces in every pixel gives, for every material and for pieces anywhere: tiny
// and huge, fast, near the floor, in front of and behind the effect, dying.
#include <cmath>
#include <cstring>
#include <random>

#include "debris/debris_glsl_common.h"
#include "debris/debris_glsl_draw.h"
#include "debris/debris_glsl_draw_head.h"
#include "debris/debris_glsl_reach.h"
#include "debris/debris_glsl_shapes.h"
#include "debris/debris_glsl_tiles.h"
#include "debris_fixture.h"
#include "headless/object_count.h"

namespace debris_test {
namespace {

// The drawing text with every pixel of every tile walking all 96 pieces, and no
// tile left to the bare program: the reference.
fx::DebrisSources WalkingEveryPiece() {
    fx::DebrisSources s = fx::DebrisSources::Standard();
    s.drawing = std::string(fx::kDebrisGlslVersion) + fx::kDebrisHashGlsl + fx::kDebrisReachGlsl + fx::kDebrisDrawHead +
                fx::kDebrisShapesGlsl + fx::kDebrisDrawMain + "    for (int i = 0; i < 96; ++i) {\n" +
                fx::kDebrisDrawPiece + fx::kDebrisDrawPieceLook + "    }\n" + fx::kDebrisDrawEnd;
    const std::string version = fx::kDebrisGlslVersion;
    s.listedTiles = version + "bool takes(bool listed) { return true; }\n" + fx::kDebrisReachGlsl + fx::kDebrisTileVertex;
    s.bareTiles = version + "bool takes(bool listed) { return false; }\n" + fx::kDebrisReachGlsl + fx::kDebrisTileVertex;
    return s;
}

bool TileHas(const std::vector<float>& tiles, int tilesWide, int tx, int ty, int piece) {
    const float word = tiles[(static_cast<size_t>(ty) * tilesWide + tx) * 4 + piece / 24];
    return (static_cast<uint32_t>(word) >> (piece % 24)) & 1u;
}

class DebrisCullTest : public CoreGlTest {
protected:
    // An output that is not at the framebuffer's origin, with tiles cut at its
    // right and top edges (170 x 90 is 10.6 x 5.6 tiles).
    static constexpr int kFbW = 200, kFbH = 120;
    static constexpr GLint kViewport[4] = {13, 7, 170, 90};

    void SetUp() override {
        CoreGlTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(quad_.Create());
        // A float framebuffer: the comparison sees every bit, not 8 of them.
        ASSERT_TRUE(out_.Create(kFbW, kFbH, GL_RGBA32F));
        zeroField_ =
            std::make_unique<FieldTexture>(8, 8, [](float, float) { return std::array<float, 4>{0, 0, 0, 0}; });
    }
    void TearDown() override {
        culled_.Release();
        reference_.Release();
        zeroField_.reset();
        out_.Release();
        quad_.Release();
        CoreGlTest::TearDown();
    }

    bool Begin(fx::DebrisLayer& layer, int material, fx::Size fxSize) {
        ScopedOutput bind(out_);
        return layer.Begin(material, 1.0f, fxSize, kViewport);
    }
    static void FillFx(const fx::DebrisLayer& layer, const std::vector<uint8_t>& rgba) {
        const fx::RenderTarget* fx = layer.FxTarget();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, fx->Texture());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, fx->Width(), fx->Height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    static void Place(const fx::DebrisLayer& layer, const State& state) { PlaceState(layer, state); }
    // One debris slot into the output, the context-state contract checked; the
    // output's pixels as floats.
    std::vector<float> Run(fx::DebrisLayer& layer, const fx::DebrisFrame& frame) {
        {
            ScopedOutput bind(out_);
            glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
            glClear(GL_COLOR_BUFFER_BIT);
            const headless::FoundState found = headless::SnapshotFoundState();
            layer.Run(quad_, kViewport, frame);
            const std::vector<std::string> broken = headless::CheckContextState(found);
            EXPECT_TRUE(broken.empty()) << headless::JoinLines(broken);
        }
        const std::vector<float> all = ReadFloats(out_.Texture(), kFbW, kFbH);
        std::vector<float> view;
        for (int y = kViewport[1]; y < kViewport[1] + kViewport[3]; ++y) {
            const float* row = &all[(static_cast<size_t>(y) * kFbW + kViewport[0]) * 4];
            view.insert(view.end(), row, row + kViewport[2] * 4);
        }
        return view;
    }
    fx::DebrisFrame FrameOf(int material, float dt) const {
        fx::DebrisFrame f;
        f.material = material;
        f.ownMaterial = 4;
        f.amount = 1.0f;
        f.dt = dt;
        f.maskField = f.motionField = f.physField = zeroField_->Name();
        return f;
    }

    struct ScopedOutput {
        explicit ScopedOutput(const fx::RenderTarget& t) {
            glBindFramebuffer(GL_FRAMEBUFFER, t.Framebuffer());
            glViewport(kViewport[0], kViewport[1], kViewport[2], kViewport[3]);
        }
        ~ScopedOutput() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }
    };

    host::ScreenQuad quad_;
    fx::RenderTarget out_;
    std::unique_ptr<FieldTexture> zeroField_;
    fx::DebrisLayer culled_;
    fx::DebrisLayer reference_{WalkingEveryPiece()};
};

// Pieces of every kind the simulation can leave, and some it cannot.
State RandomScene(std::mt19937& rng) {
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    State state(fx::kDebrisPieces);
    for (int i = 0; i < fx::kDebrisPieces; ++i) {
        Piece& p = state[i];
        p.x = uni(-0.15f, 1.15f);
        p.y = i % 3 == 0 ? uni(-0.05f, 0.3f) : uni(-0.15f, 1.15f);  // a third near the floor: shadows
        p.size = i % 11 == 0 ? uni(0.05f, 0.15f) : uni(0.002f, 0.04f);
        const float speed = i % 5 == 0 ? uni(2.0f, 6.0f) : uni(0.0f, 1.0f);
        const float dir = uni(0.0f, 6.2832f);
        p.vx = speed * std::cos(dir), p.vy = speed * std::sin(dir);
        p.z = uni(-1.1f, 3.0f);
        p.vz = uni(-1.0f, 1.0f);
        p.life = i % 7 == 0 ? uni(-0.2f, 0.0f) : uni(0.0f, 1.0f);  // some dead
        p.grav = uni(-1.0f, 6.0f);
        p.angle = uni(-7.0f, 7.0f), p.spin = uni(-20.0f, 20.0f);
        p.phase = uni(0.0f, 97.0f), p.lifeS = uni(0.2f, 1.4f);
        p.tilt = uni(-7.0f, 7.0f), p.tiltSpeed = uni(-20.0f, 20.0f);
    }
    return state;
}

std::vector<uint8_t> RandomPicture(std::mt19937& rng, int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        const uint8_t a = (i / 4) % 3 == 0 ? 0 : static_cast<uint8_t>(rng() & 255);  // holes to see pieces behind
        for (int c = 0; c < 3; ++c) px[i + c] = static_cast<uint8_t>(rng() % (a + 1u));
        px[i + 3] = a;
    }
    return px;
}

// Both layers run the same frames from the same state and picture; every float of
// the output must agree. Two fx sizes: the output's aspect and a scaled one that
// rounds to a slightly different aspect.
TEST_F(DebrisCullTest, EveryMaterialDrawsTheSamePictureAsWalkingEveryPiece) {
    const fx::Size fxSizes[] = {{170, 90}, {85, 46}};
    std::mt19937 rng(11);
    for (const fx::Size fxSize : fxSizes) {
        for (int material = 1; material <= kDigital; ++material) {
            SCOPED_TRACE(testing::Message() << "material " << material << ", fx " << fxSize.width << "x"
                                            << fxSize.height);
            ASSERT_TRUE(Begin(culled_, material, fxSize));
            ASSERT_TRUE(Begin(reference_, material, fxSize));
            FillFx(culled_, RandomPicture(rng, fxSize.width, fxSize.height));  // shared by both: one pool target
            const State scene = RandomScene(rng);
            Place(culled_, scene);
            Place(reference_, scene);
            for (float dt : {1.0f / 240, 1.0f / 15, 1.0f / 60}) {
                const std::vector<float> got = Run(culled_, FrameOf(material, dt));
                const std::vector<float> want = Run(reference_, FrameOf(material, dt));
                ASSERT_EQ(got.size(), want.size());
                size_t differing = 0;
                float worst = 0.0f;
                size_t first = got.size();
                for (size_t i = 0; i < got.size(); ++i) {
                    if (std::memcmp(&got[i], &want[i], sizeof(float)) == 0) continue;
                    ++differing;
                    worst = std::max(worst, std::abs(got[i] - want[i]));
                    first = std::min(first, i);
                }
                EXPECT_EQ(differing, 0u) << "dt " << dt << ": worst " << worst << ", first at pixel " << first / 4
                                         << " (x " << first / 4 % kViewport[2] << ", y " << first / 4 / kViewport[2]
                                         << ")";
            }
        }
    }
}

// The lists are tight: a small piece high up is listed in the one tile around it;
// a piece just above the floor also in the tiles of the shadow band that its
// contact shadow can reach, and no others.
TEST_F(DebrisCullTest, APieceIsListedOnlyWhereItOrItsShadowCanReach) {
    ASSERT_TRUE(Begin(culled_, kFragment, fx::Size{170, 90}));
    // 170 x 90: a picture height is 90 pixels. The first piece sits at pixel
    // (51, 54) in tile (3, 3), drawn within 0.017 (1.5 pixels) of its centre.
    Piece high;
    high.x = 0.3f, high.y = 0.6f, high.size = 0.01f, high.life = 1.0f;
    // The second at pixel (119, 9), tile (7, 0); its shadow reaches sqrt(150 * 2 *
    // 0.01^2) = 0.17 (15.6 pixels) to either side within the band below 0.08
    // (7.2 pixels): tiles 6 to 8 of the bottom row.
    Piece low = high;
    low.x = 0.7f, low.y = 0.1f;
    Place(culled_, {high, low});
    Run(culled_, FrameOf(kFragment, 1e-4f));
    const fx::DebrisCulling& cull = culled_.Culling();
    ASSERT_EQ(cull.TilesWide(), 11);
    ASSERT_EQ(cull.TilesHigh(), 6);
    const std::vector<float> tiles = ReadFloats(cull.TileTexture(), cull.TilesWide(), cull.TilesHigh());
    for (int ty = 0; ty < cull.TilesHigh(); ++ty) {
        for (int tx = 0; tx < cull.TilesWide(); ++tx) {
            SCOPED_TRACE(testing::Message() << "tile " << tx << ", " << ty);
            EXPECT_EQ(TileHas(tiles, cull.TilesWide(), tx, ty, 0), tx == 3 && ty == 3);
            EXPECT_EQ(TileHas(tiles, cull.TilesWide(), tx, ty, 1), tx >= 6 && tx <= 8 && ty == 0);
            for (int piece = 2; piece < fx::kDebrisPieces; ++piece) {
                ASSERT_FALSE(TileHas(tiles, cull.TilesWide(), tx, ty, piece)) << "dead piece " << piece;
            }
        }
    }
}

// A fast drop is stretched along its motion only: its tiles are those of a thin
// box along the path, not of the disc the drawing pass's own cull allows.
TEST_F(DebrisCullTest, AFastDropIsListedAlongItsPathNotAcrossIt) {
    ASSERT_TRUE(Begin(culled_, kViscous, fx::Size{170, 90}));
    // At pixel (85, 40), the middle of tile (5, 2), moving right at 5.7 picture
    // heights a second: the cull's disc reaches 0.21 (19 pixels: tile rows 1 to
    // 3), the drop itself 0.12 along (11 pixels: columns 4 to 6) and 0.01 across.
    Piece drop;
    drop.x = 0.5f, drop.y = 40.0f / 90.0f, drop.vx = 3.0f, drop.size = 0.01f, drop.life = 1.0f;
    Place(culled_, {drop});
    Run(culled_, FrameOf(kViscous, 1e-4f));
    const fx::DebrisCulling& cull = culled_.Culling();
    const std::vector<float> tiles = ReadFloats(cull.TileTexture(), cull.TilesWide(), cull.TilesHigh());
    for (int ty = 0; ty < cull.TilesHigh(); ++ty) {
        for (int tx = 0; tx < cull.TilesWide(); ++tx) {
            EXPECT_EQ(TileHas(tiles, cull.TilesWide(), tx, ty, 0), tx >= 4 && tx <= 6 && ty == 2)
                << "tile " << tx << ", " << ty;
        }
    }
}

// A piece with any state value that is not finite (NaN or either infinity, in
// any of its sixteen values) cannot be placed: it is listed in every tile, as it
// was when every pixel walked every piece. A healthy piece beside them keeps its
// one tile. The reach and tile passes alone, from placed state textures.
TEST_F(DebrisCullTest, APieceWithAnyValueNotFiniteIsListedInEveryTile) {
    float Piece::*const values[] = {&Piece::x,    &Piece::y,     &Piece::vx,      &Piece::vy,
                                    &Piece::life, &Piece::grav,  &Piece::angle,   &Piece::spin,
                                    &Piece::size, &Piece::phase, &Piece::spawned, &Piece::lifeS,
                                    &Piece::z,    &Piece::vz,    &Piece::tilt,    &Piece::tiltSpeed};
    const char* const names[] = {"x",     "y",     "vx",      "vy",    "life", "grav", "angle", "spin",
                                 "size",  "phase", "spawned", "lifeS", "z",    "vz",   "tilt",  "tiltSpeed"};
    const float broken[] = {std::nanf(""), INFINITY, -INFINITY};
    // The healthy piece of APieceIsListedOnlyWhereItOrItsShadowCanReach: tile (3, 3).
    Piece healthy;
    healthy.x = 0.3f, healthy.y = 0.6f, healthy.size = 0.01f, healthy.life = 1.0f, healthy.lifeS = 1.0f;
    State state;
    for (float Piece::*value : values) {
        for (float b : broken) {
            Piece p = healthy;
            p.*value = b;
            state.push_back(p);
        }
    }
    const int healthyIndex = static_cast<int>(state.size());
    state.push_back(healthy);
    ASSERT_LE(state.size(), static_cast<size_t>(fx::kDebrisPieces));

    fx::RenderTarget stateTargets[fx::kDebrisStateCount];
    GLuint textures[fx::kDebrisStateCount];
    for (int stage = 0; stage < fx::kDebrisStateCount; ++stage) {
        ASSERT_TRUE(stateTargets[stage].Create(fx::kDebrisPieces, 1, GL_RGBA32F));
        std::vector<float> texels;
        for (const Piece& p : state) {
            const std::array<float, 4> t = p.Texel(stage);
            texels.insert(texels.end(), t.begin(), t.end());
        }
        texels.resize(static_cast<size_t>(fx::kDebrisPieces) * 4, 0.0f);
        WriteFloats(stateTargets[stage].Texture(), fx::kDebrisPieces, 1, texels);
        textures[stage] = stateTargets[stage].Texture();
    }
    fx::DebrisCulling cull;
    ASSERT_TRUE(cull.Compile(fx::DebrisSources::Standard()));
    ASSERT_TRUE(cull.Prepare(kViewport[2], kViewport[3]));
    // A shape with a radius of its own, and the drop, whose box follows its motion.
    for (int material : {kFragment, kViscous}) {
        SCOPED_TRACE(testing::Message() << "material " << material);
        cull.Run(quad_, textures, /*atlas: no colours needed*/ 0, float(kViewport[2]) / float(kViewport[3]), 1.0f / 60,
                 Row(material));
        const std::vector<float> tiles = ReadFloats(cull.TileTexture(), cull.TilesWide(), cull.TilesHigh());
        for (int piece = 0; piece < healthyIndex; ++piece) {
            size_t missing = 0;
            for (int ty = 0; ty < cull.TilesHigh(); ++ty) {
                for (int tx = 0; tx < cull.TilesWide(); ++tx) missing += !TileHas(tiles, cull.TilesWide(), tx, ty, piece);
            }
            EXPECT_EQ(missing, 0u) << names[piece / 3] << " = " << broken[piece % 3] << ": tiles without the piece";
        }
        for (int ty = 0; ty < cull.TilesHigh(); ++ty) {
            for (int tx = 0; tx < cull.TilesWide(); ++tx) {
                EXPECT_EQ(TileHas(tiles, cull.TilesWide(), tx, ty, healthyIndex), tx == 3 && ty == 3)
                    << "healthy piece, tile " << tx << ", " << ty;
            }
        }
    }
    cull.Release();
    for (fx::RenderTarget& t : stateTargets) t.Release();
}

}  // namespace
}  // namespace debris_test
