// The reveal history: which parts of the stabilised input move, at input
// resolution and in the input texture's layout, for the main wrapper's motion
// reveal. Its program is compiled on the first frame that wants it; a failed
// compilation is not retried until Release.
#pragma once

#include "gpu/frame_context.h"
#include "gpu/frame_math.h"
#include "gpu/render_target.h"
#include "host/program.h"

namespace fx {

class RevealPass {
public:
    // Program, pair and failure mark; the warm-up starts over.
    void Release();
    // Drops the pair (the stabilised copy changed size); the next Prepare makes a new one.
    void ReleasePair();

    // Compiles the program on first use and makes sure the pair exists at `size`.
    // True when the pass can run this frame.
    bool Prepare(Size size);
    // cur and prev: this and last frame's stabilised copies. stabilisationWarm:
    // the stabilisation's own warm-up has run out.
    void Run(const FrameContext& f, const RenderTarget& cur, const RenderTarget& prev, float sens, float decay,
             bool stabilisationWarm);

    const TargetPair& Pair() const { return pair_; }
    GLuint Texture() const { return pair_.target[pair_.index].Texture(); }
    int Warm() const { return warm_; }
    void RestartWarmUp() { warm_ = 2; }

private:
    host::Program program_;
    GLint curTex_ = -1, prevTex_ = -1, histTex_ = -1, texel_ = -1, thr_ = -1, decay_ = -1, warmLoc_ = -1;
    bool failed_ = false;
    TargetPair pair_;
    int warm_ = 2;
};

}  // namespace fx
