/*
 * Blends fields.mask with the current smoothed side into the next side and flips, so
 * smoothed.Current() then holds this frame's maskField. It must run after the mask pass has
 * finished fields.mask.
 */
#include "fields/smoothing_pass.h"

#include "fields/smoothing_pass_glsl.h"
#include "gpu/pass.h"
#include "gpu/pass_shaders.h"

namespace fx {

bool SmoothingPass::Compile() {
    if (!program_.Compile(kFullScreenVertex, kMaskSmoothingFragment)) return false;
    curTex_ = program_.Location("curTex");
    prevTex_ = program_.Location("prevTex");
    amin_ = program_.Location("amin");
    warm_ = program_.Location("warm");
    return true;
}

void SmoothingPass::Release() { program_.Release(); }

void SmoothingPass::Run(const FrameContext& f, FieldSet& fields, float amin) const {
    TargetPair& smoothed = fields.smoothed;
    // Ensure sets smoothWarm to 2 without clearing this pair, so the first two runs pass the new
    // mask straight through.
    const float warm = fields.smoothWarm == 0 ? 1.0f : 0.0f;
    RunPass(*f.quad, PassTarget::Of(smoothed.Next()), program_.Name(),
            PassInputs{{curTex_, 0, fields.mask.Texture()}, {prevTex_, 1, smoothed.Current().Texture()}}, [&] {
                glUniform1f(amin_, amin);
                glUniform1f(warm_, warm);
            });
    smoothed.Flip();
    if (fields.smoothWarm > 0) --fields.smoothWarm;
}

}  // namespace fx
