/*
 * Pure size and clock arithmetic for the frame pipeline, with no GL calls. Every size rounds half
 * away from zero and is clamped to a minimum side (16 for render and field sizes, 8 for memory
 * targets), and the memory sizes are then shrunk to a pixel budget while keeping their aspect
 * ratio. Clock helpers clamp frame steps and count bar wraps from a phase.
 */
#include "gpu/frame_math.h"

#include <algorithm>
#include <cmath>

namespace fx {

int RoundHalfAway(double v) {
    // NaN and infinities map to 0, and results beyond the int range saturate at ±2147483647.
    if (!std::isfinite(v)) return 0;
    const double r = std::round(v);  // std::round rounds halves away from zero
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483647.0) return -2147483647;
    return static_cast<int>(r);
}

int FieldHeight(uint32_t viewportWidth, uint32_t viewportHeight) {
    const double w = std::max<double>(1.0, viewportWidth);
    const double h = std::max<double>(1.0, viewportHeight);
    // Example: a 1920 x 1080 viewport gives 1080 * 480 / 1920 = 270; a 1080 x 1920 viewport gives
    // 853.3, which rounds to 853.
    const double unbounded = h * kFieldWidth / w;  // up to 2^32 * 480: beyond an int
    if (unbounded >= kMaxFieldHeight) return kMaxFieldHeight;
    return std::max(16, RoundHalfAway(unbounded));
}

float RenderScale(int item, int viewportWidth, int viewportHeight) {
    switch (item) {
        case 1: return 1.0f;
        case 2: return 0.75f;
        case 3: return 0.5f;
        default: break;
    }
    // "Auto": keep everything up to a little above 3840 x 2160 at full size and bring
    // larger outputs down to about 8.3 million pixels.
    const double pixels = static_cast<double>(viewportWidth) * static_cast<double>(viewportHeight);
    if (pixels <= 1.0) return 1.0f;
    // 8294400 is 3840 x 2160. An 8K output of 33177600 pixels gives s = 0.5; because results from
    // 0.92 up are kept at 1, outputs up to about 9.8 million pixels stay at full size.
    const double s = std::sqrt(8294400.0 / pixels);
    return s < 0.92 ? static_cast<float>(s) : 1.0f;
}

Size ScaledRenderSize(int viewportWidth, int viewportHeight, float s) {
    const float w = static_cast<float>(viewportWidth) * s;
    const float h = static_cast<float>(viewportHeight) * s;
    return Size{std::max(16, RoundHalfAway(w)), std::max(16, RoundHalfAway(h))};
}

float FrameInterval(double previousHostTime, double now) {
    // A negative previous time, an equal time, a backwards clock or a NaN all fail this test and
    // give the nominal 1/60 s.
    if (previousHostTime < 0.0 || !(previousHostTime < now)) return 1.0f / 60.0f;
    const double dt = std::min(std::max(now - previousHostTime, 1.0 / 240.0), 1.0 / 15.0);
    return static_cast<float>(dt);
}

float BeatCounter::Advance(float phase) {
    // A phase drop of more than half a bar counts as a wrap: from 0.95 to 0.02 adds one bar and
    // gives a clock of bars + 0.02.
    if (phase < previousPhase - 0.5f) bars += 1.0f;
    previousPhase = phase;
    return bars + phase;
}

Size PreSize(int scaledWidth, int scaledHeight, int unclampedScaledHeight, float preScale, double pixelBudget,
             int fixedWidth, int fixedHeight) {
    if (fixedWidth > 0) return Size{fixedWidth, fixedHeight};
    float a = preScale;
    const float rh = static_cast<float>(scaledHeight);
    float y = rh * a;
    // Example: a scaled 1920 x 1080 output with preScale 0.5 first gives 540 lines, which is
    // raised to 720, so a = 0.667 and the size is 1280 x 720. A 1280 x 720 output with the same
    // scale gets the full 1280 x 720.
    if (unclampedScaledHeight > 720) {
        // Large outputs keep at least 720 lines of pre pass.
        if (y < 720.0f) {
            a = 720.0f / rh;
            y = rh * a;
        }
    } else if (y < rh) {
        // Outputs of 720 lines or fewer get a full-size pre pass.
        a = 1.0f;
        y = rh;
    }
    int w = std::max(8, RoundHalfAway(a * static_cast<float>(scaledWidth)));
    int h = std::max(8, RoundHalfAway(y));
    const double budget = std::max(4096.0, pixelBudget);
    const double ratio = static_cast<double>(w) * static_cast<double>(h) / budget;
    // Both sides shrink by the square root of the excess, keeping the aspect. Example: 1280 x 720
    // against a 500000-pixel budget gives a ratio of 1.843 and f = 0.7366, so the size is 942 x
    // 530 after truncation.
    if (ratio > 1.0) {
        const double f = 1.0 / std::sqrt(ratio);
        w = std::max(8, static_cast<int>(w * f));
        h = std::max(8, static_cast<int>(h * f));
    }
    return Size{w, h};
}

Size CappedMemorySize(int viewportWidth, int viewportHeight, float scale) {
    int w = std::max(8, RoundHalfAway(static_cast<float>(viewportWidth) * scale));
    int h = std::max(8, RoundHalfAway(static_cast<float>(viewportHeight) * scale));
    // The cap is 2073600 = 1920 x 1080 pixels; a 3840 x 2160 viewport at scale 1 gives a ratio of
    // 4, f = 0.5, and a size of 1920 x 1080.
    const double ratio = static_cast<double>(w) * static_cast<double>(h) / 2073600.0;
    if (ratio > 1.0) {
        const double f = 1.0 / std::sqrt(ratio);
        w = std::max(8, static_cast<int>(w * f));
        h = std::max(8, static_cast<int>(h * f));
    }
    return Size{w, h};
}

}  // namespace fx
