// The optional memory of an effect: a pre pass drawn at reduced size (preTex), a
// state pair in ping-pong (stateTex) and a ring of past frames (echoTex0..3).
#pragma once

#include <string>

#include "framework/effect_uniforms.h"
#include "gpu/frame_context.h"
#include "framework/fx_settings.h"
#include "gpu/pass.h"
#include "gpu/render_target.h"
#include "host/effect.h"
#include "host/program.h"

namespace fx {

// The analysis fields the memory passes read, as bound in this frame.
struct FieldTextures {
    GLuint mask = 0;    // smoothed mask field
    GLuint motion = 0;  // 0 when the effect has no motion field
    GLuint phys = 0;
};

class MemoryPasses {
public:
    explicit MemoryPasses(const FrameworkSetup& setup) : setup_(setup) {}

    // Compiles, in this order and as switched on: the state program, the pre program
    // and the echo copy program. False at the first failure.
    bool Compile(const host::Effect& kit);
    void Release();

    // Slot "hist": captures the frame input into the ring when due.
    void RunHistory(const FrameContext& f, float delayParam, bool hasDelayParam);
    // Slot "pre": the effect's fxPreField at the field size when switched on, then
    // its fxPre at the pre size.
    void RunPre(const host::Effect& kit, const FrameContext& f, const FieldTextures& fields);
    // Slot "state": the effect's fxState, state iterations times.
    void RunState(const host::Effect& kit, const FrameContext& f, const FieldTextures& fields);

    // The main pass's memory textures and uniforms (program in use, inputs to bind).
    void AddMainInputs(const EffectUniforms& u, PassInputs& inputs) const;
    void SetMainUniforms(const EffectUniforms& u, double now) const;

    // Inspection for tests.
    Size PreSizeNow() const { return preSize_; }
    GLenum PreFormat() const { return pre_.Format(); }
    const RenderTarget& PreTarget() const { return pre_; }
    const RenderTarget& PreFieldTarget() const { return preField_; }
    const TargetPair& StatePair() const { return state_; }
    float StateDt() const { return stateDt_; }
    int HistorySlotFor(int i) const;  // ring slot bound as echoTex<i>
    const RenderTarget& HistorySlot(int slot) const { return ring_[slot]; }
    double CaptureTime(int slot) const { return captureTime_[slot]; }
    int NextSlot() const { return nextSlot_; }

private:
    bool PreExists() const { return setup_.pre.on && preSize_.width > 0 && pre_.Exists(); }
    bool PreFieldExists() const { return setup_.pre.on && setup_.pre.fieldStage && preField_.Exists(); }
    void RunPreField(const host::Effect& kit, const FrameContext& f, const FieldTextures& fields);
    bool StateExists() const { return setup_.state.on && stateSize_.width > 0 && state_.Exists(); }
    bool HistoryExists() const { return setup_.history.count > 0 && historySize_.width > 0 && ring_[0].Exists(); }
    void SetCommonUniforms(const EffectUniforms& u, const host::Effect& kit, const FrameContext& f) const;
    void SetPreFieldFrame(const EffectUniforms& u) const;
    void AddFieldInputs(const EffectUniforms& u, const FieldTextures& fields, PassInputs& inputs,
                        const FrameContext& f) const;

    const FrameworkSetup& setup_;

    host::Program preProgram_, preFieldProgram_, stateProgram_, echoProgram_;
    EffectUniforms preUniforms_, preFieldUniforms_, stateUniforms_;
    GLint echoInput_ = -1, echoMaxUV_ = -1;

    RenderTarget pre_;
    Size preSize_;
    RenderTarget preField_;  // the pre pass's field stage, the field size times its density

    TargetPair state_;
    Size stateSize_;
    double lastStateTime_ = -1.0;
    float stateDt_ = 1.0f / 60.0f;

    RenderTarget ring_[4];
    Size historySize_;
    int nextSlot_ = 0;
    double captureTime_[4] = {0, 0, 0, 0};
    double lastCaptureTime_ = -1.0;
};

}  // namespace fx
