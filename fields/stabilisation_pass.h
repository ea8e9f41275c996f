// Input stabilisation: a copy of the host's input texture (same layout, padding
// included, RGBA8) whose alpha is steadied over time. The copy replaces the
// frame input for the rest of the frame; the previous copy stays in the pair for
// the reveal history to compare against.
#pragma once

#include "gpu/frame_context.h"
#include "gpu/frame_math.h"
#include "gpu/render_target.h"
#include "host/program.h"

namespace fx {

class StabilisationPass {
public:
    bool Compile();
    // Program, pair and size; the warm-up starts over.
    void Release();

    enum class PairState { Kept, Created, Failed };
    // Makes sure the pair exists at `size`. A new pair restarts the warm-up.
    PairState EnsurePair(Size size);
    // Stabilises f.input into the pair and makes the result the frame input.
    void Run(FrameContext& f, float amin);

    const TargetPair& Pair() const { return pair_; }
    int Warm() const { return warm_; }
    void RestartWarmUp() { warm_ = 2; }

private:
    host::Program program_;
    GLint inputTexture_ = -1, prevTex_ = -1, maxUV_ = -1, amin_ = -1, warmLoc_ = -1;
    TargetPair pair_;
    Size size_;     // what the pair was made for; 0 x 0 while it does not exist
    int warm_ = 2;  // the pass blends with its history only once this ran out
};

}  // namespace fx
