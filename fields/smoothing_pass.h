// Mask smoothing: the finished mask field of this frame blended with last
// frame's smoothed field into the smoothed pair, whose newest target is the
// maskField every consumer reads.
#pragma once

#include "fields/field_set.h"
#include "gpu/frame_context.h"
#include "host/program.h"

namespace fx {

class SmoothingPass {
public:
    bool Compile();
    void Release();
    // amin: share of the new field taken for the smallest change (1 = no smoothing).
    void Run(const FrameContext& f, FieldSet& fields, float amin) const;

private:
    host::Program program_;
    GLint curTex_ = -1, prevTex_ = -1, amin_ = -1, warm_ = -1;
};

}  // namespace fx
