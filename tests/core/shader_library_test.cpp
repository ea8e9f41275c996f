// GPU checks of the common library: values that a wrong formula or constant
// would miss, read back from small float targets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/core/shader_probe.h"
#include "tests/support/gl_test_context.h"

namespace {

using shadertest::ProbeInputs;
using shadertest::ProbeTexture;
using shadertest::Texel;

// Fixture shared by the library tests: each test gets a current GL context before it runs and owns
// at most one linked program, which TearDown deletes; a test calls Build once, then Render as
// often as it likes with different inputs.
class ShaderLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        // Stops the test before any GL call when no context can be made, printing the reason the
        // helper filled in.
        ASSERT_TRUE(testsupport::MakeGlTestContextCurrent(&why)) << why;
    }
    void TearDown() override { shadertest::DeleteProgram(program_); }

    // Wraps probeSource with the library, the framework parameters and a main that maps pixels to
    // probe indices, then links; a compile or link failure stops the test with the log.
    void Build(const std::string& probeSource)
    {
        program_ = shadertest::LinkWithKitVertexShader(shadertest::LibraryProbeText(probeSource));
        ASSERT_NE(program_.id, 0u) << program_.log;
    }
    // Draws over a kProbeWidth-wide target, so rows * 8 texels come back in probe order: Render(5,
    // ...) gives probe(0) .. probe(39), texel x + 8y holding probe(x + 8y).
    std::vector<Texel> Render(int rows, const ProbeInputs& inputs)
    {
        return shadertest::RenderProbe(program_.id, shadertest::kProbeWidth, rows, inputs);
    }

    shadertest::LinkedProgram program_;
};

// One-texel texture: with clamp-to-edge wrapping every lookup anywhere returns (r, g, b, a), which
// fixes what a library function reads whatever coordinates it uses.
ProbeTexture Constant(const char* sampler, float r, float g, float b, float a)
{
    return {sampler, 1, 1, {r, g, b, a}};
}

// One row of an expectation table: the probe index, its four expected components and a tolerance
// applied to each component alike; a tolerance of 0 demands exact equality.
struct Expected {
    int index;
    Texel value;
    float tolerance;
};

// Checks only the listed indices, each component with a message naming case and component so a
// failure points at one probe; got must hold every listed index.
void ExpectTexels(const std::vector<Texel>& got, const std::vector<Expected>& table)
{
    for (const Expected& e : table) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(got[e.index][c], e.value[c], e.tolerance) << "case " << e.index << ", component " << c;
        }
    }
}

// ------------------------------------------------------------- values

const char* const kValueProbe = R"GLSL(
uniform float nanValue;
uniform float infValue;
vec4 probe(int i)
{
    vec3 s0 = vec3(1.0, 0.0, 0.0);
    vec3 s1 = vec3(0.0, 1.0, 0.0);
    vec3 s2 = vec3(0.0, 0.0, 1.0);
    vec3 s3 = vec3(1.0);
    vec2 mid = vec2(0.5);
    // Safe math, reached through the plain names as effects write them.
    if (i == 0) return vec4(pow(-1.0, 0.5) * 1e15, pow(0.0, 2.0), sqrt(-4.0), sqrt(9.0));
    if (i == 1) return vec4(log(0.0), log2(0.0), log(vec3(1.0, 0.0, -1.0)).xz);
    if (i == 2) return vec4(atan(0.0, 0.0), atan(1.0, -1.0), atan(1.0), pow(vec3(4.0), vec3(0.5)).x);
    if (i == 3) return vec4(normalize(vec3(0.0)), length(normalize(vec2(0.0))));
    if (i == 4) return vec4(normalize(vec2(3.0, 4.0)), length(normalize(vec4(0.0))), length(normalize(vec2(1e-21, 0.0))));
    if (i == 5) return vec4(smoothstep(0.3, 0.3, 0.29), smoothstep(0.3, 0.3, 0.3), smoothstep(0.3, 0.3, 0.5), smoothstep(1.0, 0.0, 0.25));
    if (i == 6) return vec4(smoothstep(vec3(0.0, 1.0, 0.5), vec3(1.0, 0.0, 0.5), vec3(0.25)), smoothstep(0.0, 2.0, vec2(0.5, 1.0)).y);
    if (i == 7) return smoothstep(0.0, 1.0, vec4(-1.0, 0.5, 2.0, 0.25));
    // The output guard.
    if (i == 8) return safePM(vec4(0.9, 0.2, 0.1, 0.5));
    if (i == 9) return safePM(vec4(0.2, nanValue, 0.1, 0.5));
    if (i == 10) return safePM(vec4(0.2, 0.1, 0.1, infValue));
    if (i == 11) return safePM(vec4(-infValue, 0.1, 0.1, 0.5));
    if (i == 12) return safePM(vec4(nanValue));
    if (i == 13) return safePM(vec4(2.0, -1.0, 0.5, 1.5));
    // Colour.
    if (i == 14) return vec4(grad4(0.0, s0, s1, s2, s3), 0.0);
    if (i == 15) return vec4(grad4(1.0, s0, s1, s2, s3), 0.0);
    if (i == 16) return vec4(grad4(0.5, s0, s1, s2, s3), 0.0);
    if (i == 17) return vec4(grad4(0.25, s0, s1, s2, s3), 0.0);
    if (i == 18) return vec4(grad4(-2.0, s0, s1, s2, s3), grad4(2.0, s0, s1, s2, s3).y);
    if (i == 19) return vec4(hex(0xfff4d0), 0.0);
    if (i == 20) return vec4(hex(0x123456), luma(vec3(0.2, 0.4, 0.6)));
    // Compositing.
    if (i == 21) return outPM(vec3(2.0, 0.5, -1.0), 0.5);
    if (i == 22) return over(vec4(0.3, 0.2, 0.1, 1.0), vec4(0.9));
    if (i == 23) return over(vec4(0.2, 0.1, 0.0, 0.5), vec4(0.4, 0.4, 0.4, 1.0));
    if (i == 24) { vec3 c = vec3(1.0, 0.0, 0.0); float a = 0.5; hudOver(c, a, vec4(0.0, 0.5, 0.0, 0.5)); return vec4(c, a); }
    if (i == 25) { vec3 c = vec3(0.3, 0.6, 0.9); float a = 0.0; hudOver(c, a, vec4(0.0)); return vec4(c, a); }
    // Spaces (resolution 16 x 8).
    if (i == 26) return vec4(ASPECT(), PX(), toUV(toP(vec2(0.3, 0.7))));
    if (i == 27) return vec4(rot2(PI * 0.5) * vec2(1.0, 0.0), toP(vec2(0.25, 0.5)));
    // Unfiltered cells never leave their 2 x 2 texture.
    if (i == 28) return stateCell(vec2(1.0));
    if (i == 29) return stateCell(vec2(0.0));
    if (i == 30) return stateCell(vec2(-0.5, 0.6));
    if (i == 31) return preCell(vec2(1.0, 0.0));
    if (i == 32) return preCell(vec2(0.49, 0.51));
    // Past frames: anything but 0, 1, 2 reads the oldest.
    if (i == 33) return vec4(echoAt(0, mid).x, echoAt(1, mid).x, echoAt(2, mid).x, echoAt(3, mid).x);
    if (i == 34) return vec4(echoAt(7, mid).x, echoAt(-1, mid).x, 0.0, 0.0);
    // Fields: a 4 x 4 mask field whose r rises 0.1 a texel in x and a 0.2 in y.
    if (i == 35) return vec4(fieldGrad(mid, 0), fieldGrad(mid, 3));
    if (i == 36) return vec4(fieldGrad(mid, 2), field(mid).ra);
    // Physics field (0.1, -0.2, 0.03, 0.04), Inertia 1.5.
    if (i == 37) return vec4(bodyVel(mid), inertiaD(mid));
    if (i == 38) return vec4(bodyVelP(mid), inertiaP(mid));
    // Input (0.2, 0.1, 0.05, 0.5): reads outside the picture clamp to it.
    if (i == 39) return vec4(srcRGB(vec2(7.0)), srcPM(vec2(-1.0)).a);
    return vec4(-7.0);
}
)GLSL";

// Each probe index tests a group of library calls against hand-derived values. From the table:
// smoothstep(1, 0, 0.25) has t = 0.75 and 3t² - 2t³ = 0.84375; grad4 puts its four stops at 0,
// 1/3, 2/3 and 1, so t = 0.25 lands three quarters of the way from s0 to s1, giving (0.25, 0.75,
// 0), and t = 0.5 halfway between s1 and s2; outPM clamps (2, 0.5, -1) to 0..1 and multiplies by
// 0.5, giving (0.5, 0.25, 0, 0.5).
TEST_F(ShaderLibrary, FunctionsGiveTheirDefinedValues)
{
    Build(kValueProbe);
    ProbeInputs inputs;
    // resolution 16 x 8 overrides RenderProbe's default of the target size, giving the ASPECT of 2
    // and PX of 0.125 that case 26 expects; fieldTexel 0.25 is one texel of the 4 x 4 mask field.
    inputs.uniforms = {{"nanValue", {std::numeric_limits<float>::quiet_NaN()}},
                       {"infValue", {std::numeric_limits<float>::infinity()}},
                       {"resolution", {16.0f, 8.0f}},
                       {"fieldTexel", {0.25f, 0.25f}},
                       {"Inertia", {1.5f}}};
    std::vector<float> field;
    // Rows from the bottom: texel (x, y) gets r = 0.1x and a = 0.2y, constant g and zero b.
    // Sampled linearly at uv 0.5, halfway between texels 1 and 2, r is 0.15 and a is 0.3 (case
    // 36); one texel, 0.25 in uv, raises r by 0.1 and a by 0.2, slopes of 0.4 and 0.8 per unit uv
    // (case 35), while b stays flat.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) field.insert(field.end(), {0.1f * x, 0.5f, 0.0f, 0.2f * y});
    // stateTex and preTex hold each texel's own x and y in r and g, with a constant b telling
    // which texture was read; both are linearly filtered, so the exact results of cases 28..32
    // show the cell readers fetch one texel rather than a blend. The echo textures hold 1 to 4 to
    // show which frame was read; inputTexture is premultiplied, so srcRGB gives 0.2 / 0.5 = 0.4,
    // 0.1 / 0.5 = 0.2 and 0.05 / 0.5 = 0.1.
    inputs.textures = {
        {"stateTex", 2, 2, {0, 0, 7, 1, 1, 0, 7, 1, 0, 1, 7, 1, 1, 1, 7, 1}},
        {"preTex", 2, 2, {0, 0, 9, 1, 1, 0, 9, 1, 0, 1, 9, 1, 1, 1, 9, 1}},
        Constant("echoTex0", 1, 0, 0, 1),
        Constant("echoTex1", 2, 0, 0, 1),
        Constant("echoTex2", 3, 0, 0, 1),
        Constant("echoTex3", 4, 0, 0, 1),
        {"maskField", 4, 4, field},
        Constant("physField", 0.1f, -0.2f, 0.03f, 0.04f),
        Constant("inputTexture", 0.2f, 0.1f, 0.05f, 0.5f),
    };
    // 5 rows of 8 cover probe indices 0..39; an index with no case returns -7, which matches no
    // expectation.
    const std::vector<Texel> got = Render(5, inputs);

    // Default tolerance for exact arithmetic; cases through log, atan or field sampling use wider
    // ones, and the output-guard, cell and echo cases use 0.
    const float e = 1e-5f;
    // Case 23 traces premultiplied over: 0.2 + 0.4 * (1 - 0.5) = 0.4, alpha 0.5 + 1 * 0.5 = 1.
    // Case 24 fits a straight c, a under a premultiplied overlay: (0.5, 0, 0) * 0.5 + (0, 0.5, 0)
    // = (0.25, 0.5, 0) at alpha 0.75, divided back to (1/3, 2/3, 0). Case 13: alpha clamps to 1
    // and colour to 0..alpha.
    ExpectTexels(got, {
        {0, {1, 0, 0, 3}, 1e-3f},
        {1, {-69.0776f, -99.6578f, 0, -69.0776f}, 1e-3f},
        {2, {0, 2.3561945f, 0.7853982f, 2}, 1e-4f},
        {3, {0, 0, 1, 0}, e},
        {4, {0.6f, 0.8f, 0, 0}, e},
        {5, {0, 1, 1, 0.84375f}, e},
        {6, {0.15625f, 0.84375f, 0, 0.5f}, e},
        {7, {0, 0.5f, 1, 0.15625f}, e},
        {8, {0.5f, 0.2f, 0.1f, 0.5f}, e},
        {9, {0, 0, 0, 0}, 0},
        {10, {0, 0, 0, 0}, 0},
        {11, {0, 0, 0, 0}, 0},
        {12, {0, 0, 0, 0}, 0},
        {13, {1, 0, 0.5f, 1}, e},
        {14, {1, 0, 0, 0}, e},
        {15, {1, 1, 1, 0}, e},
        {16, {0, 0.5f, 0.5f, 0}, e},
        {17, {0.25f, 0.75f, 0, 0}, e},
        {18, {1, 0, 0, 1}, e},
        {19, {1, 244 / 255.0f, 208 / 255.0f, 0}, e},
        {20, {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 0.363f}, e},
        {21, {0.5f, 0.25f, 0, 0.5f}, e},
        {22, {0.3f, 0.2f, 0.1f, 1}, e},
        {23, {0.4f, 0.3f, 0.2f, 1}, e},
        {24, {1 / 3.0f, 2 / 3.0f, 0, 0.75f}, e},
        {25, {0.3f, 0.6f, 0.9f, 0}, e},
        {26, {2, 0.125f, 0.3f, 0.7f}, e},
        {27, {0, 1, 0.5f, 0.5f}, e},
        {28, {1, 1, 7, 1}, 0},
        {29, {0, 0, 7, 1}, 0},
        {30, {0, 1, 7, 1}, 0},
        {31, {1, 0, 9, 1}, 0},
        {32, {0, 1, 9, 1}, 0},
        {33, {1, 2, 3, 4}, 0},
        {34, {4, 4, 0, 0}, 0},
        {35, {0.4f, 0, 0, 0.8f}, 1e-3f},
        {36, {0, 0, 0.15f, 0.3f}, 1e-3f},
        {37, {0.1f, -0.2f, 0.03f, 0.04f}, e},
        {38, {0.32f, -0.32f, 0.09f, 0.06f}, e},
        {39, {0.4f, 0.2f, 0.1f, 0.5f}, e},
    });
}

// ------------------------------------------------------------- person mask

TEST_F(ShaderLibrary, MaskFollowsScopeSourceAndLumaKey)
{
    // The probe samples the centres of the two input texels; only probe(0), the first texel of the
    // one rendered row, is read back.
    Build("vec4 probe(int i) { return vec4(maskAt(vec2(0.25, 0.5)), maskAt(vec2(0.75, 0.5)), 0.0, 0.0); }\n");
    // Left: opaque grey of luma 0.12. Right: coverage below 1e-4 with a white
    // straight colour, which a luma key must still reject.
    const ProbeTexture input{"inputTexture", 2, 1, {0.12f, 0.12f, 0.12f, 1.0f, 5e-5f, 5e-5f, 5e-5f, 5e-5f}};
    // One setting of the three mask uniforms and the mask expected at the left (opaque grey) and
    // right (almost transparent) texels.
    struct Case {
        float scope, source, key;
        float left, right;
    };
    const Case cases[] = {
        {0, 0, 0.12f, 1, 1},        // Full Frame: everything is the person
        {0, 1, 0.5f, 1, 1},
        {1, 0, 0.12f, 1, 5e-5f},    // alpha
        {1, 1, 0.12f, 0.5f, 0},     // luma key at its threshold
        {1, 1.4f, 0.12f, 0.5f, 0},  // option values round to the nearest item
        {1, 1, 0.05f, 1, 0},
        {1, 2, 0.12f, 1, 5e-5f},    // not an item: alpha
        {1, 1, 0.0f, 1, 0},         // a zero key half-accepts black, never a pixel without coverage
    };
    // Each case renders anew with its own uniforms on the same linked program. The right texel's
    // 1e-6 tolerance separates its 5e-5 alpha from 0, telling the alpha source from the luma key.
    for (const Case& c : cases) {
        ProbeInputs inputs;
        inputs.uniforms = {{"Scope", {c.scope}}, {"Mask_Source", {c.source}}, {"Luma_Key", {c.key}}};
        inputs.textures = {input};
        const Texel got = Render(1, inputs)[0];
        EXPECT_NEAR(got[0], c.left, 1e-4f) << "Scope " << c.scope << ", Mask_Source " << c.source;
        EXPECT_NEAR(got[1], c.right, 1e-6f) << "Scope " << c.scope << ", Mask_Source " << c.source;
    }
}

// ------------------------------------------------------------- noise

// The hashes as documented, in 32-bit float like the GPU.
float Fract(float x) { return x - std::floor(x); }

// fract(p * 0.1031), two multiply steps, then fract; every intermediate stays float so the
// rounding follows the GPU's as closely as a CPU can.
float Hash11(float p)
{
    p = Fract(p * 0.1031f);
    p *= p + 33.33f;
    p *= p + p;
    return Fract(p);
}

struct V3 {
    float x, y, z;
};

// fract of (x, y, x) scaled per component by k; the z component reuses x.
V3 HashSeed(float x, float y, V3 k) { return {Fract(x * k.x), Fract(y * k.y), Fract(x * k.z)}; }

// Adds the same dot product to all three components; callers pass q's own components, swizzled, as
// s.
V3 AddDot(V3 q, V3 s)  // q + dot(q, s + 33.33)
{
    const float d = q.x * (s.x + 33.33f) + q.y * (s.y + 33.33f) + q.z * (s.z + 33.33f);
    return {q.x + d, q.y + d, q.z + d};
}

float Hash21(float x, float y)
{
    V3 q = HashSeed(x, y, {0.1031f, 0.1031f, 0.1031f});
    // The yzx swizzle, where Hash32 uses yxz; each must match its GLSL counterpart for the
    // references to agree.
    q = AddDot(q, {q.y, q.z, q.x});
    return Fract((q.x + q.y) * q.z);
}

std::array<float, 2> Hash22(float x, float y)
{
    V3 q = HashSeed(x, y, {0.1031f, 0.1030f, 0.0973f});
    q = AddDot(q, {q.y, q.z, q.x});
    // The two outputs combine different pairs: (x + y) * z and (x + z) * y.
    return {Fract((q.x + q.y) * q.z), Fract((q.x + q.z) * q.y)};
}

std::array<float, 3> Hash32(float x, float y)
{
    V3 q = HashSeed(x, y, {0.1031f, 0.1030f, 0.0973f});
    q = AddDot(q, {q.y, q.x, q.z});
    return {Fract((q.x + q.y) * q.z), Fract((q.x + q.z) * q.y), Fract((q.y + q.z) * q.x)};
}

// Distance on the 0..1 circle, since a rounding difference may carry a value
// across the wrap of fract.
float CircularDistance(float a, float b)
{
    // Example: 0.999 against 0.001 gives d = 0.998 but a circular distance of 0.002, which passes
    // the tolerance.
    const float d = std::fabs(a - b);
    return std::fmin(d, 1.0f - d);
}

// Points exactly representable in float, so that GPU and CPU hash the same input.
std::array<float, 2> ReferencePoint(int j) { return {j * 0.25f - 3.5f, 5.75f - j * 1.5f}; }

// Indices 0..63 return (min, max, sum) of function i % 8 over batch i / 8 of 128 samples, so eight
// batches give 1024 samples per function; 64..95 and 96..127 give the hashes at the 32 reference
// points, and 128..159 the lattice checks.
const char* const kNoiseProbe = R"GLSL(
vec2 referencePoint(int j) { return vec2(float(j) * 0.25 - 3.5, 5.75 - float(j) * 1.5); }

float sampleOf(int fn, vec2 p)
{
    if (fn == 0) return hash11(p.x);
    if (fn == 1) return hash21(p);
    if (fn == 2) return hash22(p).y;
    if (fn == 3) return hash32(p).z;
    if (fn == 4) return vnoise(p);
    if (fn == 5) return fbm2(p);
    if (fn == 6) return snoise(vec3(p * 0.5, p.x * 0.1));
    return fbm3(vec3(p * 0.5, p.y * 0.1));
}

vec4 probe(int i)
{
    if (i < 64) {
        // (min, max, sum) of one function over 128 samples of one batch.
        int fn = i % 8;
        int batch = i / 8;
        vec3 stats = vec3(1e9, -1e9, 0.0);
        for (int k = 0; k < 128; ++k) {
            float n = float(batch * 128 + k);
            float v = sampleOf(fn, vec2(n * 0.618 - 300.0, n * 0.377 + float(k) * 0.9 - 150.0));
            stats = vec3(min(stats.x, v), max(stats.y, v), stats.z + v);
        }
        return vec4(stats, 0.0);
    }
    if (i < 96) {
        vec2 p = referencePoint(i - 64);
        return vec4(hash11(p.x), hash21(p), hash22(p));
    }
    if (i < 128) return vec4(hash32(referencePoint(i - 96)), 0.0);
    // Noises at their lattice. Value noise is the corner hash at a corner, flat
    // there (the fade is smooth), and the corners' mean at a cell centre. Near a corner of the simplex lattice
    // only that corner's kernel reaches, so the slope there is
    // 42 * 0.6^4 * its gradient, whose length the _tis scaling keeps near 1.
    int j = i - 128;
    vec2 c = floor(referencePoint(j));
    float mean = 0.25 * (hash21(c) + hash21(c + vec2(1.0, 0.0)) + hash21(c + vec2(0.0, 1.0)) + hash21(c + vec2(1.0)));
    vec3 lattice = vec3(float(j % 5) - 2.0, float(j / 5) - 3.0, float(j % 3) * 7.0 - 5.0);
    vec3 corner = lattice - dot(lattice, vec3(1.0 / 6.0));
    const float h = 0.004;
    vec3 slope = vec3(snoise(corner + vec3(h, 0.0, 0.0)) - snoise(corner - vec3(h, 0.0, 0.0)),
                      snoise(corner + vec3(0.0, h, 0.0)) - snoise(corner - vec3(0.0, h, 0.0)),
                      snoise(corner + vec3(0.0, 0.0, h)) - snoise(corner - vec3(0.0, 0.0, h))) / (2.0 * h);
    return vec4(vnoise(c) - hash21(c), vnoise(c + 0.5) - mean, length(slope), vnoise(c + vec2(0.001, 0.0)) - hash21(c));
}
)GLSL";

TEST_F(ShaderLibrary, HashesAndNoisesStayInRangeAndFollowTheirFormulas)
{
    Build(kNoiseProbe);
    // 20 rows of 8 give the 160 probe indices the shader answers; no uniforms or textures are
    // supplied.
    const std::vector<Texel> got = Render(20, {});

    // Acceptance band for one function's 1024 samples gathered across batches: hard bounds,
    // minimum coverage and a window for the mean.
    struct Range {
        const char* name;
        float lowest, highest;  // bounds no sample may cross
        float spread;           // the samples must cover at least this much
        float meanLow, meanHigh;
    };
    // Order follows sampleOf's fn numbers. The hashes must stay below 1 and cover 0.97 of it;
    // snoise is the only signed one, so its bounds and mean window sit around 0.
    const Range ranges[] = {
        {"hash11", 0, 0.99999f, 0.97f, 0.45f, 0.55f}, {"hash21", 0, 0.99999f, 0.97f, 0.45f, 0.55f},
        {"hash22.y", 0, 0.99999f, 0.97f, 0.45f, 0.55f}, {"hash32.z", 0, 0.99999f, 0.97f, 0.45f, 0.55f},
        {"vnoise", 0, 1, 0.8f, 0.4f, 0.6f},           {"fbm2", 0, 1, 0.45f, 0.4f, 0.6f},
        {"snoise", -1.05f, 1.05f, 1.3f, -0.1f, 0.1f},   {"fbm3", 0, 1, 0.45f, 0.4f, 0.6f},
    };
    for (int fn = 0; fn < 8; ++fn) {
        float lo = 1e9f, hi = -1e9f, sum = 0;
        // A function's eight batches sit at indices fn, fn + 8, .., fn + 56; their minima and
        // maxima combine, and their sums add up to the total over 1024 samples.
        for (int batch = 0; batch < 8; ++batch) {
            const Texel& t = got[batch * 8 + fn];
            lo = std::fmin(lo, t[0]);
            hi = std::fmax(hi, t[1]);
            sum += t[2];
        }
        const Range& r = ranges[fn];
        EXPECT_GE(lo, r.lowest) << r.name;
        EXPECT_LE(hi, r.highest) << r.name;
        EXPECT_GE(hi - lo, r.spread) << r.name;
        EXPECT_GE(sum / 1024, r.meanLow) << r.name;
        EXPECT_LE(sum / 1024, r.meanHigh) << r.name;
    }

    const float tolerance = 0.02f;  // rounding at the hashes' large intermediate values
    // Each of the 32 reference points is hashed on both sides and compared around the circle,
    // since both sides end in fract.
    for (int j = 0; j < 32; ++j) {
        const auto [x, y] = ReferencePoint(j);
        const Texel& a = got[64 + j];
        const Texel& b = got[96 + j];
        EXPECT_LT(CircularDistance(a[0], Hash11(x)), tolerance) << "hash11 at " << x;
        EXPECT_LT(CircularDistance(a[1], Hash21(x, y)), tolerance) << "hash21 at " << x << ", " << y;
        const auto h22 = Hash22(x, y);
        const auto h32 = Hash32(x, y);
        for (int c = 0; c < 2; ++c)
            EXPECT_LT(CircularDistance(a[2 + c], h22[c]), tolerance) << "hash22[" << c << "] at " << x << ", " << y;
        for (int c = 0; c < 3; ++c)
            EXPECT_LT(CircularDistance(b[c], h32[c]), tolerance) << "hash32[" << c << "] at " << x << ", " << y;
        // The lattice checks need no CPU reference: each is a difference the shader forms itself
        // that must come out 0, such as vnoise at a corner minus that corner's hash21.
        const Texel& lattice = got[128 + j];
        EXPECT_NEAR(lattice[0], 0.0f, 1e-6f) << "vnoise at a lattice corner, point " << j;
        EXPECT_NEAR(lattice[1], 0.0f, 1e-5f) << "vnoise at a cell centre, point " << j;
        EXPECT_NEAR(lattice[3], 0.0f, 2e-5f) << "vnoise beside a lattice corner, point " << j;
        // Folded octahedron gradients have squared length 1/3..1, which _tis
        // scales to length 0.87..1.0; times 42 * 0.6^4 = 5.443.
        EXPECT_GE(lattice[2], 4.6f) << "snoise slope at a simplex corner, point " << j;
        // 4.6 sits below 0.87 * 5.443 = 4.74 and 5.5 just above 5.443, leaving room for the error
        // of the central difference with h = 0.004.
        EXPECT_LE(lattice[2], 5.5f) << "snoise slope at a simplex corner, point " << j;
    }
}

// ------------------------------------------------------------- relief lighting

const char* const kReliefProbe = R"GLSL(
vec4 probe(int i)
{
    vec2 uv = vec2(0.5);
    vec3 col = vec3(0.2, 0.5, 0.9);
    vec4 fx = vec4(0.1, 0.2, 0.3, 0.5);
    if (i == 0) return vec4(vol3D(col, uv, 0.0), 0.0);
    if (i == 1) return vec4(vol3D(col, uv, 1.0), 0.0);
    if (i == 2) return vol3DPM(fx, uv, 0.0);
    if (i == 3) return vol3DPM(vec4(0.5, 0.5, 0.5, 5e-5), uv, 0.0);
    if (i == 4) return rimTube3(uv, 0.0, col, col, vec3(1.0), 1.0, 0.5, 0.5);
    if (i == 5) return make3DPM(fx, uv, 0.0, 0.0, 0.0);
    if (i == 6) return make3DPM(fx, uv, 0.0, 0.0, 1.0);
    if (i == 7) return make3DPM(vec4(0.0), uv, 0.0, 0.0, 2.0);
    return vec4(-7.0);
}
)GLSL";

// Probe indices 0..7 cover vol3D, vol3DPM, rimTube3 and make3DPM with fixed inputs; one 8-texel
// row renders them all, and only the mask field changes between the three renders.
TEST_F(ShaderLibrary, ReliefLightingLeavesFlatAndEmptyFieldsAlone)
{
    Build(kReliefProbe);
    const Texel col{0.2f, 0.5f, 0.9f, 0};
    ProbeInputs inputs;
    inputs.uniforms = {{"fieldTexel", {0.25f, 0.25f}}};

    // A uniform field inside the person (an unkeyed full frame): flat, lit
    // exactly like the picture already is; the drop shadow reads mask 1 twice.
    inputs.textures = {Constant("maskField", 1, 1, 1, 0.5f)};
    std::vector<Texel> got = Render(1, inputs);
    // EXPECT_EQ rather than NEAR: with amount 0 the colour must pass through with no arithmetic
    // drift at all.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(got[0][c], col[c]) << "amount 0 returns the colour exactly";
    // Case 3: an alpha of 5e-5 leaves no colour. Case 6: alpha 0.5 gains 0.9 * (1 - 0.5) * 0.5 =
    // 0.225, 0.725 in all.
    ExpectTexels(got, {
        {1, col, 1e-5f},
        {2, {0.1f, 0.2f, 0.3f, 0.5f}, 1e-6f},
        {3, {0, 0, 0, 5e-5f}, 1e-9f},
        {4, {0, 0, 0, 0}, 0},
        {5, {0.1f, 0.2f, 0.3f, 0.5f}, 1e-6f},
        {6, {0.1f, 0.2f, 0.3f, 0.5f + 0.45f * 0.5f}, 1e-5f},  // shadow 0.9 under the uncovered half
        {7, {0, 0, 0, 0.9f}, 1e-5f},  // never more than 0.9
    });

    // Far outside the person nothing changes either.
    inputs.textures = {Constant("maskField", 0, 0, 0, 0.5f)};
    got = Render(1, inputs);
    // With mask 0 everywhere the colour stays, and make3DPM over an empty effect adds no shadow,
    // alpha 0, where inside the person it gave 0.9.
    ExpectTexels(got, {{1, col, 1e-6f}, {7, {0, 0, 0, 0}, 1e-6f}});

    // A slope across the silhouette does light the picture.
    std::vector<float> ramp;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Texel centres of a 4-wide ramp: 0.125, 0.375, 0.625 and 0.875, the same in every
            // row, so the slope runs in x only.
            const float v = (x + 0.5f) / 4;
            ramp.insert(ramp.end(), {v, v, v, 0.5f});
        }
    inputs.textures = {{"maskField", 4, 4, ramp}};
    got = Render(1, inputs);
    float change = 0;
    // Sum of absolute channel differences for vol3D at amount 1 (case 1); above 0.05 means the
    // slope lit the colour.
    for (int c = 0; c < 3; ++c) change += std::fabs(got[1][c] - col[c]);
    EXPECT_GT(change, 0.05f);
}

}  // namespace
