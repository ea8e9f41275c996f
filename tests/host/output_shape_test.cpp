// Outputs of every shape: an instance made at one viewport and drawn at
// another renders every frame, whatever the ratio of its sides. A tall output
// (an LED strip, a pixel-mapped column) once asked for field targets taller
// than any texture the driver can make and failed every frame; a side of 0 at
// instantiation made the shaders divide by zero.
#include "headless/image_ops.h"
#include "host_fixture.h"

namespace {

struct ShapeCase {
    const char* name;
    uint32_t instanceWidth, instanceHeight;  // the viewport of code 18
    int frameWidth, frameHeight;             // the GL viewport, input and output of every frame
};

std::ostream& operator<<(std::ostream& os, const ShapeCase& c) { return os << c.name; }

const ShapeCase kShapes[] = {
    {"ZeroWidthThenLandscape", 0, 60, 64, 36},  // the host gave no size, then draws 64 x 36 without a resize
    {"OnePixelColumn", 1, 300, 1, 300},
    {"LedStrip", 16, 1080, 16, 1080},
    {"LedRow", 8192, 8, 8192, 8},
    {"FullHd", 1920, 1080, 1920, 1080},
};

// Two frames: the first makes every target, the second blends with the first
// through the temporal filters. llvmpipe needs about a second for one at 1920 x 1080.
constexpr int kFrames = 2;
constexpr float kTolerance = 1.0f / 512.0f;  // float rounding on top of exact premultiplication

class OutputShapeTest : public HostTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(OutputShapeTest, EveryFrameSucceedsWithValidPremultipliedColour) {
    const ShapeCase& c = GetParam();
    headless::InputTexture input;
    headless::HostFramebuffer target;
    std::string error;
    ASSERT_TRUE(target.Create(c.frameWidth, c.frameHeight, &error, headless::HostFramebuffer::Format::kRgba32F))
        << error;
    ASSERT_TRUE(input.Create(c.frameWidth, c.frameHeight, 0, 0, &error)) << error;
    void* instance = Instantiate(c.instanceWidth, c.instanceHeight);
    ASSERT_NE(instance, nullptr);
    for (int f = 0; f < kFrames; ++f) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(input.Upload(headless::SyntheticFigure(c.frameWidth, c.frameHeight, f / 60.0), &error)) << error;
        ASSERT_EQ(plugin_->SetTime(instance, 1.0 + f / 60.0), ffgl::kSuccess);
        target.Clear(0.0f, 0.0f, 0.0f, 0.0f);
        const headless::CallReport r = headless::ProcessChecked(
            *plugin_, instance, {&input}, target, {0, 0, uint32_t(c.frameWidth), uint32_t(c.frameHeight)});
        EXPECT_TRUE(r.Ok()) << r.Describe("process");
        EXPECT_EQ(headless::FirstInvalidPremultiplied(target.ReadRgbaFloat(), kTolerance), "");
        EXPECT_EQ(headless::JoinLines(headless::DrainGlErrors()), "") << "GL errors left for the host";
    }
    Deinstantiate(instance);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OutputShapeTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

}  // namespace
