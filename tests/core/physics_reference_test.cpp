// The physics field pinned exactly: the spring velocity and the physics textures
// after the moving performer has driven them for a few frames, compared with the
// read-backs an earlier build made (tests/golden/fields/, half floats as stored).
// Restructuring the passes that make them must keep every velocity and
// displacement within a few half-float steps of its channel's range (they span
// about 0.05, where 1/255 would let a 7 % change pass), the mask copies within
// 1/255.
#include <algorithm>
#include <cmath>
#include <string>

#include "core_fixture.h"
#include "effect/nacrel.h"
#include "field_readback.h"
#include "tests/support/golden_files.h"

namespace {

golden::HalfImage ReadHalves(const fx::RenderTarget& t) {
    golden::HalfImage image;
    image.width = t.Width();
    image.height = t.Height();
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.Framebuffer());
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_HALF_FLOAT, image.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image;
}

// The spacing of half floats at x (x > 0): 2^-10 of its power of two, 2^-24 for
// subnormals.
float HalfStep(float x) {
    int exponent = 0;
    std::frexp(x, &exponent);  // x = m 2^exponent, m in [0.5, 1)
    return std::ldexp(1.0f, std::max(exponent - 1, -14) - 10);
}

constexpr int kSteps = 4;  // allowed difference, in half-float steps at the channel's largest value

}  // namespace

using PhysicsReferenceTest = CoreGlTest;

TEST_F(PhysicsReferenceTest, SpringAndPhysicsFieldsMatchTheirReferences) {
    // A 480 x 32 kit viewport gives a 480 x 32 field; the host framebuffer stays
    // small so that the look costs little.
    constexpr int kW = 480, kH = 32, kFrames = 8;
    nacrel::Nacrel e;
    ASSERT_TRUE(Init(e, kW, kH));
    SetParam(e, "Motion_Mode", 1);
    SetParam(e, "Render_Scale", 1);  // "Full"
    headless::InputTexture input;
    headless::HostFramebuffer host;
    ASSERT_TRUE(input.Create(kW, kH, 0, 0));
    ASSERT_TRUE(host.Create(48, 32));
    for (int f = 0; f < kFrames; ++f) {
        const double time = 1.0 + f / 30.0;  // walking across the stage
        ASSERT_TRUE(input.Upload(headless::SyntheticPerformer(kW, kH, time)));
        e.SetHostTime(time);
        ASSERT_EQ(Frame(e, input, host, 0, 0, 48, 32), ffgl::kSuccess);
    }
    // Velocities and displacements (physics rgba, spring velocity rg) are compared
    // relative to their range; the spring velocity's ba are copies of the 8-bit
    // derived mask (range about 1), compared within 1/255.
    const struct {
        const char* name;
        const fx::TargetPair& pair;
        bool motion[4];
    } fields[] = {{"spring_velocity", e.Fields().spring, {true, true, false, false}},
                  {"physics", e.Fields().physics, {true, true, true, true}}};
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        const golden::HalfImage now = ReadHalves(Newest(field.pair));
        ASSERT_EQ(now.width, kW);
        ASSERT_EQ(now.height, kH);
        const std::string path = golden::Path(std::string("fields/") + field.name + ".nhf");
        std::string error;
        if (golden::Updating()) {
            ASSERT_TRUE(golden::WriteHalfImage(path, now, &error)) << error;
            continue;
        }
        golden::HalfImage reference;
        ASSERT_TRUE(golden::ReadHalfImage(path, &reference, &error))
            << error << " (scripts/update-goldens.sh makes the references)";
        ASSERT_EQ(reference.rgba.size(), now.rgba.size());
        float range[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (size_t i = 0; i < reference.rgba.size(); ++i) {
            range[i % 4] = std::max(range[i % 4], std::fabs(golden::HalfToFloat(reference.rgba[i])));
        }
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << "channel " << c << ", range " << range[c]);
            const float tolerance = field.motion[c] ? kSteps * HalfStep(std::max(range[c], 1e-6f)) : 1.0f / 255.0f;
            size_t off = 0;
            float worst = 0.0f;
            for (size_t i = c; i < now.rgba.size(); i += 4) {
                const float d = std::fabs(golden::HalfToFloat(reference.rgba[i]) - golden::HalfToFloat(now.rgba[i]));
                off += !(d <= tolerance);
                worst = std::max(worst, d);
            }
            EXPECT_EQ(off, 0u) << "values more than " << tolerance << " off, the worst by " << worst;
        }
        // The velocity itself moves (rg of both textures: the body's and the
        // spring's), not only the mask copies in ba of the spring velocity.
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(testing::Message() << "velocity channel " << c);
            EXPECT_GT(range[c], 0.01f) << "uv units per second";
            size_t moving = 0;
            for (size_t i = c; i < now.rgba.size(); i += 4) {
                moving += std::fabs(golden::HalfToFloat(now.rgba[i])) > 0.1f * range[c];
            }
            EXPECT_GT(moving, now.rgba.size() / 4 / 100) << "texels moving at a tenth of the range or more";
        }
    }
    e.DeInitGL();
}
