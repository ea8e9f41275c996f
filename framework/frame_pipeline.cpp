// RenderFrame: the eight timing slots of a frame, in order, with the sizes and
// clocks of the frame and the hand-over of textures between them.
#include <algorithm>

#include "framework/fx_base.h"
#include "gpu/pass.h"
#include "diagnostics/pass_timer.h"
#include "gpu/pass_shaders.h"

namespace fx {

FieldTextures FXBase::CurrentFieldTextures() const {
    FieldTextures t;
    t.mask = fields_.smoothed.Current().Texture();
    t.motion = setup_.motionOn && fields_.motion.Exists() ? fields_.motion.Current().Texture() : 0;
    t.phys = fields_.physics.Current().Texture();
    return t;
}

void FXBase::OpenSlot(Slot slot) {
    diag::PassTimer::Get().OpenSlot(slot);
    if (report_.openedCount < kSlotCount) report_.opened[report_.openedCount++] = slot;
}

void FXBase::FrameInterval(FrameContext& f) {
    frameInterval_ = fx::FrameInterval(previousHostTime_, f.hostTime);
    previousHostTime_ = f.hostTime;
    f.frameInterval = frameInterval_;
    report_.frameInterval = frameInterval_;
}

MainDestination FXBase::ChooseMainDestination(const FrameContext& f) {
    // Debris frames draw the effect into the fx target; the debris slot enlarges it.
    if (StartDebris(f)) return MainDestination::FxTarget;
    if (f.scaling && !blitFailed_) {
        if (!blitProgram_.Valid()) {
            if (blitProgram_.Compile(kFullScreenVertex, kBlitFragment)) {
                blitSrc_ = blitProgram_.Location("src");
            } else {
                blitFailed_ = true;  // render scaling stays off until the passes are released
            }
        }
        if (blitProgram_.Valid() && scaledLease_.Acquire(f.scaled.width, f.scaled.height)) {
            return MainDestination::ScaledTarget;
        }
    }
    return MainDestination::HostFramebuffer;
}

void FXBase::DrawMainPass(const FrameContext& f, MainDestination destination) {
    PassTarget target = PassTarget::Bound(f.hostViewport);
    const RenderTarget* offscreen = destination == MainDestination::ScaledTarget ? scaledLease_.Target()
                                    : destination == MainDestination::FxTarget   ? debris_.FxTarget()
                                                                                 : nullptr;
    // A full-size quad with blending off (the host's contract) writes every texel
    // of its target unless the program discards; only then is an offscreen target
    // cleared first, or it would show the previous frame, or another instance's
    // picture through a pooled target, where the effect wrote nothing.
    if (offscreen) {
        target = PassTarget::Of(*offscreen);
        if (setup_.mainMayDiscard) offscreen->Clear();
    }
    const EffectUniforms& u = mainUniforms_;
    PassInputs inputs;
    inputs.Add(u.inputTexture, unit::kInput, f.input);
    inputs.Add(u.maskField, unit::kMask, fields_.smoothed.Current().Texture());
    // Absent fields are simply not bound: their samplers point at their own, empty
    // units (EffectUniforms::Resolve), so they read as zero.
    if (setup_.motionOn && fields_.motion.Exists()) {
        inputs.Add(u.motionField, unit::kMotion, fields_.motion.Current().Texture());
    }
    inputs.Add(u.physField, unit::kPhys, fields_.physics.Current().Texture());
    const bool inertiaBound = setup_.genericInertiaOn && f.inertiaPre && fields_.inertia.Exists();
    if (inertiaBound) inputs.Add(u.inertiaField, unit::kInertia, fields_.inertia.Texture());
    if (setup_.motionRevealOn) inputs.Add(u.revealField, unit::kReveal, fieldPasses_.RevealTexture());
    memory_.AddMainInputs(u, inputs);

    const float beatClock = beat_.Advance(BarPhase());
    report_.beatClock = beatClock;
    report_.mainResolution[0] = offscreen ? static_cast<float>(offscreen->Width()) : static_cast<float>(KitWidth());
    report_.mainResolution[1] = offscreen ? static_cast<float>(offscreen->Height()) : static_cast<float>(KitHeight());

    RunPass(
        Quad(), target, MainProgram().Name(), inputs,
        [&] {
            glUniform2f(u.maxUV, f.maxUV[0], f.maxUV[1]);
            glUniform2f(u.fieldTexel, f.fieldTexel[0], f.fieldTexel[1]);
            if (offscreen) glUniform2f(u.resolution, report_.mainResolution[0], report_.mainResolution[1]);
            glUniform1f(u.beatClock, beatClock);
            if (setup_.genericInertiaOn) glUniform1f(u.fxInertiaPre, inertiaBound ? 1.0f : 0.0f);
            memory_.SetMainUniforms(u, f.hostTime);
            OnBeforeMainDraw();
        },
        [&] { OnAfterMainDraw(); });
}

void FXBase::Blit(const FrameContext& f) {
    const RenderTarget* scaled = scaledLease_.Target();
    if (!scaled) return;
    PassInputs inputs{{blitSrc_, 0, scaled->Texture()}};
    RunPass(Quad(), PassTarget::Bound(f.hostViewport), blitProgram_.Name(), inputs, [] {});
    report_.blitted = true;
}

uint32_t FXBase::RenderFrame(const ffgl::ProcessOpenGLStruct& frame) {
    // 1. Entry: only a missing input fails a frame before any work.
    if (frame.numInputTextures < 1 || frame.inputTextures == nullptr || frame.inputTextures[0] == nullptr) {
        return ffgl::kFail;
    }
    const ffgl::FFGLTextureStruct& input = *frame.inputTextures[0];
    if (input.Handle == 0 || input.Width == 0 || input.Height == 0) return ffgl::kFail;
    // A name that is no texture (deleted, made up) or no 2D one fails before any
    // call that could raise an error in the host's context.
    if (!InputIsTexture2D(input.Handle)) return ffgl::kFail;

    report_ = FrameReport();
    const EntryFramebuffers entryFramebuffers;  // for every pass of this frame
    FrameContext f;
    f.quad = &Quad();
    f.hostTime = HostTime();
    f.frameInterval = frameInterval_;
    f.beatClock = beat_.Clock(BarPhase());
    glGetIntegerv(GL_VIEWPORT, f.hostViewport);

    // 2. Field size and field targets.
    f.fieldHeight = FieldHeight(KitWidth(), KitHeight());
    f.fieldTexel[1] = 1.0f / static_cast<float>(f.fieldHeight);
    report_.fieldHeight = f.fieldHeight;
    switch (fields_.Ensure(f.fieldHeight, setup_.motionOn, setup_.genericInertiaOn, f.hostViewport)) {
        case FieldSet::Result::Failed: return ffgl::kFail;
        case FieldSet::Result::Created: previousHostTime_ = -1.0; break;
        case FieldSet::Result::Kept: break;
    }

    // 3. Mask settings.
    f.maskMode = ItemOr(*this, param_.maskSource, 0);
    if (ItemOr(*this, param_.scope, 1) == 0) f.maskMode = 2;  // "Full Frame": everything is subject
    f.lumaKey = ParamOr(*this, param_.lumaKey, 0.12f);
    report_.maskMode = f.maskMode;

    // 4. Sizes. A hardware size smaller than the picture (or zero) is taken as the
    // picture size, so that no read leaves the texture.
    const uint32_t hardwareWidth = std::max(input.HardwareWidth, input.Width);
    const uint32_t hardwareHeight = std::max(input.HardwareHeight, input.Height);
    f.input = input.Handle;
    f.inputHardwareWidth = static_cast<int>(hardwareWidth);
    f.inputHardwareHeight = static_cast<int>(hardwareHeight);
    f.maxUV[0] = static_cast<float>(input.Width) / static_cast<float>(hardwareWidth);
    f.maxUV[1] = static_cast<float>(input.Height) / static_cast<float>(hardwareHeight);
    f.renderScale = RenderScale(ItemOr(*this, param_.renderScale, 0), f.hostViewport[2], f.hostViewport[3]);
    perfLog_.BeginFrame();
    f.scaling = ScalingOn(f.renderScale);
    f.scaled = ScaledRenderSize(f.hostViewport[2], f.hostViewport[3], f.renderScale);
    f.scaledHeightUnclamped = RoundHalfAway(static_cast<float>(f.hostViewport[3]) * f.renderScale);
    f.inertiaPre = setup_.genericInertiaOn &&
                   static_cast<double>(f.scaled.width) * static_cast<double>(f.scaled.height) > 4000000.0;
    report_.renderScale = f.renderScale;
    report_.scaledSize = f.scaled;
    report_.inertiaPre = f.inertiaPre;

    // 5. Input stabilisation and reveal history; the stabilised copy becomes the
    // frame input.
    OpenSlot(Slot::Stab);
    const FieldParams fieldParams = ReadFieldParams(*this, param_);
    report_.stabilised = fieldPasses_.Stabilise(f, fieldParams);

    // 6. Analysis fields at 480 x H. The mask, smoothing and motion passes still use
    // the previous frame's interval, the physics this frame's.
    OpenSlot(Slot::Fields);
    fieldPasses_.MaskAndMotion(f, fields_, fieldParams);
    FrameInterval(f);
    fieldPasses_.Physics(f, fields_, fieldParams);
    f.RestoreViewport();
    OnFieldsDone();

    // 7-9. Memory passes.
    const FieldTextures fieldTextures = CurrentFieldTextures();
    OpenSlot(Slot::Hist);
    memory_.RunHistory(f, ParamOr(*this, param_.delay, 0.0f), param_.delay >= 0);
    OpenSlot(Slot::Pre);
    memory_.RunPre(*this, f, fieldTextures);
    OpenSlot(Slot::State);
    memory_.RunState(*this, f, fieldTextures);

    // 10-11. Main pass.
    OpenSlot(Slot::Main);
    const MainDestination destination = ChooseMainDestination(f);
    report_.destination = destination;
    DrawMainPass(f, destination);

    // 12. Enlarge a scaled result.
    OpenSlot(Slot::Blit);
    if (destination == MainDestination::ScaledTarget) Blit(f);

    // 13. Debris.
    OpenSlot(Slot::Debris);
    if (destination == MainDestination::FxTarget) RunDebris(f);

    // 14. End of frame: host viewport, unit 0 active, nothing bound.
    f.RestoreViewport();
    diag::PassTimer::Get().EndFrame();
    perfLog_.EndFrame(f.hostViewport[2], f.hostViewport[3], f.renderScale);
    glActiveTexture(GL_TEXTURE0);
    return ffgl::kSuccess;
}

}  // namespace fx
