/*
 * Implements the effect base by keeping parameters in a vector whose indices are the host's
 * parameter numbers. InitGL builds the main program from the preamble, the parameter declarations
 * and the fragment text, then creates the quad and the derived class's passes, and DeInitGL
 * releases the same pieces. Each ProcessOpenGL call first settles the working size, then advances
 * the clock into the per-frame values. It then binds the main program, applies those values and
 * the parameters through resolved uniform locations, and hands the frame to RenderFrame. glReady_
 * gates both ProcessOpenGL and DeInitGL, so neither acts before a successful InitGL.
 */
#include "host/effect.h"

#include <algorithm>
#include <cmath>

#include "host/kit_shaders.h"
#include "host/kit_text.h"
#include "platform/platform.h"

namespace host {
namespace {

// Looked up once per process: the shaders' clock follows the host's time.
bool DemoClock() {
    static const bool on = platform::HasEnv("FX_DEMO_CLOCK");
    return on;
}

}  // namespace

// The origin is taken per instance at construction, so the free-running clock of each instance
// starts near 0.
Effect::Effect() : clockOrigin_(platform::SteadySeconds()) {}

Effect::~Effect() = default;

int Effect::AddRange(const std::string& name, float min, float max, float defaultValue) {
    Param p;
    p.name = name;
    p.displayName = name;
    p.kind = ParamKind::Range;
    p.min = min;
    p.max = max;
    p.defaultValue = defaultValue;
    p.value = defaultValue;
    params_.push_back(std::move(p));
    // The returned index is the host's parameter number, and it stays valid because parameters are
    // only appended here.
    return static_cast<int>(params_.size() - 1);
}

int Effect::AddOption(const std::string& name, const std::vector<std::string>& items, int defaultIndex) {
    Param p;
    p.name = name;
    p.displayName = name;
    p.kind = ParamKind::Option;
    p.items = items;
    p.min = 0.0f;
    p.max = 1.0f;
    // An option stores its item index as a float, so defaultIndex 2 becomes 2.0f; the index is not
    // checked against items here, and SelectedItem falls back to item 0 when it is out of range.
    p.defaultValue = static_cast<float>(defaultIndex);
    p.value = p.defaultValue;
    params_.push_back(std::move(p));
    return static_cast<int>(params_.size() - 1);
}

void Effect::SetDisplayName(std::size_t index, const std::string& displayName) {
    if (index < params_.size()) params_[index].displayName = displayName;
}

int Effect::FindParam(const std::string& name) const {
    for (std::size_t i = 0; i < params_.size(); ++i) {
        if (params_[i].name == name) return static_cast<int>(i);
    }
    // Names are compared exactly and the first match wins, so a duplicate name hides every later
    // parameter with that name.
    return -1;
}

bool Effect::SetParamValue(std::size_t index, float value) {
    // A NaN or infinity would reach every shader as a uniform; refuse it.
    if (index >= params_.size() || !std::isfinite(value)) return false;
    params_[index].value = value;
    return true;
}

void Effect::ResetParamsToDefaults() {
    for (Param& p : params_) p.value = p.defaultValue;
}

void Effect::SetInputCount(uint32_t minInputs, uint32_t maxInputs) {
    minInputs_ = minInputs;
    maxInputs_ = maxInputs;
}

std::string Effect::ParameterDeclarations() const {
    std::vector<std::string> names;
    names.reserve(params_.size());
    for (const Param& p : params_) names.push_back(p.name);
    return host::ParameterDeclarations(names);
}

void Effect::SetBeatInfo(float bpm, float barPhase) {
    if (std::isfinite(bpm)) bpm_ = bpm;
    if (std::isfinite(barPhase)) barPhase_ = barPhase;
}

bool Effect::InitGL(const ffgl::FFGLViewportStruct& viewport) {
    viewport_ = viewport;
    textureTargetQueryable_ = TextureTargetQueryable();
    // The declarations are read from params_ at this point, so every parameter must be added
    // before InitGL; one added later gets no uniform in the program.
    const std::string fragment = CompleteFragmentText(ParameterDeclarations(), fragmentText_);
    bool ok = mainProgram_.Compile(kKitVertexShader, fragment);
    if (ok) {
        mainUniforms_.Resolve(mainProgram_, params_);
        ok = quad_.Create();
    }
    // InitPasses signals success with 0, and any other value unwinds everything built so far.
    if (ok) ok = InitPasses() == 0;
    // ReleasePasses also runs when compiling or quad creation failed before InitPasses was
    // reached, so a derived class must tolerate releasing passes it never created.
    if (!ok) {
        ReleasePasses();
        quad_.Release();
        mainUniforms_.Clear();
        mainProgram_.Release();
        return false;
    }
    glReady_ = true;
    return true;
}

void Effect::DeInitGL() {
    if (!glReady_) return;
    ReleasePasses();
    quad_.Release();
    mainUniforms_.Clear();
    mainProgram_.Release();
    glReady_ = false;
}

void Effect::AdvanceClock() {
    float time;
    float delta;
    if (DemoClock()) {
        // Host time wraps at 4096 s, so 5000.5 s becomes 904.5 s; a wrap or a backwards seek gives
        // a negative delta, which is clamped to 0, and a forward jump is capped at 0.25 s.
        time = static_cast<float>(std::fmod(hostTime_, 4096.0));
        if (!std::isfinite(time)) time = 0.0f;
        delta = time - previousTime_;
        if (delta > 0.25f) delta = 0.25f;
        if (!(delta > 0.0f)) delta = 0.0f;
    } else {
        // previousTime_ starts at 0, so the first frame's delta is the whole time since
        // construction.
        time = static_cast<float>(platform::SteadySeconds() - clockOrigin_);
        delta = time - previousTime_;
    }
    previousTime_ = time;
    frameValues_.time = time;
    frameValues_.deltaTime = delta;
    // The frame counter reads 1 on the first processed frame.
    frameValues_.frame += 1;
    frameValues_.resolution[0] = static_cast<float>(kitSize_[0]);
    frameValues_.resolution[1] = static_cast<float>(kitSize_[1]);
    frameValues_.bpm = bpm_;
    frameValues_.phase = barPhase_;
}

void Effect::UpdateKitSize() {
    kitSize_[0] = viewport_.width;
    kitSize_[1] = viewport_.height;
    // When the host viewport has both sides, it wins; otherwise each zero side comes from the
    // current GL viewport, so 0x0 with a GL viewport of 1920x1080 gives 1920x1080, and a zero GL
    // side becomes 1.
    if (kitSize_[0] != 0 && kitSize_[1] != 0) return;
    GLint frameViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, frameViewport);
    for (int i = 0; i < 2; ++i)
        if (kitSize_[i] == 0) kitSize_[i] = static_cast<uint32_t>(std::max<GLint>(1, frameViewport[2 + i]));
}

uint32_t Effect::ProcessOpenGL(const ffgl::ProcessOpenGLStruct& frame) {
    if (!glReady_) return ffgl::kFail;
    // The size must be settled before the clock runs, because AdvanceClock copies kitSize_ into
    // resolution.
    UpdateKitSize();
    AdvanceClock();
    // glUniform writes to the program in use, so the main program is bound before Apply;
    // RenderFrame starts with it bound.
    glUseProgram(mainProgram_.Name());
    mainUniforms_.Apply(frameValues_, params_);
    const uint32_t result = RenderFrame(frame);
    glUseProgram(0);
    return result;
}

}  // namespace host
