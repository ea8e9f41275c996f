// The GL validation layer's own proof: each check fires on a pass that plants
// its fault, names it, and fires on nothing else; a sound pass gives no finding;
// poison fills new textures; and the layer's work inside a draw leaves the
// context as it found it.
//
// The probe passes are drawn with the framework's own pass helper (RunPass)
// and render targets, through the plug-in's GLEW entry points loaded in this
// process, so they reach the layer exactly as the plug-in's passes do.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "gl_validation.h"
#include "gpu/pass.h"
#include "gpu/pass_shaders.h"
#include "gpu/render_target.h"
#include "host/program.h"
#include "host/screen_quad.h"

namespace {

using glvalidate::Check;

constexpr int kW = 32, kH = 16;

// A fragment stage reading unit 0 as two sampler types (neither sampler is set,
// so both read unit 0).
constexpr const char* kTwoTypesFragment = R"GLSL(#version 410 core
uniform sampler2D src;
uniform sampler3D volume;
in vec2 uv;
out vec4 fragColor;
void main()
{
    fragColor = texture(src, uv) + texture(volume, vec3(uv, 0.5));
}
)GLSL";

// Divides by a uniform the pass sets to 0: infinity in a float target.
constexpr const char* kInfinityFragment = R"GLSL(#version 410 core
uniform float zero;
in vec2 uv;
out vec4 fragColor;
void main()
{
    fragColor = vec4(uv, 1.0, 1.0) / zero;
}
)GLSL";

class ValidationProbeTest : public CoreGlTest {
protected:
    void SetUp() override {
        CoreGlTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(quad_.Create());
        ASSERT_TRUE(blit_.Compile(fx::kFullScreenVertex, fx::kBlitFragment));
        ASSERT_TRUE(twoTypes_.Compile(fx::kFullScreenVertex, kTwoTypesFragment));
        ASSERT_TRUE(infinity_.Compile(fx::kFullScreenVertex, kInfinityFragment));
        ASSERT_TRUE(a_.Create(kW, kH, GL_RGBA16F));
        ASSERT_TRUE(b_.Create(kW, kH, GL_RGBA16F));
        a_.Clear();
        b_.Clear();
        glvalidate::TakeFindings();
        glvalidate::SetChecks(true);
    }
    void TearDown() override {
        glvalidate::SetChecks(false);
        glvalidate::SetPoison(false);
        a_.Release();
        b_.Release();
        blit_.Release();
        twoTypes_.Release();
        infinity_.Release();
        quad_.Release();
        CoreGlTest::TearDown();
    }

    // The blit program reading `from` into `to` (with the target's own viewport,
    // or `viewport` when given).
    void Blit(const fx::RenderTarget& from, const fx::RenderTarget& to) {
        fx::RunPass(quad_, fx::PassTarget::Of(to), blit_.Name(),
                    {{glGetUniformLocation(blit_.Name(), "src"), 0, from.Texture()}}, [] {});
    }

    host::ScreenQuad quad_;
    host::Program blit_, twoTypes_, infinity_;
    fx::RenderTarget a_, b_;
};

// Each probe plants one fault in one pass (or none), drawn with the real pass helper.
class ValidationProbeTableTest : public ValidationProbeTest {
public:
    void SoundPass() { Blit(a_, b_); }
    void PassSamplesItsOwnTarget() { Blit(b_, b_); }
    void SamplerOnIncompleteTexture() {
        glBindTexture(GL_TEXTURE_2D, a_.Texture());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        Blit(a_, b_);
        glBindTexture(GL_TEXTURE_2D, a_.Texture());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TwoSamplerTypesOnOneUnit() { fx::RunPass(quad_, fx::PassTarget::Of(b_), twoTypes_.Name(), {}, [] {}); }
    void ViewportPastTheTarget() {
        fx::PassTarget t = fx::PassTarget::Of(b_);
        t.viewport[2] += 8;
        fx::RunPass(quad_, t, blit_.Name(), {{glGetUniformLocation(blit_.Name(), "src"), 0, a_.Texture()}}, [] {});
    }
    void PassWritesInfinity() {
        const GLint zero = glGetUniformLocation(infinity_.Name(), "zero");
        fx::RunPass(quad_, fx::PassTarget::Of(b_), infinity_.Name(), {}, [zero] { glUniform1f(zero, 0.0f); });
    }
};

struct Probe {
    const char* name;
    void (ValidationProbeTableTest::*plant)();
    std::set<Check> expected;  // exactly these checks fire
};

TEST_F(ValidationProbeTableTest, EachCheckNamesExactlyItsPlantedFault) {
    using T = ValidationProbeTableTest;
    const Probe probes[] = {
        {"sound pass", &T::SoundPass, {}},
        {"pass sampling its own target", &T::PassSamplesItsOwnTarget, {Check::kFeedbackLoop}},
        {"sampler on an incomplete texture", &T::SamplerOnIncompleteTexture, {Check::kIncompleteTexture}},
        // The driver refuses such a program too.
        {"two sampler types on one unit", &T::TwoSamplerTypesOnOneUnit,
         {Check::kMixedSamplerTypes, Check::kValidateProgram}},
        {"viewport past the target", &T::ViewportPastTheTarget, {Check::kViewportOutside}},
        {"pass writing infinity", &T::PassWritesInfinity, {Check::kNonFinite}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        const long draws = glvalidate::Draws();
        (this->*p.plant)();
        EXPECT_EQ(glvalidate::Draws(), draws + 1) << "the probe's draw did not pass the layer";
        const std::vector<glvalidate::Finding> findings = glvalidate::TakeFindings();
        std::set<Check> found;
        for (const glvalidate::Finding& f : findings) {
            found.insert(f.check);
            // The text names the check and the program by what it samples.
            EXPECT_EQ(f.text.rfind(glvalidate::CheckName(f.check), 0), 0u) << f.text;
            EXPECT_NE(f.text.find("program "), std::string::npos) << f.text;
        }
        EXPECT_EQ(found, p.expected) << glvalidate::Describe(findings);
        headless::DrainGlErrors();  // the two-type draw is refused with GL_INVALID_OPERATION
    }
}

// New textures hold poison while it is on, and what llvmpipe gives (zeros) when
// it is off: float targets NaN, 8-bit ones magenta with alpha 1.
TEST_F(ValidationProbeTest, PoisonFillsEveryNewTexture) {
    for (bool poison : {true, false}) {
        glvalidate::SetPoison(poison);
        fx::RenderTarget f, u;
        ASSERT_TRUE(f.Create(5, 3, GL_RGBA32F));
        ASSERT_TRUE(u.Create(5, 3, GL_RGBA8));
        std::vector<float> texels(5 * 3 * 4, 1.0f);
        glBindTexture(GL_TEXTURE_2D, f.Texture());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        for (float v : texels) EXPECT_EQ(std::isnan(v), poison) << v;
        const std::vector<uint8_t> bytes = headless::ReadTextureRgba(u.Texture(), 0, 0, 5, 3);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const uint8_t want = poison ? (i % 4 == 1 ? 0 : 255) : 0;
            EXPECT_EQ(bytes[i], want) << "channel " << i % 4 << (poison ? " poisoned" : " clean");
        }
        f.Release();
        u.Release();
    }
}

// The layer's queries, bindings and transfers inside a draw put back every
// state they touch: set each to something other than its default, draw a
// checked pass (read back after it) and a poisoned texture allocation, and
// find each as it was.
TEST_F(ValidationProbeTest, LeavesTheContextAsFound) {
    glvalidate::SetPoison(true);
    const GLenum kInts[] = {GL_ACTIVE_TEXTURE,        GL_TEXTURE_BINDING_2D,     GL_RENDERBUFFER_BINDING,
                            GL_PIXEL_PACK_BUFFER_BINDING, GL_PIXEL_UNPACK_BUFFER_BINDING, GL_PACK_ALIGNMENT,
                            GL_PACK_ROW_LENGTH,       GL_PACK_SKIP_ROWS,         GL_UNPACK_ALIGNMENT,
                            GL_UNPACK_ROW_LENGTH,     GL_UNPACK_SKIP_PIXELS,     GL_CURRENT_PROGRAM,
                            GL_DRAW_FRAMEBUFFER_BINDING, GL_READ_FRAMEBUFFER_BINDING, GL_SAMPLER_BINDING};
    GLuint buffer = 0, renderbuffer = 0, texture = 0;
    glGenBuffers(1, &buffer);
    glGenRenderbuffers(1, &renderbuffer);
    glGenTextures(1, &texture);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 7);
    glPixelStorei(GL_PACK_SKIP_ROWS, 2);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 9);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, a_.Texture());
    glActiveTexture(GL_TEXTURE5);
    glBindFramebuffer(GL_FRAMEBUFFER, b_.Framebuffer());
    glUseProgram(blit_.Name());
    glViewport(0, 0, kW, kH);

    GLint before[sizeof(kInts) / sizeof(kInts[0])] = {};
    for (std::size_t i = 0; i < std::size(kInts); ++i) glGetIntegerv(kInts[i], &before[i]);
    const long draws = glvalidate::Draws();
    quad_.Draw();  // samples unit 0 (a) into b: checked, read back
    EXPECT_EQ(glvalidate::Draws(), draws + 1);
    const long poisoned = glvalidate::PoisonedLevels();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, 4, 4, 0, GL_RGBA, GL_FLOAT, nullptr);  // texture, on unit 5
    EXPECT_EQ(glvalidate::PoisonedLevels(), poisoned + 1);
    for (std::size_t i = 0; i < std::size(kInts); ++i) {
        GLint after = 0;
        glGetIntegerv(kInts[i], &after);
        EXPECT_EQ(after, before[i]) << "state 0x" << std::hex << kInts[i] << " changed by the layer";
    }
    EXPECT_TRUE(glvalidate::TakeFindings().empty());
    EXPECT_TRUE(headless::DrainGlErrors().empty());

    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glDeleteTextures(1, &texture);
    glDeleteRenderbuffers(1, &renderbuffer);
    glDeleteBuffers(1, &buffer);
}

}  // namespace
