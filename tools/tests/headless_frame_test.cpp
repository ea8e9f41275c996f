// The host's own frame plumbing: what it uploads, reads and writes must be
// exactly what it documents, or every picture a test looks at is wrong.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "headless/frame_io.h"
#include "headless/png_io.h"
#include "headless/state_check.h"
#include "headless/synthetic_figure.h"

namespace {

using headless::GL;

std::vector<uint8_t> Numbered(int w, int h) {
    std::vector<uint8_t> p(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p[(size_t(y) * w + x) * 4];
            px[0] = uint8_t(10 + x);
            px[1] = uint8_t(100 + y);
            px[2] = 7;
            px[3] = 255;
        }
    return p;
}

class FrameTest : public GlContextTest {};

TEST_F(FrameTest, InputPictureSitsBottomLeftInsideMagentaPadding) {
    const auto found = headless::SnapshotFoundState();
    headless::InputTexture input;
    std::string error;
    ASSERT_TRUE(input.Create(5, 3, 8, 4, &error)) << error;
    ASSERT_TRUE(input.Upload(Numbered(5, 3), &error)) << error;
    // The host's own calls leave the context as a plug-in must.
    EXPECT_TRUE(headless::CheckContextState(found).empty()) << headless::JoinLines(headless::CheckContextState(found));

    const auto t = input.Describe();
    EXPECT_EQ(t.Width, 5u);
    EXPECT_EQ(t.Height, 3u);
    EXPECT_EQ(t.HardwareWidth, 8u);
    EXPECT_EQ(t.HardwareHeight, 4u);
    EXPECT_NE(t.Handle, 0u);

    const auto full = headless::ReadTextureRgba(input.Handle(), 0, 0, 8, 4);
    const auto picture = Numbered(5, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t* got = &full[(size_t(y) * 8 + x) * 4];
            const uint8_t* want =
                (x < 5 && y < 3) ? &picture[(size_t(y) * 5 + x) * 4] : headless::kPaddingRgba;
            EXPECT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(want, want + 4))
                << "texel " << x << "," << y;
        }
    EXPECT_TRUE(headless::CheckContextState(found).empty());
}

TEST_F(FrameTest, FramebufferReadsBottomRowFirstAndPngKeepsOrientation) {
    headless::HostFramebuffer fb;
    std::string error;
    ASSERT_TRUE(fb.Create(4, 3, &error)) << error;
    fb.Clear(0, 0, 1, 1);
    // Paint only the bottom row red, through the host's own GL.
    GL().BindFramebuffer(GL_FRAMEBUFFER, fb.Fbo());
    GL().Enable(GL_SCISSOR_TEST);
    GL().Scissor(0, 0, 4, 1);
    GL().ClearColor(1, 0, 0, 1);
    GL().Clear(GL_COLOR_BUFFER_BIT);
    GL().Disable(GL_SCISSOR_TEST);
    GL().BindFramebuffer(GL_FRAMEBUFFER, 0);

    const auto pixels = fb.ReadRgba();
    ASSERT_EQ(pixels.size(), 4u * 3u * 4u);
    EXPECT_EQ(pixels[0], 255);                // row 0 is the bottom: red
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[(2 * 4) * 4 + 2], 255);  // top row: blue

    const std::string path = ::testing::TempDir() + "/headless_orientation.png";
    ASSERT_TRUE(headless::WritePng(path, 4, 3, pixels, headless::RowOrder::kBottomUp, &error)) << error;
    int w = 0, h = 0;
    std::vector<uint8_t> top_down;
    ASSERT_TRUE(headless::ReadPng(path, &w, &h, &top_down, headless::RowOrder::kTopDown, &error)) << error;
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 3);
    EXPECT_EQ(top_down[2], 255);              // a file's first row is the top: blue
    EXPECT_EQ(top_down[(2 * 4) * 4 + 0], 255);  // its last row is the bottom: red
    std::remove(path.c_str());
}

TEST(SyntheticFigure, IsAValidKeyedPerformer) {
    const int w = 96, h = 64;
    const auto a = headless::SyntheticFigure(w, h, 0.5);
    ASSERT_EQ(a.size(), size_t(w) * h * 4);
    EXPECT_EQ(a, headless::SyntheticFigure(w, h, 0.5)) << "must be deterministic";
    EXPECT_NE(a, headless::SyntheticFigure(w, h, 0.9)) << "must move with time";

    int opaque = 0, soft = 0, darkest = 255, brightest = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        const int alpha = a[i + 3];
        for (int c = 0; c < 3; ++c) ASSERT_LE(a[i + c], alpha) << "not premultiplied at byte " << i;
        if (alpha == 255) {
            ++opaque;
            const int luma = (a[i] * 3 + a[i + 1] * 6 + a[i + 2]) / 10;
            darkest = std::min(darkest, luma);
            brightest = std::max(brightest, luma);
        } else if (alpha > 0) {
            ++soft;
        }
    }
    // A body covering a fair part of the frame, anti-aliased, with shading.
    EXPECT_GT(opaque, w * h / 20);
    EXPECT_LT(opaque, w * h / 2);
    EXPECT_GT(soft, 40);
    EXPECT_GT(brightest - darkest, 60);
    // Corners are background.
    EXPECT_EQ(a[3], 0);
    EXPECT_EQ(a[a.size() - 1], 0);

    const auto backdrop = headless::SyntheticFigure(w, h, 0.5, headless::FigureBackground::kOpaque);
    for (size_t i = 3; i < backdrop.size(); i += 4) ASSERT_EQ(backdrop[i], 255);
}

}  // namespace
