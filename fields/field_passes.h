// The analysis passes of a frame and the state they carry: the input
// stabilisation and reveal history of slot "stab", and the mask, smoothing,
// motion, physics and inertia passes of slot "fields", which write the field
// set the framework owns.
#pragma once

#include "fields/field_params.h"
#include "fields/field_set.h"
#include "fields/inertia_pass.h"
#include "fields/mask_pass.h"
#include "fields/motion_pass.h"
#include "fields/physics_pass.h"
#include "fields/reveal_pass.h"
#include "fields/smoothing_pass.h"
#include "fields/stabilisation_pass.h"
#include "gpu/frame_context.h"

namespace fx {

class FieldPasses {
public:
    // The framework compiles its memory programs between these two groups.
    // Leading: mask, blur, motion when on. Trailing: physics, stabilisation,
    // mask smoothing, inertia low-pass when generic inertia is on.
    bool CompileLeading(const FieldSwitches& switches);
    bool CompileTrailing();
    // Every program and target of the passes; the flags, warm-ups and the reveal's
    // failure mark start over.
    void Release();

    // Slot "stab": the input stabilisation and the reveal history when asked for.
    // True when the frame input became the stabilised copy.
    bool Stabilise(FrameContext& f, const FieldParams& params);
    // Slot "fields" before the frame interval is measured: mask, blurs, mask
    // smoothing, motion.
    void MaskAndMotion(const FrameContext& f, FieldSet& fields, const FieldParams& params) const;
    // Slot "fields" after the frame interval: physics stages and inertia low-pass.
    void Physics(const FrameContext& f, FieldSet& fields, const FieldParams& params) const;

    // The newest reveal history, 0 while there is none.
    GLuint RevealTexture() const { return reveal_.Pair().Exists() ? reveal_.Texture() : 0; }

    // Read access for tests.
    const StabilisationPass& Stabilisation() const { return stabilisation_; }
    const RevealPass& Reveal() const { return reveal_; }
    bool RevealedLastFrame() const { return revealedLastFrame_; }

private:
    bool motionOn_ = false;
    bool revealOn_ = false;
    bool inertiaOn_ = false;

    MaskPass mask_;
    MotionPass motion_;
    PhysicsPass physics_;
    StabilisationPass stabilisation_;
    SmoothingPass smoothing_;
    InertiaPass inertia_;
    RevealPass reveal_;

    bool stabilisedLastFrame_ = false;  // the stabilisation was wanted in the previous frame
    bool revealedLastFrame_ = false;    // the reveal history was wanted in the previous frame
};

}  // namespace fx
