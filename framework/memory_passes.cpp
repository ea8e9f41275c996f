/*
 * Runs the optional memory stages of an effect in the frame's slot order hist, pre, state: a ring
 * of captured input frames, a reduced-size pre pass with an optional field-sized stage drawn just
 * before it, and a ping-pong state pair stepped a set number of times per frame. Compile builds
 * only the programs the setup switches on, and each Run returns early while its program is
 * invalid. Each Run reallocates its targets when the wanted size changes, draws through RunPass
 * and then restores the host viewport. The main pass reads the results through AddMainInputs and
 * SetMainUniforms, which bind only targets that exist, so a failed allocation leaves that texture
 * unbound. Release drops the GL objects and resets the clocks, so the next frame starts every
 * memory from scratch.
 */
#include "framework/memory_passes.h"

#include <algorithm>

#include "gpu/pass_shaders.h"
#include "host/kit_shaders.h"
#include "host/kit_text.h"

namespace fx {
namespace {

// The fragment text is the effect's assembled text completed with the kit's parameter
// declarations, paired with the kit's vertex shader; uniform locations are resolved only after a
// successful compile, so a failed program keeps its previous uniforms.
bool CompileEffectProgram(host::Program& program, EffectUniforms& uniforms, const host::Effect& kit,
                          const std::string& text) {
    if (!program.Compile(host::kKitVertexShader, host::CompleteFragmentText(kit.ParameterDeclarations(), text))) {
        return false;
    }
    uniforms.Resolve(program, kit.Params());
    return true;
}

}  // namespace

// Each effect program is compiled only when its stage is on; the pre field stage also needs pre
// itself on. The echo program uses the framework's own copy shader rather than effect text, and
// its two uniform locations are looked up once here.
bool MemoryPasses::Compile(const host::Effect& kit) {
    if (setup_.state.on && !CompileEffectProgram(stateProgram_, stateUniforms_, kit, setup_.stateText)) return false;
    if (setup_.pre.on && !CompileEffectProgram(preProgram_, preUniforms_, kit, setup_.preText)) return false;
    if (setup_.pre.on && setup_.pre.fieldStage &&
        !CompileEffectProgram(preFieldProgram_, preFieldUniforms_, kit, setup_.preFieldText)) {
        return false;
    }
    if (setup_.history.count > 0) {
        if (!echoProgram_.Compile(kFullScreenVertex, kEchoCopyFragment)) return false;
        echoInput_ = echoProgram_.Location("inputTexture");
        echoMaxUV_ = echoProgram_.Location("maxUV");
    }
    return true;
}

void MemoryPasses::Release() {
    preProgram_.Release();
    preFieldProgram_.Release();
    stateProgram_.Release();
    echoProgram_.Release();
    preUniforms_.Clear();
    preFieldUniforms_.Clear();
    stateUniforms_.Clear();
    // A location of -1 makes glUniform calls on it do nothing, so the echo copy stays harmless
    // until Compile runs again.
    echoInput_ = echoMaxUV_ = -1;

    pre_.Release();
    preSize_ = Size();
    preField_.Release();
    state_.Release();
    stateSize_ = Size();
    // A negative last time makes the next RunState treat the state as new and clear it; the
    // negative last capture time in this function does the same for RunHistory, which refills the
    // whole ring.
    lastStateTime_ = -1.0;
    stateDt_ = 1.0f / 60.0f;
    for (RenderTarget& slot : ring_) slot.Release();
    historySize_ = Size();
    nextSlot_ = 0;
    std::fill(std::begin(captureTime_), std::end(captureTime_), 0.0);
    lastCaptureTime_ = -1.0;
}

// ---------------------------------------------------------------- history

int MemoryPasses::HistorySlotFor(int i) const {
    const int n = std::max(1, setup_.history.count);
    // Slot of the i-th most recent capture, where nextSlot_ is the slot to overwrite next; i
    // beyond the ring clamps to the oldest. Example with n = 4 and nextSlot_ = 1: i = 0 gives 0, i
    // = 1 gives (-1 % 4 + 4) % 4 = 3. The extra + n keeps the result non-negative, because C++ %
    // of a negative number is negative.
    return ((nextSlot_ - 1 - std::min(i, n - 1)) % n + n) % n;
}

void MemoryPasses::RunHistory(const FrameContext& f, float delayParam, bool hasDelayParam) {
    const int n = setup_.history.count;
    if (n <= 0 || !echoProgram_.Valid()) return;

    const Size size = CappedMemorySize(f.hostViewport[2], f.hostViewport[3], setup_.history.scale);
    bool reset = false;
    // A size change or a missing first slot recreates n slots and stops at the first failure;
    // historySize_ then stays zero, so this function returns at the interval check below and
    // HistoryExists stays false.
    if (size != historySize_ || !ring_[0].Exists()) {
        for (RenderTarget& slot : ring_) slot.Release();
        bool ok = true;
        for (int i = 0; ok && i < n; ++i) ok = ring_[i].Create(size.width, size.height, GL_RGBA8);
        historySize_ = ok ? size : Size();
        reset = true;
    }
    const double now = f.hostTime;
    double elapsed = 0.0;
    if (lastCaptureTime_ < 0.0) {
        reset = true;
    } else {
        elapsed = now - lastCaptureTime_;
        // The host's clock jumped back or paused: the ring no longer shows a past.
        if (elapsed < 0.0 || elapsed > 1.5) reset = true;
    }
    // A delay parameter sets the capture interval in seconds, with a 0.02 s floor; without one,
    // the setup's interval is used.
    const double interval = hasDelayParam ? std::max(0.02, static_cast<double>(delayParam))
                                          : static_cast<double>(setup_.history.interval);
    // Captures only when the ring has to be refilled or at least one interval has passed since the
    // last capture.
    if (historySize_.width == 0 || !(reset || elapsed >= interval)) return;

    const PassInputs inputs{{echoInput_, unit::kInput, f.input}};
    auto capture = [&](int slot) {
        RunPass(*f.quad, PassTarget::Of(ring_[slot]), echoProgram_.Name(), inputs,
                [&] { glUniform2f(echoMaxUV_, f.maxUV[0], f.maxUV[1]); });
        captureTime_[slot] = now;
    };
    // A refill copies the current frame into every slot, so all echo textures show the same
    // picture with age zero and the ring fills with real history from the next capture on.
    if (reset) {
        for (int i = 0; i < n; ++i) capture(i);
        nextSlot_ = 0;
    } else {
        capture(nextSlot_);
        // After a single capture nextSlot_ moves on and again points at the oldest capture, which
        // is the one overwritten next.
        nextSlot_ = (nextSlot_ + 1) % n;
    }
    lastCaptureTime_ = now;
    f.RestoreViewport();
}

// ---------------------------------------------------------------- pre and state

void MemoryPasses::SetCommonUniforms(const EffectUniforms& u, const host::Effect& kit, const FrameContext& f) const {
    kit.ApplyKitUniforms(u.kit);
    glUniform2f(u.maxUV, f.maxUV[0], f.maxUV[1]);
    glUniform2f(u.fieldTexel, f.fieldTexel[0], f.fieldTexel[1]);
    glUniform1f(u.beatClock, f.beatClock);
}

void MemoryPasses::SetPreFieldFrame(const EffectUniforms& u) const {
    if (!PreFieldExists()) return;
    // Field uv 0..1 covers the stage less its margin on each side.
    const float m = static_cast<float>(setup_.pre.fieldStageMargin * setup_.pre.fieldStageDensity);
    const float w = static_cast<float>(preField_.Width()), h = static_cast<float>(preField_.Height());
    // Packs the field-uv-to-texture mapping as (scale.x, scale.y, offset.x, offset.y). Example:
    // margin 4 and density 2 give m = 8; for a 976-wide target the x scale is (976 - 16) / 976 ≈
    // 0.984 and the x offset is 8 / 976.
    glUniform4f(u.preFieldFrame, (w - 2.0f * m) / w, (h - 2.0f * m) / h, m / w, m / h);
}

void MemoryPasses::AddFieldInputs(const EffectUniforms& u, const FieldTextures& fields, PassInputs& inputs,
                                  const FrameContext& f) const {
    inputs.Add(u.inputTexture, unit::kInput, f.input);
    inputs.Add(u.maskField, unit::kMask, fields.mask);
    // The motion field is bound only when the setup enables motion and a texture is present; a
    // zero handle means the effect has no motion field.
    if (setup_.motionOn && fields.motion != 0) inputs.Add(u.motionField, unit::kMotion, fields.motion);
    inputs.Add(u.physField, unit::kPhys, fields.phys);
}

void MemoryPasses::RunPre(const host::Effect& kit, const FrameContext& f, const FieldTextures& fields) {
    if (!setup_.pre.on || !preProgram_.Valid()) return;
    const PreSettings& s = setup_.pre;
    const Size size = PreSize(f.scaled.width, f.scaled.height, f.scaledHeightUnclamped, s.scale, s.pixelBudget,
                              s.fixedWidth, s.fixedHeight);
    // The format is chosen only on reallocation, so changing fixedWidth without a size change
    // keeps the old format.
    if (size != preSize_ || !pre_.Exists()) {
        pre_.Release();
        // A fixed pre size holds per-cell data: full float precision.
        const GLenum format = s.fixedWidth > 0 ? GL_RGBA32F : GL_RGBA16F;
        // If creation fails, preSize_ becomes zero, which makes PreExists false, so neither the
        // state pass nor the main pass binds preTex.
        if (!pre_.Create(size.width, size.height, format)) {
            preSize_ = Size();
            f.RestoreViewport();
            return;
        }
        preSize_ = size;
    }
    // The field stage is drawn first so that this pass can read preFieldTex in the same frame.
    RunPreField(kit, f, fields);
    const EffectUniforms& u = preUniforms_;
    PassInputs inputs;
    AddFieldInputs(u, fields, inputs, f);
    if (PreFieldExists()) inputs.Add(u.preFieldTex, unit::kPreField, preField_.Texture());
    RunPass(*f.quad, PassTarget::Of(pre_), preProgram_.Name(), inputs, [&] {
        SetCommonUniforms(u, kit, f);
        SetPreFieldFrame(u);
        glUniform2f(u.resolution, static_cast<float>(f.scaled.width), static_cast<float>(f.scaled.height));
        // preTexel uses the pre target's own size, which can differ from the scaled render size
        // because of the 720-line rule and the pixel budget in PreSize.
        glUniform2f(u.preTexel, 1.0f / static_cast<float>(preSize_.width), 1.0f / static_cast<float>(preSize_.height));
    });
    f.RestoreViewport();
}

void MemoryPasses::RunPreField(const host::Effect& kit, const FrameContext& f, const FieldTextures& fields) {
    if (!setup_.pre.fieldStage || !preFieldProgram_.Valid()) return;
    const int d = setup_.pre.fieldStageDensity, m = setup_.pre.fieldStageMargin;
    // The stage covers the field plus a margin on each side, multiplied by the density. Example:
    // field height 270, margin 4, density 2 gives (480 + 8) * 2 = 976 by (270 + 8) * 2 = 556.
    const int w = (kFieldWidth + 2 * m) * d, h = (f.fieldHeight + 2 * m) * d;
    if (preField_.Width() != w || preField_.Height() != h || !preField_.Exists()) {
        preField_.Release();
        // Full float: the pre pass takes differences of nearby values.
        if (!preField_.Create(w, h, GL_RGBA32F)) return;
    }
    // The stage writes every texel each frame before the pre pass reads any.
    const EffectUniforms& u = preFieldUniforms_;
    PassInputs inputs;
    AddFieldInputs(u, fields, inputs, f);
    RunPass(*f.quad, PassTarget::Of(preField_), preFieldProgram_.Name(), inputs, [&] {
        SetCommonUniforms(u, kit, f);
        SetPreFieldFrame(u);
        glUniform2f(u.resolution, static_cast<float>(f.scaled.width), static_cast<float>(f.scaled.height));
    });
}

void MemoryPasses::RunState(const host::Effect& kit, const FrameContext& f, const FieldTextures& fields) {
    if (!setup_.state.on || !stateProgram_.Valid()) return;
    const Size size = CappedMemorySize(f.hostViewport[2], f.hostViewport[3], setup_.state.scale);
    bool created = false;
    if (size != stateSize_ || !state_.target[0].Exists()) {
        state_.Release();
        // A failed creation leaves stateSize_ at zero, so StateExists is false and the iteration
        // loop and the main pass skip the state.
        stateSize_ = state_.Create(size.width, size.height, GL_RGBA16F) ? size : Size();
        created = true;
    }

    const double now = f.hostTime;
    const double elapsed = now - lastStateTime_;
    // Gaps longer than one second, a clock running backwards, a fresh pair or the first run all
    // clear both halves of the pair and use a nominal 1/60 s step.
    if (created || lastStateTime_ < 0.0 || elapsed < 0.0 || elapsed > 1.0) {
        // A new or interrupted memory starts from zero.
        stateDt_ = 1.0f / 60.0f;
        state_.target[0].Clear();
        state_.target[1].Clear();
    } else {
        // The step is clamped to [1/240, 1/15] s, so a stalled or very fast frame cannot make a
        // single update huge or vanishingly small.
        stateDt_ = static_cast<float>(std::min(std::max(elapsed, 1.0 / 240.0), 1.0 / 15.0));
    }
    lastStateTime_ = now;

    if (StateExists()) {
        const EffectUniforms& u = stateUniforms_;
        // Each iteration reads Current, writes Next and then flips, so after k iterations Current
        // holds the latest result, which the main pass binds. u_stateIter tells the shader which
        // iteration it is on.
        for (int i = 0; i < setup_.state.iterations; ++i) {
            PassInputs inputs;
            AddFieldInputs(u, fields, inputs, f);
            inputs.Add(u.stateTex, unit::kState, state_.Current().Texture());
            if (PreExists()) inputs.Add(u.preTex, unit::kPre, pre_.Texture());
            if (PreFieldExists()) inputs.Add(u.preFieldTex, unit::kPreField, preField_.Texture());
            RunPass(*f.quad, PassTarget::Of(state_.Next()), stateProgram_.Name(), inputs, [&] {
                SetCommonUniforms(u, kit, f);
                SetPreFieldFrame(u);
                glUniform1i(u.stateIter, i);
                // The state's resolution is the host viewport, while the pre passes use the scaled
                // render size.
                glUniform2f(u.resolution, static_cast<float>(f.hostViewport[2]), static_cast<float>(f.hostViewport[3]));
                glUniform2f(u.stateTexel, 1.0f / static_cast<float>(stateSize_.width),
                            1.0f / static_cast<float>(stateSize_.height));
                glUniform1f(u.stateDt, stateDt_);
                if (PreExists()) {
                    glUniform2f(u.preTexel, 1.0f / static_cast<float>(preSize_.width),
                                1.0f / static_cast<float>(preSize_.height));
                }
            });
            state_.Flip();
        }
    }
    f.RestoreViewport();
}

// ---------------------------------------------------------------- main pass

void MemoryPasses::AddMainInputs(const EffectUniforms& u, PassInputs& inputs) const {
    if (HistoryExists()) {
        // Four echo units are always bound while history exists; with a ring of 2, HistorySlotFor
        // clamps i = 2 and i = 3 to the oldest slot, so echoTex2 and echoTex3 repeat echoTex1.
        // echoCount tells the shader how many of them are distinct.
        for (int i = 0; i < 4; ++i) {
            inputs.Add(u.echoTex[i], unit::kEcho0 + static_cast<GLuint>(i), ring_[HistorySlotFor(i)].Texture());
        }
    }
    if (StateExists()) inputs.Add(u.stateTex, unit::kState, state_.Current().Texture());
    if (PreExists()) inputs.Add(u.preTex, unit::kPre, pre_.Texture());
    if (PreFieldExists()) inputs.Add(u.preFieldTex, unit::kPreField, preField_.Texture());
}

void MemoryPasses::SetMainUniforms(const EffectUniforms& u, double now) const {
    if (HistoryExists()) {
        float age[4];
        for (int i = 0; i < 4; ++i) {
            const double a = now - captureTime_[HistorySlotFor(i)];
            // An age below zero, possible after the host clock has gone back, is reported as 0.
            age[i] = a > 0.0 ? static_cast<float>(a) : 0.0f;
        }
        glUniform4f(u.echoAge, age[0], age[1], age[2], age[3]);
        glUniform1i(u.echoCount, setup_.history.count);
    }
    if (StateExists()) {
        glUniform2f(u.stateTexel, 1.0f / static_cast<float>(stateSize_.width),
                    1.0f / static_cast<float>(stateSize_.height));
        glUniform1f(u.stateDt, stateDt_);
    }
    if (PreExists()) {
        glUniform2f(u.preTexel, 1.0f / static_cast<float>(preSize_.width), 1.0f / static_cast<float>(preSize_.height));
    }
    SetPreFieldFrame(u);
}

}  // namespace fx
