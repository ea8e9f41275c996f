// What the analysis passes follow from the host's parameters and the effect's
// switches, as plain values: the framework reads them once a frame through its
// cached parameter indices, so the passes never look at the host's parameter list.
#pragma once

namespace fx {

// The effect's switches that decide which passes exist at all.
struct FieldSwitches {
    bool motion = false;   // motion history and its parameters
    bool reveal = false;   // motion reveal (reveal history at input resolution)
    bool inertia = false;  // generic inertia (the low-pass of the spring)
};

// This frame's parameter values; the defaults stand for an effect without them.
struct FieldParams {
    float edgeSmooth = 0.8f;
    int scopeItem = 1;       // 1: the subject is a person, so its edges are steadied
    int motionModeItem = 0;  // 1: motion reveal
    float motion = 1.0f;
    float motionSens = 0.6f;
    float motionDecay = 0.92f;
    float inertia = 1.0f;
};

}  // namespace fx
