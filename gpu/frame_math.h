// The per-frame sizes and clocks of the pipeline, as plain functions so that their
// rounding and clamping can be checked without a GL context.
#pragma once

#include <cstdint>

namespace fx {

constexpr int kFieldWidth = 480;
// The tallest field. Every common shape stays below it (9:16 gives 853, 1:2
// gives 960); a taller output (an LED strip, a pixel map) gets field texels
// taller than wide instead of a field set beyond any texture limit: the set
// holds eleven 480 x H RGBA16F targets, 43 MB at this height, where an
// unbounded H asks gigabytes or more than GL_MAX_TEXTURE_SIZE.
constexpr int kMaxFieldHeight = 1024;

// Rounding to the nearest integer with halves away from zero.
int RoundHalfAway(double v);

// Field height H for a viewport: max(16, round(max(1, h) * 480 / max(1, w))),
// at most kMaxFieldHeight.
int FieldHeight(uint32_t viewportWidth, uint32_t viewportHeight);

// Render scale from the item Render_Scale selects (0 "Auto", also for an effect without it).
float RenderScale(int item, int viewportWidth, int viewportHeight);
inline bool ScalingOn(float s) { return s < 0.999f; }

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// Scaled render size: each side max(16, round(side * s)) with single-precision products.
Size ScaledRenderSize(int viewportWidth, int viewportHeight, float s);

// Frame interval from the previous and current host time: 1/60 without a usable
// previous time, else the difference clamped to [1/240, 1/15].
float FrameInterval(double previousHostTime, double now);

// Bar counting: a phase that drops by more than half a bar counts one bar.
struct BeatCounter {
    float bars = 0.0f;
    float previousPhase = 0.0f;
    float Advance(float phase);  // returns beatClock = bars + phase
    float Clock(float phase) const { return bars + phase; }
};

// Sizes of the memory targets.
Size PreSize(int scaledWidth, int scaledHeight, int unclampedScaledHeight, float preScale, double pixelBudget,
             int fixedWidth, int fixedHeight);
Size CappedMemorySize(int viewportWidth, int viewportHeight, float scale);  // history and state

}  // namespace fx
