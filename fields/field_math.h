// The CPU-side values of the field passes, as plain functions: how strongly the
// edge filters smooth, how fast the motion histories fade, and the size of the
// stabilised copy of the input.
#pragma once

#include "gpu/frame_math.h"

namespace fx {

// Share of the new frame the edge filters take for the smallest change:
// 1 - (0.9 x Edge_Smooth) ^ (60 x dt), the power in double precision. Edge_Smooth
// is thus the retention per 1/60 s, whatever the frame rate.
float EdgeStrength(float edgeSmooth, float dt);

// Per-frame share of a motion history kept: clamp(Motion_Decay, 0, 0.999) ^ (60 x dt).
float MotionDecayPerFrame(float motionDecay, float dt);

// Size of the stabilised copy: the input's hardware size (each side at least 1),
// limited to the scaled render size while render scaling is on.
Size StabilisationSize(int hardwareWidth, int hardwareHeight, bool scaling, Size scaled);

}  // namespace fx
