// The physics field: body velocity and spring displacement (physics pair) and
// spring velocity with last frame's brightness signal (spring pair), both written
// by one draw from the smoothed mask field.
#pragma once

#include "fields/field_set.h"
#include "gpu/frame_context.h"
#include "host/program.h"

namespace fx {

class PhysicsPass {
public:
    bool Compile();
    void Release();
    // Uses this frame's interval (f.frameInterval after its measurement).
    void Run(const FrameContext& f, FieldSet& fields, float inertia) const;

private:
    host::Program program_;
    GLint fieldTex_ = -1, physTex_ = -1, physVTex_ = -1, fieldTexel_ = -1, dt_ = -1, warm_ = -1, inertia_ = -1;
};

}  // namespace fx
