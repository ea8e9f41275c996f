// The pipeline's side of the debris layer: the frame decision at the start of slot
// "main" and the work of slot "debris", with the parameters and field textures of
// this frame.
#include "framework/fx_base.h"

namespace fx {

bool FXBase::StartDebris(const FrameContext& f) {
    return debris_.Begin(ItemOr(*this, param_.material, 0), ParamOr(*this, param_.debris, 0.0f), f.scaled, f.hostViewport);
}

void FXBase::RunDebris(const FrameContext& f) {
    const FieldTextures fields = CurrentFieldTextures();
    DebrisFrame d;
    d.material = ItemOr(*this, param_.material, 0);
    d.ownMaterial = setup_.ownDebrisMaterial;
    d.amount = ParamOr(*this, param_.debris, 0.0f);
    d.collide = ParamOr(*this, param_.collide, 1.0f);
    d.ground = ParamOr(*this, param_.ground, 1.0f);
    d.inertia = ParamOr(*this, param_.inertia, 1.0f);
    d.dt = f.frameInterval;
    d.maskField = fields.mask;
    d.physField = fields.phys;
    // Without the motion features the spawner reads the mask field in their place
    // and treats every spot as moving.
    d.useMotion = setup_.motionOn && fields.motion != 0;
    d.motionField = d.useMotion ? fields.motion : fields.mask;
    debris_.Run(*f.quad, f.hostViewport, d);
}

}  // namespace fx
