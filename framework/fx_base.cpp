/*
 * Carries out FXBase's setup and teardown: the Enable calls record switches in setup_, FinishSetup
 * appends the common parameters, assembles the program texts and caches parameter indices,
 * InitPasses resolves uniforms and compiles the passes, and ReleasePasses frees GPU state and
 * resets the clocks. The Enable calls must come before FinishSetup, which reads setup_.pre and
 * setup_.state to choose which texts to assemble.
 */
#include "framework/fx_base.h"

#include <algorithm>

#include "debris/debris_materials.h"
#include "framework/shader_assembly.h"
#include "host/kit_shaders.h"

namespace fx {

FXBase::FXBase() { SetInputCount(1, 1); }

FXBase::~FXBase() = default;

void FXBase::EnablePre(float preScale, double pixelBudget, int fixedWidth, int fixedHeight) {
    setup_.pre.on = true;
    setup_.pre.scale = preScale;
    setup_.pre.pixelBudget = pixelBudget;
    setup_.pre.fixedWidth = std::max(0, fixedWidth);
    setup_.pre.fixedHeight = std::max(0, fixedHeight);
}

void FXBase::EnablePreField(int density, int margin) {
    setup_.pre.fieldStage = true;
    // Density is kept to 1..4 and the margin to 0..32: density 6 becomes 4, margin -3 becomes 0.
    setup_.pre.fieldStageDensity = std::min(4, std::max(1, density));
    setup_.pre.fieldStageMargin = std::min(32, std::max(0, margin));
}

void FXBase::EnableState(float stateScale, int iterations) {
    setup_.state.on = true;
    setup_.state.scale = stateScale;
    setup_.state.iterations = iterations;
}

void FXBase::EnableHistory(int count, float historyScale, float intervalSeconds) {
    // The ring has four positions.
    setup_.history.count = std::min(4, std::max(0, count));
    setup_.history.scale = historyScale;
    setup_.history.interval = intervalSeconds;
}

void FXBase::FinishSetup(const std::string& fragmentSource, int make3D, int ownDebrisMaterial, int scopeKind) {
    BlockOptions block;
    // The motion parameters are added only when the effect has no Motion_Sens of its own; motionOn
    // and motionRevealOn below follow this same test.
    block.motionBlock = FindParam("Motion_Sens") < 0;
    block.make3D = make3D != 0;
    block.scopeKind = scopeKind;
    AppendFrameworkParams(*this, block);
    SetDisplayNames(*this);

    setup_.ownDebrisMaterial = ClampDebrisRow(ownDebrisMaterial);
    setup_.motionOn = block.motionBlock;
    setup_.motionRevealOn = block.motionBlock;
    setup_.make3DOn = block.make3D;
    setup_.genericInertiaOn = UsesGenericInertia(fragmentSource);

    const ShaderSwitches switches{setup_.genericInertiaOn, setup_.make3DOn, setup_.motionRevealOn};
    const std::string mainText = AssembleMainText(fragmentSource, switches);
    // The discard test reads the assembled text, so code added by assembly counts as well as the
    // effect's own.
    setup_.mainMayDiscard = MayDiscard(mainText);
    SetFragmentShader(mainText);
    if (setup_.pre.on) setup_.preText = AssemblePreText(fragmentSource);
    if (setup_.pre.on && setup_.pre.fieldStage) setup_.preFieldText = AssemblePreFieldText(fragmentSource);
    if (setup_.state.on) setup_.stateText = AssembleStateText(fragmentSource);

    param_.Resolve(*this);
}

int FXBase::InitPasses() {
    mainUniforms_.Resolve(MainProgram(), Params());
    // The blit, reveal and debris programs are compiled on first use, not here.
    FieldSwitches switches;
    switches.motion = setup_.motionOn;
    switches.reveal = setup_.motionRevealOn;
    switches.inertia = setup_.genericInertiaOn;
    // The first compile that fails returns -1 and leaves the later ones uncompiled.
    if (!fieldPasses_.CompileLeading(switches)) return -1;
    if (!memory_.Compile(*this)) return -1;
    if (!fieldPasses_.CompileTrailing()) return -1;
    return 0;
}

void FXBase::ReleasePasses() {
    blitProgram_.Release();
    blitSrc_ = -1;
    scaledLease_.Release();
    fields_.Release();
    fieldPasses_.Release();
    memory_.Release();
    debris_.Release();  // also forgets a debris compile failure
    perfLog_.Release();
    mainUniforms_.Clear();

    // The same mark RenderFrame sets when the field targets are made anew; clearing blitFailed_
    // lets render scaling try to compile its blit again.
    previousHostTime_ = -1.0;
    blitFailed_ = false;
}

}  // namespace fx
