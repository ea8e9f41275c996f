// The debris layer inside the frame pipeline: when a frame is a debris frame,
// where the main pass draws then, what the layer creates and keeps, and that a
// compile failure and a release are handled.
#include <algorithm>
#include <cmath>

#include "debris_fixture.h"
#include "headless/object_count.h"

namespace debris_test {
namespace {

using DebrisPipelineTest = CoreGlTest;

std::vector<float> AllState(const fx::DebrisLayer& layer) {
    std::vector<float> all;
    for (int s = 0; s < fx::kDebrisStateCount; ++s) {
        const std::vector<float> t = ReadFloats(layer.StateTexture(s), fx::kDebrisPieces, 1);
        all.insert(all.end(), t.begin(), t.end());
    }
    return all;
}

TEST_F(DebrisPipelineTest, DebrisFramesNeedAMaterialAndAnAmount) {
    headless::InputTexture input;
    MakeInput(input, 48, 27);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(48, 27));
    ProbeEffect e;
    ASSERT_TRUE(Init(e, 48, 27));
    const struct {
        float material, debris;
        bool debrisFrame;
    } frames[] = {
        {0, 1, false},       // "None"
        {2, 0.001f, false},  // too little
        {1, 0.002f, true},   // "Auto"
        {11, 1, true},       // the last row
        {0, 1, false},       // the pieces freeze
        {2, 0, false},
        {6, 0.5f, true},     // and resume
    };
    unsigned counter = 0;
    std::vector<float> last;  // the state after the last debris frame
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "Material " << f.material << ", Debris " << f.debris);
        SetParam(e, "Material", f.material);
        SetParam(e, "Debris", f.debris);
        ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
        const fx::FrameReport& r = e.LastFrame();
        EXPECT_EQ(r.destination, f.debrisFrame ? fx::MainDestination::FxTarget : fx::MainDestination::HostFramebuffer);
        counter += f.debrisFrame ? 1 : 0;
        EXPECT_EQ(e.Debris().FrameCounter(), counter);
        if (f.debrisFrame) {
            last = AllState(e.Debris());
        } else if (counter > 0) {
            EXPECT_EQ(AllState(e.Debris()), last) << "no simulation step without debris";
        }
    }
    e.DeInitGL();
}

// Resources are made on the first debris frame and kept: across frames, across a
// change of the render size, across frames without debris.
TEST_F(DebrisPipelineTest, ResourcesAreMadeOnceAndLiveThroughAResize) {
    headless::InputTexture input;
    MakeInput(input, 48, 27);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(64, 36));
    ProbeEffect e;
    ASSERT_TRUE(Init(e, 64, 36));
    SetParam(e, "Material", kFragment);
    SetParam(e, "Debris", 1);
    EXPECT_FALSE(e.Debris().TargetsExist()) << "nothing before the first debris frame";
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    ASSERT_TRUE(e.Debris().TargetsExist());
    GLuint names[fx::kDebrisStateCount];
    for (int s = 0; s < fx::kDebrisStateCount; ++s) names[s] = e.Debris().StateTexture(s);
    const GLuint atlas = e.Debris().AtlasTexture();
    ASSERT_EQ(e.Debris().FxTarget()->Width(), 64);
    const GLuint reach = e.Debris().Culling().ReachTexture();
    // One list per 16 x 16 tile of the host viewport.
    EXPECT_EQ(e.Debris().Culling().TilesWide(), 4);
    EXPECT_EQ(e.Debris().Culling().TilesHigh(), 3);

    auto sameTargets = [&] {
        // Every second debris frame the shared index is back where it was.
        for (int s = 0; s < fx::kDebrisStateCount; ++s) EXPECT_EQ(e.Debris().StateTexture(s), names[s]);
        EXPECT_EQ(e.Debris().AtlasTexture(), atlas);
    };
    ASSERT_EQ(Frame(e, input, target, 0, 0, 48, 36), ffgl::kSuccess);  // resized
    EXPECT_EQ(e.Debris().FxTarget()->Width(), 48);
    EXPECT_EQ(e.Debris().Culling().TilesWide(), 3) << "the lists follow the viewport";
    EXPECT_EQ(e.Debris().Culling().TilesHigh(), 3);
    EXPECT_EQ(e.Debris().Culling().ReachTexture(), reach);
    EXPECT_EQ(e.LastFrame().mainResolution[0], 48.0f);
    ASSERT_EQ(Frame(e, input, target, 0, 0, 48, 36), ffgl::kSuccess);
    sameTargets();
    EXPECT_EQ(e.Debris().FrameCounter(), 3u);
    SetParam(e, "Debris", 0);
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    SetParam(e, "Debris", 1);
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    sameTargets();
    e.DeInitGL();
}

// Under render scaling the main pass draws small into the fx target and the
// drawing pass, not the blit, enlarges it over the whole output.
TEST_F(DebrisPipelineTest, DrawingPassEnlargesAScaledEffectInPlaceOfTheBlit) {
    headless::InputTexture input;
    MakeInput(input, 64, 36);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(640, 360));
    ProbeEffect e;
    ASSERT_TRUE(Init(e, 640, 360));
    SetParam(e, "Render_Scale", 3);  // "50%"
    SetParam(e, "Material", kSolid);
    SetParam(e, "Debris", 1);
    target.Clear(0, 0, 0, 0);
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    const fx::FrameReport& r = e.LastFrame();
    EXPECT_EQ(r.destination, fx::MainDestination::FxTarget);
    EXPECT_FALSE(r.blitted);
    EXPECT_EQ(r.mainResolution[0], 320.0f);
    EXPECT_EQ(r.mainResolution[1], 180.0f);
    ASSERT_NE(e.Debris().FxTarget(), nullptr);
    EXPECT_EQ(e.Debris().FxTarget()->Width(), 320);
    EXPECT_EQ(e.Debris().FxTarget()->Height(), 180);
    // The probe's picture: resolution / 2048 in red and green, opaque; no piece is
    // alive in the first frame, so the effect shows unchanged at every corner.
    const std::vector<uint8_t> px = target.ReadRgba();
    for (auto xy : {std::pair<int, int>{0, 0}, {639, 359}, {320, 180}, {0, 359}}) {
        const uint8_t* p = &px[(static_cast<size_t>(xy.second) * 640 + xy.first) * 4];
        EXPECT_NEAR(p[0], 320.0f / 2048 * 255, 1.5f);
        EXPECT_NEAR(p[1], 180.0f / 2048 * 255, 1.5f);
        EXPECT_EQ(p[3], 255);
    }
    e.DeInitGL();
}

// The performer through the real analysis fields: a waving figure throws pieces
// off its moving edges within a second of host time; the same figure standing
// still throws none.
TEST_F(DebrisPipelineTest, AMovingPerformerThrowsPiecesOffItsEdgesAStillOneDoesNot) {
    constexpr int kW = 96, kH = 54;
    headless::InputTexture input;
    ASSERT_TRUE(input.Create(kW, kH, 0, 0));
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(kW, kH));
    for (bool moving : {true, false}) {
        SCOPED_TRACE(moving ? "waving" : "still");
        ProbeEffect e;
        ASSERT_TRUE(Init(e, kW, kH));
        SetParam(e, "Material", kFragment);
        SetParam(e, "Debris", 1);
        int born = 0;
        for (int f = 0; f < 15; ++f) {  // one second at 15 frames per second
            const double t = f / 15.0;
            ASSERT_TRUE(input.Upload(headless::SyntheticFigure(kW, kH, moving ? 1.0 + t : 1.0)));
            e.SetHostTime(t);
            ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
            const std::vector<float> s0 = ReadFloats(e.Debris().StateTexture(0), fx::kDebrisPieces, 1);
            const std::vector<float> s2 = ReadFloats(e.Debris().StateTexture(2), fx::kDebrisPieces, 1);
            const fx::RenderTarget& maskField = e.Fields().smoothed.target[e.Fields().smoothed.index];
            const int fh = maskField.Height();
            const std::vector<float> mask = ReadFloats(maskField.Texture(), fx::kFieldWidth, fh);
            for (int i = 0; i < fx::kDebrisPieces; ++i) {
                if (s2[i * 4 + 2] != 1.0f) continue;
                ++born;
                // Born where the wide mask says "edge".
                const int x = std::min(fx::kFieldWidth - 1, static_cast<int>(s0[i * 4] * fx::kFieldWidth));
                const int y = std::min(fh - 1, static_cast<int>(s0[i * 4 + 1] * fh));
                const float wide = mask[(static_cast<size_t>(y) * fx::kFieldWidth + x) * 4 + 2];
                EXPECT_GE(wide, 0.17f) << "piece " << i << " frame " << f;
                EXPECT_LE(wide, 0.83f) << "piece " << i << " frame " << f;
            }
        }
        if (moving) {
            EXPECT_GT(born, 0);
        } else {
            EXPECT_EQ(born, 0);
        }
        e.DeInitGL();
    }
}

// Any of the six programs failing to compile, in either stage, switches debris off
// until a release.
TEST_F(DebrisPipelineTest, ACompileFailureIsRememberedUntilRelease) {
    const struct {
        const char* name;
        std::string fx::DebrisSources::*text;
        const char* error;
    } programs[] = {{"simulation", &fx::DebrisSources::simulation, "Fragment Shader error"},
                    {"atlas", &fx::DebrisSources::atlas, "Fragment Shader error"},
                    {"drawing", &fx::DebrisSources::drawing, "Fragment Shader error"},
                    {"drawing's tiles", &fx::DebrisSources::listedTiles, "Vertex Shader error"},
                    {"bare", &fx::DebrisSources::bare, "Fragment Shader error"},
                    {"bare tiles", &fx::DebrisSources::bareTiles, "Vertex Shader error"},
                    {"reach", &fx::DebrisSources::reach, "Fragment Shader error"},
                    {"tile lists", &fx::DebrisSources::tileLists, "Fragment Shader error"}};
    for (const auto& program : programs) {
        SCOPED_TRACE(program.name);
        fx::DebrisSources broken = fx::DebrisSources::Standard();
        broken.*program.text += "\nthis does not compile\n";
        fx::DebrisLayer layer(broken);
        const GLint viewport[4] = {0, 0, 32, 18};
        const int programsBefore = host::SharedProgramCount();

        testing::internal::CaptureStdout();
        EXPECT_FALSE(layer.Begin(kSolid, 1.0f, fx::Size{32, 18}, viewport));
        const std::string first = testing::internal::GetCapturedStdout();
        EXPECT_NE(first.find(program.error), std::string::npos) << first;
        EXPECT_TRUE(layer.CompileFailed());
        EXPECT_EQ(host::SharedProgramCount(), programsBefore) << "the programs that did compile are released";
        EXPECT_EQ(layer.FxTarget(), nullptr);

        testing::internal::CaptureStdout();
        EXPECT_FALSE(layer.Begin(kSolid, 1.0f, fx::Size{32, 18}, viewport));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "not compiled again";

        layer.Release();
        EXPECT_FALSE(layer.CompileFailed());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(layer.Begin(kSolid, 1.0f, fx::Size{32, 18}, viewport));
        EXPECT_NE(testing::internal::GetCapturedStdout(), "") << "tried again after a release";
        layer.Release();
    }
}

TEST_F(DebrisPipelineTest, ReleaseReturnsEveryObjectAndStartsOver) {
    headless::InputTexture input;
    MakeInput(input, 48, 27);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(48, 27));
    const headless::GlObjectCounts before = headless::CountGlObjects();
    const int poolBefore = fx::PoolEntryCount();
    ProbeEffect e;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(Init(e, 48, 27));
        SetParam(e, "Material", kSparks);
        SetParam(e, "Debris", 1);
        for (int f = 0; f < 3; ++f) {
            e.SetHostTime(1.0 + f / 60.0);
            ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
        }
        EXPECT_EQ(e.Debris().FrameCounter(), 3u) << "every run starts at the first seed";
        e.DeInitGL();
        EXPECT_FALSE(e.Debris().ProgramsReady());
        EXPECT_FALSE(e.Debris().TargetsExist());
        EXPECT_EQ(fx::PoolEntryCount(), poolBefore);
        EXPECT_EQ(headless::CountGlObjects(), before)
            << headless::DescribeObjectChange(before, headless::CountGlObjects());
    }
}

}  // namespace
}  // namespace debris_test
