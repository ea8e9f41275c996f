/*
 * Computes the field passes' CPU-side factors as powers of 60 × dt, so they do not depend on the
 * frame rate, and the stabilised copy's size, at least 1 per side.
 */
#include "fields/field_math.h"

#include <algorithm>
#include <cmath>

namespace fx {

float EdgeStrength(float edgeSmooth, float dt) {
    // A value outside the parameter's range must not make the power undefined.
    const float base = 0.9f * std::min(std::max(edgeSmooth, 0.0f), 1.0f);
    const float exponent = 60.0f * dt;
    // Edge_Smooth 0.8 at 30 fps: 0.72² = 0.5184 is retained, giving a strength of 0.4816.
    const double retention = std::pow(static_cast<double>(base), static_cast<double>(exponent));
    return static_cast<float>(1.0 - retention);
}

float MotionDecayPerFrame(float motionDecay, float dt) {
    const float base = std::min(std::max(motionDecay, 0.0f), 0.999f);
    return std::pow(base, 60.0f * dt);
}

Size StabilisationSize(int hardwareWidth, int hardwareHeight, bool scaling, Size scaled) {
    Size s{std::max(hardwareWidth, 1), std::max(hardwareHeight, 1)};
    if (scaling) {
        s.width = std::min(s.width, scaled.width);
        s.height = std::min(s.height, scaled.height);
    }
    return s;
}

}  // namespace fx
