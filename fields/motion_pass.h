// The motion field: this frame's luma against the luma the field stored last
// frame, into the motion pair (480 x H) of the field set.
#pragma once

#include "fields/field_set.h"
#include "gpu/frame_context.h"
#include "host/program.h"

namespace fx {

class MotionPass {
public:
    bool Compile();
    void Release();
    // sens: Motion_Sens; decay: share of the history kept this frame.
    void Run(const FrameContext& f, FieldSet& fields, float sens, float decay) const;

private:
    host::Program program_;
    GLint inputTexture_ = -1, prevTex_ = -1, maxUV_ = -1, fieldTexel_ = -1, sens_ = -1, decay_ = -1, warm_ = -1;
};

}  // namespace fx
