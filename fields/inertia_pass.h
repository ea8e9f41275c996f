// The inertia low-pass: for very large outputs the displacement is low-passed
// once per field texel into the field set's inertia target, instead of nine
// reads per output pixel in the main pass.
#pragma once

#include "fields/field_set.h"
#include "gpu/frame_context.h"
#include "host/program.h"

namespace fx {

class InertiaPass {
public:
    bool Compile();
    void Release();
    // Reads the physics field just written (after the flip).
    void Run(const FrameContext& f, FieldSet& fields) const;

private:
    host::Program program_;
    GLint physTex_ = -1, aspYX_ = -1;
};

}  // namespace fx
