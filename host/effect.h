// The kit's effect base: parameter bookkeeping, the main program, the screen quad,
// the frame clock and the host protocol (instantiate, process, release). Effects
// plug into it through three virtual operations: InitPasses, RenderFrame and
// ReleasePasses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/ffgl_abi.h"
#include "host/input_texture.h"
#include "host/kit_uniforms.h"
#include "host/param.h"
#include "host/program.h"
#include "host/screen_quad.h"

namespace host {

class Effect {
public:
    Effect();
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // ---- parameters (declared in construction only) ----
    int AddRange(const std::string& name, float min, float max, float defaultValue);
    int AddOption(const std::string& name, const std::vector<std::string>& items, int defaultIndex);
    void SetDisplayName(std::size_t index, const std::string& displayName);
    std::size_t ParamCount() const { return params_.size(); }
    const Param* ParamAt(std::size_t index) const { return index < params_.size() ? &params_[index] : nullptr; }
    const std::vector<Param>& Params() const { return params_; }
    // Host index of the parameter with exactly this name, or -1.
    int FindParam(const std::string& name) const;
    // Stores a value unchanged; false for an unknown index or a non-finite value.
    bool SetParamValue(std::size_t index, float value);
    float ParamValue(std::size_t index) const { return index < params_.size() ? params_[index].value : 0.0f; }
    void ResetParamsToDefaults();

    // ---- inputs and the main program text ----
    void SetInputCount(uint32_t minInputs, uint32_t maxInputs);
    uint32_t MinInputs() const { return minInputs_; }
    uint32_t MaxInputs() const { return maxInputs_; }
    void SetFragmentShader(std::string text) { fragmentText_ = std::move(text); }
    const std::string& FragmentShader() const { return fragmentText_; }
    // "uniform float NAME;" per parameter in host order.
    std::string ParameterDeclarations() const;

    // ---- host protocol ----
    // Code 18 after the factory and the defaults: compiles the main program, creates
    // the screen quad and runs InitPasses. On failure everything is released again.
    bool InitGL(const ffgl::FFGLViewportStruct& viewport);
    // Code 17: clock, main program bound with the kit's uniforms, RenderFrame, unbind.
    uint32_t ProcessOpenGL(const ffgl::ProcessOpenGLStruct& frame);
    // Code 19 before destruction.
    void DeInitGL();
    void SetHostTime(double seconds) { hostTime_ = seconds; }
    void SetBeatInfo(float bpm, float barPhase);
    void Resize(const ffgl::FFGLViewportStruct& viewport) { viewport_ = viewport; }

    // ---- what the framework reads ----
    // The size this frame works at: the kit viewport, except that a side of 0
    // (an instance made before its output had a size) is the frame's own GL
    // viewport side, at least 1. `resolution` and the field height use it;
    // shaders divide by `resolution`.
    uint32_t KitWidth() const { return kitSize_[0]; }
    uint32_t KitHeight() const { return kitSize_[1]; }
    double HostTime() const { return hostTime_; }
    float Bpm() const { return bpm_; }
    float BarPhase() const { return barPhase_; }
    const ScreenQuad& Quad() const { return quad_; }
    const Program& MainProgram() const { return mainProgram_; }
    // Whether the host's input texture `name` is one the passes may bind as 2D
    // (host/input_texture.h); asks GL without raising an error.
    bool InputIsTexture2D(GLuint name) const { return IsInputTexture2D(name, textureTargetQueryable_); }
    // Sets the kit's defaults and the parameter values on the program in use,
    // through locations resolved once for that program.
    void ApplyKitUniforms(const KitUniforms& uniforms) const { uniforms.Apply(frameValues_, params_); }

protected:
    virtual int InitPasses() { return 0; }
    virtual uint32_t RenderFrame(const ffgl::ProcessOpenGLStruct& frame) { (void)frame; return ffgl::kSuccess; }
    virtual void ReleasePasses() {}

private:
    void AdvanceClock();
    void UpdateKitSize();

    std::vector<Param> params_;
    std::string fragmentText_;
    uint32_t minInputs_ = 1;
    uint32_t maxInputs_ = 1;

    ffgl::FFGLViewportStruct viewport_ = {0, 0, 0, 0};
    uint32_t kitSize_[2] = {1, 1};
    double hostTime_ = 0.0;
    float bpm_ = 120.0f;
    float barPhase_ = 0.0f;

    double clockOrigin_ = 0.0;
    float previousTime_ = 0.0f;
    KitFrameValues frameValues_;

    Program mainProgram_;
    KitUniforms mainUniforms_;
    ScreenQuad quad_;
    bool glReady_ = false;
    bool textureTargetQueryable_ = false;  // of the context the instance was made in
};

}  // namespace host
