/*
 * Keeps a stabilised copy of the frame input in a pair sized to the input. EnsurePair rebuilds the
 * pair when the size changes. Run blends the input with the current side into the next side,
 * flips, and points f.input at the result, so later passes that read f.input get the stabilised
 * copy.
 */
#include "fields/stabilisation_pass.h"

#include "fields/stabilisation_pass_glsl.h"
#include "gpu/pass.h"
#include "gpu/pass_shaders.h"

namespace fx {

bool StabilisationPass::Compile() {
    if (!program_.Compile(kFullScreenVertex, kStabilisationFragment)) return false;
    inputTexture_ = program_.Location("inputTexture");
    prevTex_ = program_.Location("prevTex");
    maxUV_ = program_.Location("maxUV");
    amin_ = program_.Location("amin");
    warmLoc_ = program_.Location("warm");
    return true;
}

void StabilisationPass::Release() {
    program_.Release();
    pair_.Release();
    size_ = Size();
    warm_ = 2;
}

StabilisationPass::PairState StabilisationPass::EnsurePair(Size size) {
    if (size == size_ && pair_.Exists()) return PairState::Kept;
    // Cleared first so that a failed creation makes the next call try again rather than report
    // Kept.
    size_ = Size();
    if (!pair_.Create(size.width, size.height, GL_RGBA8)) return PairState::Failed;
    // Cleared so that the colour held during the warm-up (where the input's alpha
    // is at most 0.02) is defined rather than whatever the memory held.
    pair_.target[0].Clear();
    pair_.target[1].Clear();
    size_ = size;
    warm_ = 2;
    return PairState::Created;
}

void StabilisationPass::Run(FrameContext& f, float amin) {
    const float warm = warm_ == 0 ? 1.0f : 0.0f;
    RunPass(*f.quad, PassTarget::Of(pair_.Next()), program_.Name(),
            PassInputs{{inputTexture_, 0, f.input}, {prevTex_, 1, pair_.Current().Texture()}}, [&] {
                glUniform2f(maxUV_, f.maxUV[0], f.maxUV[1]);
                glUniform1f(amin_, amin);
                glUniform1f(warmLoc_, warm);
            });
    pair_.Flip();
    if (warm_ > 0) --warm_;
    f.input = pair_.Current().Texture();
}

}  // namespace fx
