// FXBase: the effect framework. An effect derives from it, declares its parameters,
// sets its switches and hands one GLSL fragment source to FinishSetup; FXBase
// turns that into a complete plug-in: common parameters, assembled programs,
// analysis fields, memory passes, render scaling and debris.
#pragma once

#include <string>

#include "debris/debris_layer.h"
#include "fields/field_passes.h"
#include "fields/field_set.h"
#include "framework/effect_uniforms.h"
#include "gpu/frame_context.h"
#include "gpu/frame_math.h"
#include "framework/frame_report.h"
#include "framework/framework_params.h"
#include "diagnostics/perf_log.h"
#include "framework/fx_settings.h"
#include "framework/memory_passes.h"
#include "gpu/target_pool.h"
#include "host/effect.h"

namespace fx {

class FXBase : public host::Effect {
public:
    FXBase();
    ~FXBase() override;

    const FrameworkSetup& Setup() const { return setup_; }
    const FrameReport& LastFrame() const { return report_; }
    const FieldSet& Fields() const { return fields_; }
    const FieldPasses& Analysis() const { return fieldPasses_; }
    const MemoryPasses& Memory() const { return memory_; }
    const DebrisLayer& Debris() const { return debris_; }

protected:
    // Switches, set by the effect's constructor before FinishSetup.
    void EnablePre(float preScale = 0.5f, double pixelBudget = 1036800.0, int fixedWidth = 0, int fixedHeight = 0);
    // With EnablePre: the effect's vec4 fxPreField(vec2 uv) is drawn on a grid of
    // `density` x `density` texels per field texel (RGBA32F) ahead of the pre pass,
    // and the pre, state and main programs read it filtered through preFieldAt. For
    // smooth work on the fields that the pre pass would otherwise repeat at every
    // one of its pixels; a denser grid brings the filtered reads closer to the
    // function between its texels. `margin` field texels are drawn beyond each edge
    // too (fxPreField gets their uv, outside 0..1), so that filtered reads out to
    // that far past the picture get what fxPreField says there, not the edge texel.
    void EnablePreField(int density = 1, int margin = 0);
    void EnableState(float stateScale = 1.0f, int iterations = 1);
    void EnableHistory(int count, float historyScale = 0.5f, float intervalSeconds = 0.1f);

    // Called last by the effect's constructor: appends the common parameters, names
    // them for display and assembles the main, pre and state programs.
    void FinishSetup(const std::string& fragmentSource, int make3D, int ownDebrisMaterial, int scopeKind);

    // Hooks for effects; empty here.
    virtual void OnFieldsDone() {}
    virtual void OnBeforeMainDraw() {}
    virtual void OnAfterMainDraw() {}

    int InitPasses() override;
    uint32_t RenderFrame(const ffgl::ProcessOpenGLStruct& frame) override;
    void ReleasePasses() override;

private:
    void OpenSlot(Slot slot);
    FieldTextures CurrentFieldTextures() const;
    void FrameInterval(FrameContext& f);
    MainDestination ChooseMainDestination(const FrameContext& f);
    void DrawMainPass(const FrameContext& f, MainDestination destination);
    void Blit(const FrameContext& f);
    bool StartDebris(const FrameContext& f);
    void RunDebris(const FrameContext& f);

    FrameworkSetup setup_;
    ParamIndex param_;
    EffectUniforms mainUniforms_;

    FieldSet fields_;
    FieldPasses fieldPasses_;  // stabilisation, reveal and the passes that fill fields_
    MemoryPasses memory_{setup_};

    // Render scaling.
    host::Program blitProgram_;
    GLint blitSrc_ = -1;
    bool blitFailed_ = false;
    PoolLease scaledLease_;

    // Clocks carried between frames.
    double previousHostTime_ = -1.0;
    float frameInterval_ = 1.0f / 60.0f;
    BeatCounter beat_;

    // Debris: pieces breaking off the performer; keeps its own compile-failure mark.
    DebrisLayer debris_;

    diag::PerfLog perfLog_;
    FrameReport report_;
};

}  // namespace fx
