// The analysis field targets, all 480 x H half-float, created together whenever the
// field size changes or one of them is missing.
#pragma once

#include "gpu/render_target.h"
#include "gpu/two_target_framebuffer.h"

namespace fx {

struct FieldSet {
    RenderTarget mask;         // raw mask field of this frame
    RenderTarget blurScratch;  // horizontal blur
    TargetPair smoothed;       // temporally smoothed mask field (maskField)
    TargetPair motion;         // motion history
    TargetPair physics;        // body velocity and spring displacement (physField)
    TargetPair spring;         // spring velocity
    // The physics pass's two outputs in one framebuffer: [i] draws into
    // spring.target[i] and physics.target[i], the pairs moving in step.
    TwoTargetFramebuffer physicsOutput[2];
    RenderTarget inertia;      // low-passed displacement for large outputs

    int height = 0;  // H the set was made for; 0 while it does not exist

    // Warm-up counters: a pass blends with its history only once its counter ran out.
    int smoothWarm = 0;
    int motionWarm = 0;
    int physicsWarm = 0;

    enum class Result { Kept, Created, Failed };
    // Makes sure the set exists at 480 x height. Creating it clears the motion,
    // physics and spring targets and restarts the warm-ups; the host viewport is
    // restored afterwards.
    Result Ensure(int fieldHeight, bool motionOn, bool inertiaOn, const GLint hostViewport[4]);
    void Release();
};

}  // namespace fx
