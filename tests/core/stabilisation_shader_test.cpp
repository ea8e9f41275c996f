// The input stabilisation's shader on the GPU, written into a float target so
// that the value it decides is seen before any 8-bit store rounds it. The copy
// is RGBA8: a value between two levels is left to the driver's rounding (GLSL's
// round() and the store may round a half either way), so the shader must
// write whole levels itself, and a blend too small to leave the previous level
// must still move one level toward the input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fields/stabilisation_pass_glsl.h"
#include "gpu/pass_shaders.h"
#include "tests/core/shader_probe.h"
#include "tests/support/gl_test_context.h"

namespace {

using shadertest::ProbeInputs;
using shadertest::ProbeTexture;
using shadertest::Texel;

class StabilisationShader : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(testsupport::MakeGlTestContextCurrent(&why)) << why;
        program_ = shadertest::LinkWithVertexShader(fx::kFullScreenVertex, fx::kStabilisationFragment);
        ASSERT_NE(program_.id, 0u) << program_.log;
    }
    void TearDown() override { shadertest::DeleteProgram(program_); }

    // One warm pixel: the previous copy holds `previous`, the input `input`
    // (premultiplied), with the base share of the frame at this setting.
    Texel Stabilise(const Texel& previous, const Texel& input, float amin)
    {
        ProbeInputs in;
        in.uniforms = {{"amin", {amin}}, {"warm", {1.0f}}};
        in.textures = {ProbeTexture{"inputTexture", 1, 1, {input[0], input[1], input[2], input[3]}},
                       ProbeTexture{"prevTex", 1, 1, {previous[0], previous[1], previous[2], previous[3]}}};
        return shadertest::RenderProbe(program_.id, 1, 1, in)[0];
    }

    shadertest::LinkedProgram program_;
};

// The frame's base share as the pipeline computes it: 1 - (0.9 ES)^(60 dt).
float Amin(float edgeSmooth, int fps)
{
    return static_cast<float>(1.0 - std::pow(0.9 * static_cast<double>(edgeSmooth), 60.0 / fps));
}

Texel Grey(int level)  // premultiplied mid grey at an 8-bit alpha level
{
    const float a = level / 255.0f;
    return {0.5f * a, 0.5f * a, 0.5f * a, a};
}

TEST_F(StabilisationShader, WritesAWholeLevelAtLeastOneTowardTheInputNeverPast)
{
    // Settings and levels where the blend lands on or near half a level from
    // the previous one (1.0 at 60 fps and 0.9 at 120 fps from 5 toward 0 land
    // on 4.5 exactly), where a rounding that kept the previous level would
    // hold a faint trail or an opaque interior short of 255 for ever.
    const struct {
        float edgeSmooth;
        int fps;
        int from, to;
    } cases[] = {{1.0f, 60, 5, 0}, {0.9f, 120, 5, 0}, {1.0f, 60, 250, 255}, {0.8f, 60, 9, 0}, {1.0f, 240, 0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Edge_Smooth " << c.edgeSmooth << " at " << c.fps << " fps, level "
                                        << c.from << " toward " << c.to);
        const Texel out = Stabilise(Grey(c.from), Grey(c.to), Amin(c.edgeSmooth, c.fps));
        const float level = out[3] * 255.0f;
        EXPECT_NEAR(level, std::round(level), 0.01f) << "not a whole level: " << level;
        if (c.to < c.from) {
            EXPECT_LE(level, c.from - 1 + 0.01f);
            EXPECT_GE(level, c.to - 0.01f);
        } else {
            EXPECT_GE(level, c.from + 1 - 0.01f);
            EXPECT_LE(level, c.to + 0.01f);
        }
        for (int ch = 0; ch < 3; ++ch) EXPECT_LE(out[ch], out[3]) << "colour above alpha in channel " << ch;
    }
}

TEST_F(StabilisationShader, KeepsColourAtMostAlphaAndAFaintInputsOwnColour)
{
    // A faint white input (4/255) where nothing was before keeps its white, not black.
    const float faint = 4 / 255.0f;
    const Texel white = Stabilise({0, 0, 0, 0}, {faint, faint, faint, faint}, 1.0f);
    EXPECT_NEAR(white[3] * 255.0f, 4.0f, 0.01f);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(white[ch], white[3], 1e-6f) << "the input's own white, channel " << ch;
    // Colour above alpha in the input (a host's unpremultiplied picture) is
    // stored at most at alpha.
    const Texel bright = Stabilise(Grey(128), {0.9f, 0.2f, 0.6f, 128 / 255.0f}, 1.0f);
    EXPECT_LE(bright[0], bright[3]);
    EXPECT_NEAR(bright[0], bright[3], 1e-6f);
    EXPECT_NEAR(bright[1], 0.2f, 1e-6f);
}

}  // namespace
