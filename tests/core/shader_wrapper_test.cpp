// GPU checks of the pass wrappers, through programs assembled exactly as the
// framework assembles them: the clamps of the pre and state passes, the generic
// inertia's displacement and the motion reveal's blend.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "framework/shader_assembly.h"
#include "host/kit_text.h"
#include "tests/core/shader_probe.h"
#include "tests/support/gl_test_context.h"

namespace {

using shadertest::ProbeInputs;
using shadertest::ProbeTexture;
using shadertest::Texel;

// Like the library fixture, but Build takes the parameter names and an already assembled pass
// text, so each test declares the parameters its pass expects.
class PassWrapper : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(testsupport::MakeGlTestContextCurrent(&why)) << why;
    }
    void TearDown() override { shadertest::DeleteProgram(program_); }

    void Build(const std::vector<std::string>& parameters, const std::string& text)
    {
        program_ = shadertest::LinkWithKitVertexShader(
            host::CompleteFragmentText(host::ParameterDeclarations(parameters), text));
        ASSERT_NE(program_.id, 0u) << program_.log;
    }

    shadertest::LinkedProgram program_;
};

ProbeTexture Constant(const char* sampler, float r, float g, float b, float a)
{
    return {sampler, 1, 1, {r, g, b, a}};
}

// Left half: values out of a half-float target's reach. Right half: the uv the
// wrapper hands over, with infinities in z and w.
const char* const kMemoryEffect = R"GLSL(
uniform float infValue;
void main() { fragColor = vec4(1.0); }
vec4 fxPre(vec2 uv) { return uv.x < 0.5 ? vec4(1e6, -1e6, 0.5, -0.5) : vec4(uv, infValue, -infValue); }
vec4 fxState(vec2 uv) { return uv.x < 0.5 ? vec4(-1.0, 2.0, 70000.0, 0.0) : vec4(uv, infValue, -infValue); }
)GLSL";

// For the pre or state pass: the texel expected in the left half, and the z and w the right half
// must show where the effect wrote +inf and -inf.
struct MemoryCase {
    const char* name;
    bool state;
    Texel left;
    float rightZ, rightW;
};

// Both passes share one effect. Pre keeps both signs within ±65000: 1e6 becomes 65000 and -inf
// -65000. State bounds to 0..65000: -1 becomes 0, 70000 and +inf 65000, -inf 0.
TEST_F(PassWrapper, PreAndStateResultsAreClampedForHalfFloatTargets)
{
    const MemoryCase cases[] = {
        {"pre", false, {65000, -65000, 0.5f, -0.5f}, 65000, -65000},
        {"state", true, {0, 2, 65000, 0}, 65000, 0},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's program before building the next; the zeroed id keeps
        // TearDown's later call from doing anything.
        shadertest::DeleteProgram(program_);
        Build(shadertest::FrameworkParameterNames(true, false),
              c.state ? fx::AssembleStateText(kMemoryEffect) : fx::AssemblePreText(kMemoryEffect));
        ProbeInputs inputs;
        // The pass reads uv = i_uv / maxUV, 0..1 over its target whatever maxUV is.
        inputs.uniforms = {{"maxUV", {0.5f, 0.25f}}, {"infValue", {std::numeric_limits<float>::infinity()}}};
        const std::vector<Texel> got = shadertest::RenderProbe(program_.id, 4, 2, inputs);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                const Texel& t = got[y * 4 + x];
                // x = 0 and 1 have uv.x 0.125 and 0.375, inside the left half; the right half must
                // echo the pixel-centre uv, e.g. (2.5 / 4, 0.5 / 2) = (0.625, 0.25), despite maxUV
                // (0.5, 0.25).
                const Texel want = x < 2 ? c.left : Texel{(x + 0.5f) / 4, (y + 0.5f) / 2, c.rightZ, c.rightW};
                for (int k = 0; k < 4; ++k) EXPECT_NEAR(t[k], want[k], 1e-5f) << "pixel " << x << ", " << y;
            }
        }
    }
}

// The effect reports how far the wrapper moved its drawing position.
const char* const kDisplacementEffect = "void main() { fragColor = vec4(i_uv - fxUV0, fxUV0 / maxUV); }\n";

struct InertiaCase {
    const char* name;
    float inertia;
    float lowPassedHere;  // fxInertiaPre
    float dx, dy;         // displacement in the physics field (or the low-passed field)
    float shiftX, shiftY; // expected fxUV - i_uv with maxUV (0.5, 1)
};

TEST_F(PassWrapper, GenericInertiaMovesTheEffectByTheBoundedDisplacement)
{
    Build(shadertest::FrameworkParameterNames(false, false),
          fx::AssembleMainText(kDisplacementEffect, {true, false, false}));
    // t = (0.003 - 0.0015) / 0.0035 = 0.428571, and 3t² - 2t³ = 0.393586.
    const float fade = 0.3935860f;  // smoothstep(0.0015, 0.005, 0.003)
    // First case: 0.1 bounded to 0.02, times Inertia 1.5 and maxUV.x 0.5, gives -0.015; in every
    // moving case the shift points against the displacement.
    const InertiaCase cases[] = {
        {"large, bounded to 0.02", 1.5f, 0, 0.1f, 0, -0.02f * 1.5f * 0.5f, 0},
        {"below the rest threshold", 1, 0, 0.001f, 0, 0, 0},
        {"in the fade-in", 1, 0, 0, 0.003f, 0, -0.003f * fade},
        {"Inertia 0", 0, 0, 0.1f, 0.1f, 0, 0},
        {"already low-passed", 1, 1, 0, 0.01f, 0, -0.01f},
    };
    for (const InertiaCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeInputs inputs;
        inputs.uniforms = {{"maxUV", {0.5f, 1.0f}}, {"Inertia", {c.inertia}}, {"fxInertiaPre", {c.lowPassedHere}}};
        if (c.lowPassedHere > 0.5f) {
            // The physics field holds something else: only the low-passed one counts.
            inputs.textures = {Constant("physField", 0, 0, 0.1f, 0.1f), Constant("inertiaField", c.dx, c.dy, 0, 0)};
        } else {
            inputs.textures = {Constant("physField", 0, 0, c.dx, c.dy)};
        }
        const std::vector<Texel> got = shadertest::RenderProbe(program_.id, 4, 4, inputs);
        // Every field is one constant texel, so all 16 pixels share one shift. Channel 2 checks
        // that fxUV0 / maxUV is still the pixel-centre uv (i % 4 + 0.5) / 4; with Inertia 0 the
        // shift must be exactly 0.
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(got[i][0], c.shiftX, 2e-7f) << "pixel " << i;
            EXPECT_NEAR(got[i][1], c.shiftY, 2e-7f) << "pixel " << i;
            EXPECT_NEAR(got[i][2], (i % 4 + 0.5f) / 4, 1e-6f) << "uv0 of pixel " << i;
            if (c.inertia == 0) {
                EXPECT_EQ(got[i][0], 0.0f);
                EXPECT_EQ(got[i][1], 0.0f);
            }
        }
    }
}

struct RevealCase {
    float mode, motion, reveal;
    Texel want;
};

TEST_F(PassWrapper, MotionRevealShowsTheInputWhereNothingMoves)
{
    Build(shadertest::FrameworkParameterNames(true, false),
          fx::AssembleMainText("void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n", {false, false, true}));
    const Texel input{0.2f, 0.4f, 0.6f, 1};
    const Texel effect{1, 0, 0, 1};
    // Halfway mix of input and effect: (0.2 + 1) / 2 = 0.6, (0.4 + 0) / 2 = 0.2, (0.6 + 0) / 2 =
    // 0.3.
    const Texel even{0.6f, 0.2f, 0.3f, 1};
    // At Motion 1, reveal 0 shows the input, 0.26 the halfway mix and 0.5 or more the effect;
    // Motion_Mode 0 or a Motion of 0.0005 leaves the effect, and Motion 0.5 at reveal 0 gives the
    // halfway mix.
    const RevealCase cases[] = {
        {1, 1, 0.0f, input},  {1, 1, 0.26f, even},  {1, 1, 0.5f, effect}, {1, 1, 0.9f, effect},
        {0, 1, 0.0f, effect}, {1, 0.5f, 0.0f, even}, {1, 0.0005f, 0.0f, effect},
    };
    for (const RevealCase& c : cases) {
        ProbeInputs inputs;
        inputs.uniforms = {{"Motion_Mode", {c.mode}}, {"Motion", {c.motion}}};
        inputs.textures = {Constant("inputTexture", input[0], input[1], input[2], input[3]),
                           Constant("revealField", c.reveal, 0, 0, 0)};
        // All textures are constant, so pixel 0 stands for every pixel.
        const Texel got = shadertest::RenderProbe(program_.id, 2, 2, inputs)[0];
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(got[k], c.want[k], 1e-5f)
                << "Motion_Mode " << c.mode << ", Motion " << c.motion << ", reveal " << c.reveal;
        }
    }
}

}  // namespace
