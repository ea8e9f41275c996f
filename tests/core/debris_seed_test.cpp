// The debris seed over a long set: every dead piece keeps trying to spawn with
// the chance it is given, and its candidate spots keep spreading, at any frame
// counter. Checked with the simulation's own hash on the GPU, whose float32
// arithmetic is where a growing seed went wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/gl_test_context.h"
#include "debris/debris_glsl_common.h"
#include "debris/debris_layer.h"
#include "shader_probe.h"

namespace {

constexpr int kPieces = 96;
constexpr int kFrames = 1000;
constexpr float kChance = 0.21f;  // Debris 0.35 x 0.6 with a spawn factor of 1

// Texel (piece i, frame f): r = the try test passes, g/b = the first candidate
// spot, written exactly as the simulation computes them.
const char* kProbeBody = R"GLSL(
uniform sampler2D seeds;
uniform float chance;
out vec4 fragColor;
void main()
{
    float fi = floor(gl_FragCoord.x);
    float seed = texelFetch(seeds, ivec2(int(gl_FragCoord.y), 0), 0).r;
    float tries = h21(vec2(fi, seed)) < chance ? 1.0 : 0.0;
    vec2 c = vec2(h21(vec2(fi * 1.37, seed * 1.1)), h21(vec2(fi, seed * 1.7 + 3.0)));
    fragColor = vec4(tries, c, 1.0);
}
)GLSL";

class DebrisSeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(testsupport::MakeGlTestContextCurrent(&why)) << why;
    }
};

TEST_F(DebrisSeedTest, EveryPieceTriesAtItsChanceAndSpotsSpreadAtAnyPointOfALongSet) {
    EXPECT_FLOAT_EQ(fx::DebrisSeed(1), 1.61803f) << "the first debris frame";
    shadertest::LinkedProgram program =
        shadertest::LinkWithKitVertexShader(std::string("#version 410 core\n") + fx::kDebrisHashGlsl + kProbeBody);
    ASSERT_NE(program.id, 0u) << program.log;

    // Windows of the set: its start, where a seed of counter x 0.618 had grown large
    // (counters 7,500..9,972 gave some pieces no try at all), and hours in.
    for (unsigned start : {1u, 7500u, 250000u, 1599500u}) {
        SCOPED_TRACE(testing::Message() << "frames from counter " << start);
        shadertest::ProbeInputs inputs;
        inputs.uniforms = {{"chance", {kChance}}};
        shadertest::ProbeTexture seeds{"seeds", kFrames, 1, std::vector<float>(kFrames * 4, 0.0f)};
        for (int f = 0; f < kFrames; ++f) seeds.rgba[f * 4] = fx::DebrisSeed(start + static_cast<unsigned>(f));
        inputs.textures = {seeds};
        const std::vector<shadertest::Texel> out = shadertest::RenderProbe(program.id, kPieces, kFrames, inputs);
        ASSERT_EQ(out.size(), static_cast<size_t>(kPieces * kFrames));

        // Binomial bounds: five standard deviations of a rate over 1,000 frames.
        const double bound = 5.0 * std::sqrt(kChance * (1.0 - kChance) / kFrames);
        for (int i = 0; i < kPieces; ++i) {
            int tries = 0;
            std::set<std::pair<float, float>> spots;
            for (int f = 0; f < kFrames; ++f) {
                const shadertest::Texel& t = out[static_cast<size_t>(f * kPieces + i)];
                tries += t[0] > 0.5f;
                spots.insert({t[1], t[2]});
            }
            const double rate = static_cast<double>(tries) / kFrames;
            EXPECT_NEAR(rate, kChance, bound) << "piece " << i;
            EXPECT_GT(spots.size(), static_cast<size_t>(kFrames * 9 / 10)) << "piece " << i << "'s first spot";
        }
    }
    shadertest::DeleteProgram(program);
}

}  // namespace
