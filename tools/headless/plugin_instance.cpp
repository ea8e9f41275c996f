// The wrappers of the instance function codes: they take the pointer that
// Instantiate returned, and the host's GL context must be current for the GL ones.
#include "headless/plugin.h"

namespace headless {

using ffgl::MixedPtr;
using ffgl::MixedUInt;

// The viewport is copied so a pointer to a local can go to the plug-in without exposing the
// caller's value. A rejected result records whether it was null or the FF_FAIL pointer, and
// nullptr is returned.
void* Plugin::Instantiate(const ffgl::FFGLViewportStruct& viewport) {
    ffgl::FFGLViewportStruct vp = viewport;
    void* p = Call(ffgl::kInstantiateGL, MixedPtr(&vp), nullptr).PointerValue;
    if (ffgl::IsFailPointer(p)) {
        last_error_ = std::string("code 18 returned ") + (p ? "the FF_FAIL pointer" : "null");
        return nullptr;
    }
    return p;
}

// Only the instance matters here; the argument is always 0.
uint32_t Plugin::Deinstantiate(void* instance) { return Result(ffgl::kDeinstantiateGL, MixedUInt(0), instance); }

uint32_t Plugin::Process(void* instance, const ffgl::ProcessOpenGLStruct& frame) {
    // A local copy, so the plug-in gets a pointer it may write through without reaching the
    // caller's frame.
    ffgl::ProcessOpenGLStruct copy = frame;
    return Result(ffgl::kProcessOpenGL, MixedPtr(&copy), instance);
}

// Builds the frame from a plain list. Copies of the textures and an array of pointers to them live
// in locals until Result returns. The pointers are taken after `textures` is complete, so no later
// growth can move them. With two inputs, numInputTextures is 2; with none, it is 0 and
// inputTextures is null.
uint32_t Plugin::Process(void* instance, const std::vector<ffgl::FFGLTextureStruct>& inputs, uint32_t hostFbo) {
    std::vector<ffgl::FFGLTextureStruct> textures = inputs;
    std::vector<ffgl::FFGLTextureStruct*> pointers;
    for (auto& t : textures) pointers.push_back(&t);
    ffgl::ProcessOpenGLStruct frame{};
    frame.numInputTextures = static_cast<uint32_t>(pointers.size());
    frame.inputTextures = pointers.empty() ? nullptr : pointers.data();
    frame.HostFBO = hostFbo;
    return Result(ffgl::kProcessOpenGL, MixedPtr(&frame), instance);
}

uint32_t Plugin::SetTime(void* instance, double seconds) {
    // The time is passed by pointer, so it needs a variable that lives through the call.
    double t = seconds;
    return Result(ffgl::kSetTime, MixedPtr(&t), instance);
}

uint32_t Plugin::SetBeatInfo(void* instance, float bpm, float barPhase) {
    ffgl::SetBeatinfoStruct beat{bpm, barPhase};
    return Result(ffgl::kSetBeatInfo, MixedPtr(&beat), instance);
}

uint32_t Plugin::SetHostInfo(void* instance, const char* name, const char* version) {
    // The two strings are passed as pointers, not copied, so they must stay valid for the call.
    ffgl::SetHostinfoStruct host{name, version};
    return Result(ffgl::kSetHostInfo, MixedPtr(&host), instance);
}

uint32_t Plugin::SetSampleRate(void* instance, uint32_t rate) {
    return Result(ffgl::kSetSampleRate, MixedUInt(rate), instance);
}

uint32_t Plugin::Resize(void* instance, const ffgl::FFGLViewportStruct& viewport) {
    ffgl::FFGLViewportStruct vp = viewport;
    return Result(ffgl::kResize, MixedPtr(&vp), instance);
}

uint32_t Plugin::Connect(void* instance) { return Result(ffgl::kConnect, MixedUInt(0), instance); }
uint32_t Plugin::Disconnect(void* instance) { return Result(ffgl::kDisconnect, MixedUInt(0), instance); }

uint32_t Plugin::InputStatus(void* instance, uint32_t input) {
    return Result(ffgl::kGetInputStatus, MixedUInt(input), instance);
}

uint32_t Plugin::EnableCapability(void* instance, uint32_t capability) {
    return Result(ffgl::kEnablePluginCap, MixedUInt(capability), instance);
}

uint32_t Plugin::SetParameter(void* instance, uint32_t index, float value) {
    ffgl::SetParameterStruct set{};
    set.ParameterNumber = index;
    // The float is carried in the struct's mixed field, not as a pointer.
    set.NewParameterValue = ffgl::MixedFloat(value);
    return Result(ffgl::kSetParameter, MixedPtr(&set), instance);
}

std::optional<float> Plugin::GetParameter(void* instance, uint32_t index) {
    return FloatResult(ffgl::kGetParameter, MixedUInt(index), instance);
}

uint32_t Plugin::SetParameterElementValue(void* instance, uint32_t index, uint32_t element, float v) {
    ffgl::SetParameterElementValueStruct set{};
    set.ParameterNumber = index;
    set.ElementNumber = element;
    set.NewParameterValue = ffgl::MixedFloat(v);
    return Result(ffgl::kSetParameterElementValue, MixedPtr(&set), instance);
}

std::optional<std::string> Plugin::ParameterDisplay(void* instance, uint32_t index) {
    return PointerString(ffgl::kGetParameterDisplay, MixedUInt(index), instance);
}

std::optional<std::string> Plugin::ParameterDisplayName(void* instance, uint32_t index, uint32_t maxToWrite) {
    return BufferString(ffgl::kGetParameterDisplayName, instance, index, maxToWrite);
}

uint32_t Plugin::ParameterVisibility(void* instance, uint32_t index) {
    return CallUInt(ffgl::kGetParameterVisibility, index, instance);
}

// Asks twice. The first call, with a null events pointer, only learns numEvents. The second fills
// a buffer of that size. The plug-in may report fewer events the second time, so the list is cut
// to the smaller count: 5 then 3 gives 3 events, while 5 then 7 keeps 5. With no events, the
// second call is skipped.
std::optional<std::vector<ffgl::ParamEventStruct>> Plugin::ParameterEvents(void* instance) {
    ffgl::GetParamEventsStruct query{};
    if (Result(ffgl::kGetParameterEvents, MixedPtr(&query), instance) != ffgl::kSuccess) return std::nullopt;
    std::vector<ffgl::ParamEventStruct> events(query.numEvents);
    if (events.empty()) return events;
    query.events = events.data();
    if (Result(ffgl::kGetParameterEvents, MixedPtr(&query), instance) != ffgl::kSuccess) return std::nullopt;
    events.resize(std::min<size_t>(events.size(), query.numEvents));
    return events;
}

}  // namespace headless
