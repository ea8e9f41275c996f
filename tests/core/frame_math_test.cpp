#include <gtest/gtest.h>

#include "gpu/frame_math.h"

using fx::Size;

TEST(FrameMath, FieldHeightFollowsTheKitViewport) {
    const struct {
        uint32_t w, h;
        int expected;
    } cases[] = {
        {1920, 1080, 270}, {1280, 720, 270}, {1024, 768, 360}, {1080, 1920, 853}, {640, 480, 360},
        {3100, 100, 16},  // wider than 30:1: the minimum
        {0, 0, 480},      // sides taken as at least 1
        // Taller than 1:2.13 reaches the bound instead of a field past any texture limit.
        {480, 1023, 1023},  // just under the bound
        {480, 1024, 1024}, {480, 1025, 1024}, {1000, 2133, 1024},  // 1023.84
        {16, 1080, 1024},  {1, 300, 1024},    // an LED strip, a pixel-mapped column
        {0, 60, 1024},                        // a zero width
        {1, 0xFFFFFFFFu, 1024}, {0xFFFFFFFFu, 1, 16}, {0xFFFFFFFFu, 0xFFFFFFFFu, 480},  // huge sides
        {60, 0, 16},  // a zero height
    };
    for (const auto& c : cases) EXPECT_EQ(fx::FieldHeight(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(FrameMath, RenderScaleAndScaledSize) {
    const struct {
        int item;  // the selected item; the effect without Render_Scale passes "Auto"
        int w, h;
        float scale;
        Size scaled;
    } cases[] = {
        {0, 3840, 2160, 1.0f, {3840, 2160}},
        {0, 4096, 2160, 1.0f, {4096, 2160}},  // inside the dead band
        {0, 5120, 2880, 0.75f, {3840, 2160}},
        {0, 7680, 4320, 0.5f, {3840, 2160}},
        {0, 0, 0, 1.0f, {16, 16}},
        {1, 7680, 4320, 1.0f, {7680, 4320}},
        {2, 1920, 1080, 0.75f, {1440, 810}},
        {3, 1920, 1080, 0.5f, {960, 540}},
        {3, 20, 20, 0.5f, {16, 16}},  // the 16-pixel minimum
        {3, 100, 100, 0.5f, {50, 50}},
    };
    for (const auto& c : cases) {
        const float s = fx::RenderScale(c.item, c.w, c.h);
        EXPECT_FLOAT_EQ(s, c.scale) << c.item << " at " << c.w << "x" << c.h;
        EXPECT_EQ(fx::ScaledRenderSize(c.w, c.h, s), c.scaled) << c.item << " at " << c.w << "x" << c.h;
    }
    EXPECT_FALSE(fx::ScalingOn(1.0f));
    EXPECT_TRUE(fx::ScalingOn(0.75f));
}

TEST(FrameMath, FrameIntervalClamps) {
    const struct {
        double previous, now;
        float dt;
    } cases[] = {
        {-1.0, 5.0, 1.0f / 60},      // no previous time
        {2.0, 2.0, 1.0f / 60},       // the same time again
        {3.0, 2.0, 1.0f / 60},       // backwards
        {1.0, 2.0, 1.0f / 15},       // a 1 s gap
        {1.0, 1.001, 1.0f / 240},    // 1 ms
        {1.0, 1.02, 0.02f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(fx::FrameInterval(c.previous, c.now), c.dt) << c.previous << " -> " << c.now;
}

TEST(FrameMath, BarCounterCountsWraps) {
    fx::BeatCounter beat;
    EXPECT_FLOAT_EQ(beat.Advance(0.95f), 0.95f);
    EXPECT_FLOAT_EQ(beat.Advance(0.02f), 1.02f);  // wrapped: one bar
    EXPECT_FLOAT_EQ(beat.Advance(0.6f), 1.6f);
    EXPECT_FLOAT_EQ(beat.Advance(0.3f), 1.3f);    // a drop of less than half a bar is no wrap
}

TEST(FrameMath, PreSize) {
    const struct {
        int rw, rh;
        int fixedW, fixedH;
        Size expected;
    } cases[] = {
        {1920, 1080, 0, 0, {1280, 720}},  // kept at 720 lines
        {3840, 2160, 0, 0, {1357, 763}},  // over the pixel budget
        {1280, 720, 0, 0, {1280, 720}},   // 720 lines or fewer: full size
        {640, 360, 0, 0, {640, 360}},
        {1920, 1080, 64, 64, {64, 64}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fx::PreSize(c.rw, c.rh, c.rh, 0.5f, 1036800.0, c.fixedW, c.fixedH), c.expected) << c.rw << "x" << c.rh;
    }
}

TEST(FrameMath, MemorySizeIsCappedAtFullHdArea) {
    EXPECT_EQ(fx::CappedMemorySize(1920, 1080, 0.5f), (Size{960, 540}));
    EXPECT_EQ(fx::CappedMemorySize(3840, 2160, 1.0f), (Size{1920, 1080}));
    EXPECT_EQ(fx::CappedMemorySize(4, 4, 0.5f), (Size{8, 8}));
}
