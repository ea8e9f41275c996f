/*
 * Builds a frame's mask field in three draws. The mask program reduces the input into fields.mask.
 * The blur program then runs horizontally from mask into blurScratch and vertically back into
 * mask. Compile must succeed before Run, and Run leaves the finished field in fields.mask for the
 * smoothing pass.
 */
#include "fields/mask_pass.h"

#include "fields/mask_pass_glsl.h"
#include "gpu/pass.h"
#include "gpu/pass_shaders.h"

namespace fx {

bool MaskPass::Compile() {
    if (!mask_.Compile(kFullScreenVertex, MaskFragment())) return false;
    inputTexture_ = mask_.Location("inputTexture");
    maxUV_ = mask_.Location("maxUV");
    fieldTexel_ = mask_.Location("fieldTexel");
    maskMode_ = mask_.Location("maskMode");
    lumaKey_ = mask_.Location("lumaKey");
    // Compilation stops at the first failure, so a failing mask program leaves the blur program
    // uncompiled.
    if (!blur_.Compile(kFullScreenVertex, kBlurFragment)) return false;
    src_ = blur_.Location("src");
    dir_ = blur_.Location("dir");
    passIndex_ = blur_.Location("passIndex");
    return true;
}

void MaskPass::Release() {
    mask_.Release();
    blur_.Release();
}

void MaskPass::Run(const FrameContext& f, FieldSet& fields) const {
    RunPass(*f.quad, PassTarget::Of(fields.mask), mask_.Name(), PassInputs{{inputTexture_, 0, f.input}}, [&] {
        glUniform2f(maxUV_, f.maxUV[0], f.maxUV[1]);
        glUniform2f(fieldTexel_, f.fieldTexel[0], f.fieldTexel[1]);
        glUniform1f(maskMode_, static_cast<float>(f.maskMode));
        glUniform1f(lumaKey_, f.lumaKey);
    });
    // passIndex 0 blurs the coverage in r into g and b, and passIndex 1 blurs those channels
    // vertically, so these two calls must stay in this order.
    Blur(f, fields.mask, fields.blurScratch, f.fieldTexel[0], 0.0f, 0.0f);
    Blur(f, fields.blurScratch, fields.mask, 0.0f, f.fieldTexel[1], 1.0f);
}

void MaskPass::Blur(const FrameContext& f, const RenderTarget& src, const RenderTarget& dst, float dirX, float dirY,
                    float passIndex) const {
    RunPass(*f.quad, PassTarget::Of(dst), blur_.Name(), PassInputs{{src_, 0, src.Texture()}}, [&] {
        glUniform2f(dir_, dirX, dirY);
        glUniform1f(passIndex_, passIndex);
    });
}

}  // namespace fx
