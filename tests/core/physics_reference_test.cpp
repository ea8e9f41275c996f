// The physics field pinned exactly: the spring velocity and the physics textures
// after the moving performer has driven them for a few frames, compared with the
// read-backs an earlier build made (tests/golden/fields/, half floats as stored).
// Restructuring the passes that make them must keep every value within 1/255.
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
    const struct {
        const char* name;
        const fx::TargetPair& pair;
    } fields[] = {{"spring_velocity", e.Fields().spring}, {"physics", e.Fields().physics}};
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
        size_t off = 0, moving = 0;
        float worst = 0.0f;
        for (size_t i = 0; i < now.rgba.size(); ++i) {
            const float a = golden::HalfToFloat(reference.rgba[i]), b = golden::HalfToFloat(now.rgba[i]);
            const float d = std::fabs(a - b);
            off += !(d <= 1.0f / 255.0f);
            worst = std::max(worst, d);
            moving += std::fabs(a) > 1e-3f;
        }
        EXPECT_EQ(off, 0u) << "values more than 1/255 off, the worst by " << worst;
        EXPECT_GT(moving, now.rgba.size() / 100) << "the reference holds motion, not an empty field";
    }
    e.DeInitGL();
}
