/*
 * Runs the analysis passes through a frame. CompileLeading stores the three switches that later
 * calls consult, and CompileTrailing builds the remaining programs. Each frame, Stabilise runs
 * first, then MaskAndMotion, then Physics. Stabilise keeps two flags from the previous frame so
 * that it can restart the warm-ups when stabilisation or the reveal comes back. Release clears
 * both flags along with every pass's resources.
 */
#include "fields/field_passes.h"

#include "fields/field_math.h"

namespace fx {

bool FieldPasses::CompileLeading(const FieldSwitches& switches) {
    motionOn_ = switches.motion;
    revealOn_ = switches.reveal;
    inertiaOn_ = switches.inertia;
    if (!mask_.Compile()) return false;
    // With motion off, the group succeeds on the mask alone and motion_ stays uncompiled;
    // MaskAndMotion respects this through motionOn_.
    return !motionOn_ || motion_.Compile();
}

bool FieldPasses::CompileTrailing() {
    // Stops at the first failure; the programs after it are not compiled.
    if (!physics_.Compile() || !stabilisation_.Compile() || !smoothing_.Compile()) return false;
    return !inertiaOn_ || inertia_.Compile();
}

void FieldPasses::Release() {
    mask_.Release();
    motion_.Release();
    physics_.Release();
    stabilisation_.Release();
    smoothing_.Release();
    inertia_.Release();
    reveal_.Release();
    stabilisedLastFrame_ = false;
    revealedLastFrame_ = false;
}

bool FieldPasses::Stabilise(FrameContext& f, const FieldParams& params) {
    // f.frameInterval is still the previous frame's here.
    const float edgeSmooth = params.edgeSmooth;
    const float amin = EdgeStrength(edgeSmooth, f.frameInterval);
    const bool revealWanted = revealOn_ && params.motionModeItem == 1 && params.motion > 0.001f;
    const bool edgesWanted = params.scopeItem == 1 && edgeSmooth > 0.001f;
    if (!revealWanted && !edgesWanted) {
        stabilisedLastFrame_ = false;
        revealedLastFrame_ = false;
        return false;
    }
    // Coming back after frames without it, the pair holds old pictures: warm up again.
    if (!stabilisedLastFrame_) {
        stabilisation_.RestartWarmUp();
        reveal_.RestartWarmUp();
    }
    // A reveal switched on while stabilisation was already running restarts only the reveal's
    // warm-up.
    if (revealWanted && !revealedLastFrame_) reveal_.RestartWarmUp();
    stabilisedLastFrame_ = true;
    revealedLastFrame_ = revealWanted;

    const Size size = StabilisationSize(f.inputHardwareWidth, f.inputHardwareHeight, f.scaling, f.scaled);
    switch (stabilisation_.EnsurePair(size)) {
        case StabilisationPass::PairState::Failed:
            // The host's input it is, retried next frame. The reveal trail belongs to the
            // old size: let it go too, or it would come back frozen.
            reveal_.ReleasePair();
            return false;
        // A freshly created pair holds no history the reveal trail could match, so the trail is
        // dropped and warms up again.
        case StabilisationPass::PairState::Created:
            reveal_.ReleasePair();
            reveal_.RestartWarmUp();
            break;
        case StabilisationPass::PairState::Kept: break;
    }
    // The reveal runs only when it is wanted and Prepare(size) succeeds; otherwise the frame is
    // still stabilised and returns true.
    const bool reveal = revealWanted && reveal_.Prepare(size);

    stabilisation_.Run(f, amin);
    if (reveal) {
        const TargetPair& pair = stabilisation_.Pair();
        reveal_.Run(f, pair.target[pair.index], pair.target[1 - pair.index],
                    params.motionSens, MotionDecayPerFrame(params.motionDecay, f.frameInterval),
                    stabilisation_.Warm() == 0);
    }
    return true;
}

void FieldPasses::MaskAndMotion(const FrameContext& f, FieldSet& fields, const FieldParams& params) const {
    mask_.Run(f, fields);
    const float edgeSmooth = params.edgeSmooth;
    // At or below 0.001 the strength is 1, so the new mask is taken whole. EdgeStrength(0, dt)
    // would also give 1 for dt > 0, but 0 at dt 0, since 0⁰ = 1.
    smoothing_.Run(f, fields, edgeSmooth > 0.001f ? EdgeStrength(edgeSmooth, f.frameInterval) : 1.0f);
    if (motionOn_ && fields.motion.Exists()) {
        motion_.Run(f, fields, params.motionSens, MotionDecayPerFrame(params.motionDecay, f.frameInterval));
    }
}

void FieldPasses::Physics(const FrameContext& f, FieldSet& fields, const FieldParams& params) const {
    const float inertia = params.inertia;
    physics_.Run(f, fields, inertia);
    if (inertiaOn_ && f.inertiaPre && inertia > 0.0f && fields.inertia.Exists()) inertia_.Run(f, fields);
}

}  // namespace fx
