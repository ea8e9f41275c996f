// The mask field of a frame: the mask pass and the two blur passes, from the
// frame input into the field set's mask target (the blur scratch in between).
#pragma once

#include "fields/field_set.h"
#include "gpu/frame_context.h"
#include "host/program.h"

namespace fx {

class MaskPass {
public:
    // Mask program, then blur program.
    bool Compile();
    void Release();
    void Run(const FrameContext& f, FieldSet& fields) const;

private:
    void Blur(const FrameContext& f, const RenderTarget& src, const RenderTarget& dst, float dirX, float dirY,
              float passIndex) const;

    host::Program mask_;
    GLint inputTexture_ = -1, maxUV_ = -1, fieldTexel_ = -1, maskMode_ = -1, lumaKey_ = -1;
    host::Program blur_;
    GLint src_ = -1, dir_ = -1, passIndex_ = -1;
};

}  // namespace fx
