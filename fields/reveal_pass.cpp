/*
 * Keeps the reveal history pair at input resolution. Prepare compiles the program on first use and
 * creates a cleared pair. Run compares this and last frame's stabilised copies, blends with the
 * current side into the next side, and flips. Prepare must return true before Run. A failed
 * compile sets failed_, which only Release clears, so every later Prepare returns false without
 * retrying.
 */
#include "fields/reveal_pass.h"

#include "fields/reveal_pass_glsl.h"
#include "gpu/pass.h"
#include "gpu/pass_shaders.h"

namespace fx {

void RevealPass::Release() {
    program_.Release();
    pair_.Release();
    failed_ = false;
    warm_ = 2;
}

void RevealPass::ReleasePair() { pair_.Release(); }

bool RevealPass::Prepare(Size size) {
    if (failed_) return false;
    if (!program_.Valid()) {
        if (!program_.Compile(kFullScreenVertex, kRevealFragment)) {
            failed_ = true;  // the compiler has reported why; no reveal until released
            return false;
        }
        curTex_ = program_.Location("curTex");
        prevTex_ = program_.Location("prevTex");
        histTex_ = program_.Location("histTex");
        texel_ = program_.Location("texel");
        thr_ = program_.Location("thr");
        decay_ = program_.Location("decay");
        warmLoc_ = program_.Location("warm");
    }
    if (!pair_.Exists()) {
        if (!pair_.Create(size.width, size.height, GL_RGBA8)) return false;  // both released; retried next frame
        // The shader reads its history from the first frame on: start from no motion
        // rather than from whatever the memory held.
        pair_.target[0].Clear();
        pair_.target[1].Clear();
        warm_ = 2;
    }
    return true;
}

void RevealPass::Run(const FrameContext& f, const RenderTarget& cur, const RenderTarget& prev, float sens,
                     float decay, bool stabilisationWarm) {
    // Raw motion counts only once this pass's warm-up and the stabilisation's are both over. A
    // freshly created pair therefore spends its first two runs seeding the history.
    const float warm = warm_ == 0 && stabilisationWarm ? 1.0f : 0.0f;
    const RenderTarget& target = pair_.Next();
    const float texelX = 1.0f / static_cast<float>(target.Width());
    const float texelY = 1.0f / static_cast<float>(target.Height());
    RunPass(*f.quad, PassTarget::Of(target), program_.Name(),
            PassInputs{{curTex_, 0, cur.Texture()}, {prevTex_, 1, prev.Texture()}, {histTex_, 2, pair_.Current().Texture()}},
            [&] {
                glUniform2f(texel_, texelX, texelY);
                // Higher sensitivity lowers the step threshold: sens 0 gives 0.14, and sens 1
                // gives 0.03.
                glUniform1f(thr_, 0.14f - 0.11f * sens);
                glUniform1f(decay_, decay);
                glUniform1f(warmLoc_, warm);
            });
    pair_.Flip();
    if (warm_ > 0) --warm_;
}

}  // namespace fx
