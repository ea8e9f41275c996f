#include "headless/plugin.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace headless {
namespace {

using ffgl::FFMixed;
using ffgl::MixedPtr;
using ffgl::MixedUInt;

// Strings returned by pointer are nul-terminated; a plug-in that forgets the
// terminator should give a clipped string here, not a read past its memory.
constexpr size_t kMaxPointerString = 4096;
// Guard bytes after a string buffer, to see writes past maxToWrite.
constexpr size_t kGuardBytes = 64;
constexpr char kGuardByte = '\x5A';

std::string Code(uint32_t code) { return "code " + std::to_string(code); }

}  // namespace

std::unique_ptr<Plugin> Plugin::Load(const std::string& path, std::string* error) {
    std::string local_error;
    if (error == nullptr) error = &local_error;
    // dlopen searches the library path for names without a slash; a host
    // loads the file it was given.
    const std::string open_path = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(open_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        *error = "cannot load " + path + ": " + (why ? why : "unknown dlopen error");
        return nullptr;
    }
    void* main_sym = dlsym(handle, "plugMain");
    if (main_sym == nullptr) {
        *error = path + " exports no plugMain";
        dlclose(handle);
        return nullptr;
    }
    std::unique_ptr<Plugin> plugin(new Plugin());
    plugin->path_ = path;
    plugin->handle_ = handle;
    plugin->plug_main_ = reinterpret_cast<ffgl::PlugMainFn>(main_sym);
    plugin->set_log_callback_ = reinterpret_cast<ffgl::SetLogCallbackFn>(dlsym(handle, "SetLogCallback"));
    return plugin;
}

Plugin::~Plugin() {
    if (handle_ != nullptr) dlclose(handle_);
}

FFMixed Plugin::Call(uint32_t code, FFMixed input, void* instance) {
    if (plug_main_ == nullptr) {
        last_error_ = "no plugMain";
        return MixedUInt(ffgl::kFail);
    }
    return plug_main_(code, input, instance);
}

uint32_t Plugin::CallUInt(uint32_t code, uint32_t input, void* instance) {
    return Call(code, MixedUInt(input), instance).UIntValue;
}

bool Plugin::SetLogCallback(ffgl::LogFn log) {
    if (set_log_callback_ == nullptr) {
        last_error_ = "no SetLogCallback export";
        return false;
    }
    set_log_callback_(log);
    return true;
}

uint32_t Plugin::Result(uint32_t code, FFMixed input, void* instance) {
    const uint32_t r = Call(code, input, instance).UIntValue;
    if (r == ffgl::kFail) last_error_ = Code(code) + " returned FF_FAIL";
    return r;
}

std::optional<std::string> Plugin::PointerString(uint32_t code, FFMixed input, void* instance) {
    const void* p = Call(code, input, instance).PointerValue;
    if (ffgl::IsFailPointer(p)) {
        last_error_ = Code(code) + " returned " + (p ? "the FF_FAIL pointer" : "null");
        return std::nullopt;
    }
    const char* s = static_cast<const char*>(p);
    return std::string(s, strnlen(s, kMaxPointerString));
}

std::optional<uint32_t> Plugin::CountResult(uint32_t code, uint32_t input, void* instance) {
    const uint32_t r = Result(code, MixedUInt(input), instance);
    if (r == ffgl::kFail) return std::nullopt;
    return r;
}

std::optional<float> Plugin::FloatResult(uint32_t code, FFMixed input, void* instance) {
    // All bits set is FF_FAIL; as a float it is a NaN no plug-in means as a value.
    const uint32_t r = Result(code, input, instance);
    if (r == ffgl::kFail) return std::nullopt;
    return ffgl::FloatFromBits(r);
}

std::optional<std::string> Plugin::BufferString(uint32_t code, void* instance, uint32_t index,
                                                uint32_t maxToWrite) {
    std::vector<char> buffer(size_t(maxToWrite) + kGuardBytes, kGuardByte);
    std::memset(buffer.data(), 0, size_t(maxToWrite) + 1);  // the plug-in writes no terminator
    ffgl::GetStringStruct query{};
    query.parameterNumber = index;
    query.stringBuffer.address = buffer.data();
    query.stringBuffer.maxToWrite = maxToWrite;
    const uint32_t r = Result(code, MixedPtr(&query), instance);
    for (size_t i = size_t(maxToWrite) + 1; i < buffer.size(); ++i) {
        if (buffer[i] != kGuardByte) {
            last_error_ = Code(code) + " wrote past maxToWrite=" + std::to_string(maxToWrite);
            return std::nullopt;
        }
    }
    if (buffer[maxToWrite] != '\0') {
        last_error_ = Code(code) + " wrote a character at index maxToWrite=" + std::to_string(maxToWrite);
        return std::nullopt;
    }
    if (r != ffgl::kSuccess) {
        if (r != ffgl::kFail) last_error_ = Code(code) + " returned " + std::to_string(r);
        return std::nullopt;
    }
    return std::string(buffer.data(), strnlen(buffer.data(), maxToWrite));
}

// ------------------------------------------------------------------ global

std::optional<ffgl::PluginInfoStruct> Plugin::Info() {
    const void* p = Call(ffgl::kGetInfo, MixedUInt(0), nullptr).PointerValue;
    if (ffgl::IsFailPointer(p)) {
        last_error_ = "code 0 returned no info record";
        return std::nullopt;
    }
    ffgl::PluginInfoStruct info;
    std::memcpy(&info, p, sizeof info);
    return info;
}

std::optional<ffgl::PluginExtendedInfoStruct> Plugin::ExtendedInfo() {
    const void* p = Call(ffgl::kGetExtendedInfo, MixedUInt(0), nullptr).PointerValue;
    if (ffgl::IsFailPointer(p)) {
        last_error_ = "code 13 returned no extended info record";
        return std::nullopt;
    }
    ffgl::PluginExtendedInfoStruct info;
    std::memcpy(&info, p, sizeof info);
    return info;
}

uint32_t Plugin::Initialise() { return Result(ffgl::kInitialise, MixedUInt(0), nullptr); }
uint32_t Plugin::Deinitialise() { return Result(ffgl::kDeinitialise, MixedUInt(0), nullptr); }
uint32_t Plugin::Capability(uint32_t capability) { return CallUInt(ffgl::kGetPluginCaps, capability, nullptr); }

std::optional<std::string> Plugin::ShortName() {
    return PointerString(ffgl::kGetPluginShortName, MixedUInt(0), nullptr);
}

std::optional<uint32_t> Plugin::NumParameters() { return CountResult(ffgl::kGetNumParameters, 0, nullptr); }

std::optional<std::string> Plugin::ParameterName(uint32_t index) {
    return PointerString(ffgl::kGetParameterName, MixedUInt(index), nullptr);
}

std::optional<float> Plugin::ParameterDefault(uint32_t index) {
    return FloatResult(ffgl::kGetParameterDefault, MixedUInt(index), nullptr);
}

std::optional<uint32_t> Plugin::ParameterType(uint32_t index) {
    return CountResult(ffgl::kGetParameterType, index, nullptr);
}

std::optional<uint32_t> Plugin::ParameterUsage(uint32_t index) {
    return CountResult(ffgl::kGetParameterUsage, index, nullptr);
}

std::optional<ffgl::RangeStruct> Plugin::ParameterRange(uint32_t index) {
    ffgl::GetRangeStruct query{};
    query.parameterNumber = index;
    if (Result(ffgl::kGetRange, MixedPtr(&query), nullptr) != ffgl::kSuccess) return std::nullopt;
    return query.range;
}

std::optional<uint32_t> Plugin::NumParameterElements(uint32_t index) {
    return CountResult(ffgl::kGetNumParameterElements, index, nullptr);
}

std::optional<std::string> Plugin::ParameterElementName(uint32_t index, uint32_t element) {
    ffgl::GetParameterElementNameStruct query{index, element};
    return PointerString(ffgl::kGetParameterElementName, MixedPtr(&query), nullptr);
}

std::optional<float> Plugin::ParameterElementValue(uint32_t index, uint32_t element) {
    ffgl::GetParameterElementValueStruct query{index, element};
    return FloatResult(ffgl::kGetParameterElementValue, MixedPtr(&query), nullptr);
}

std::optional<uint32_t> Plugin::NumFileParameterExtensions(uint32_t index) {
    return CountResult(ffgl::kGetNumFileParameterExtensions, index, nullptr);
}

std::optional<std::string> Plugin::FileParameterExtension(uint32_t index, uint32_t ext) {
    ffgl::GetFileParameterExtensionStruct query{index, ext};
    return PointerString(ffgl::kGetFileParameterExtension, MixedPtr(&query), nullptr);
}

std::optional<uint32_t> Plugin::NumElementSeparators(uint32_t index) {
    return CountResult(ffgl::kGetNumElementSeparators, index, nullptr);
}

std::optional<uint32_t> Plugin::SeparatorElementIndex(uint32_t index, uint32_t separator) {
    ffgl::GetSeparatorElementIndexStruct query{index, separator};
    const uint32_t r = Result(ffgl::kGetSeparatorElementIndex, MixedPtr(&query), nullptr);
    if (r == ffgl::kFail) return std::nullopt;
    return r;
}

std::optional<std::string> Plugin::ParameterGroup(uint32_t index, uint32_t maxToWrite) {
    return BufferString(ffgl::kGetParameterGroup, nullptr, index, maxToWrite);
}

uint32_t Plugin::Thumbnail(ffgl::GetThumbnailStruct* thumb) {
    return Result(ffgl::kGetThumbnail, MixedPtr(thumb), nullptr);
}

// ------------------------------------------------------------------ instances

void* Plugin::Instantiate(const ffgl::FFGLViewportStruct& viewport) {
    ffgl::FFGLViewportStruct vp = viewport;
    void* p = Call(ffgl::kInstantiateGL, MixedPtr(&vp), nullptr).PointerValue;
    if (ffgl::IsFailPointer(p)) {
        last_error_ = std::string("code 18 returned ") + (p ? "the FF_FAIL pointer" : "null");
        return nullptr;
    }
    return p;
}

uint32_t Plugin::Deinstantiate(void* instance) { return Result(ffgl::kDeinstantiateGL, MixedUInt(0), instance); }

uint32_t Plugin::Process(void* instance, const ffgl::ProcessOpenGLStruct& frame) {
    ffgl::ProcessOpenGLStruct copy = frame;
    return Result(ffgl::kProcessOpenGL, MixedPtr(&copy), instance);
}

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
    double t = seconds;
    return Result(ffgl::kSetTime, MixedPtr(&t), instance);
}

uint32_t Plugin::SetBeatInfo(void* instance, float bpm, float barPhase) {
    ffgl::SetBeatinfoStruct beat{bpm, barPhase};
    return Result(ffgl::kSetBeatInfo, MixedPtr(&beat), instance);
}

uint32_t Plugin::SetHostInfo(void* instance, const char* name, const char* version) {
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

// ------------------------------------------------------------------ names

std::string ParameterTypeName(uint32_t type) {
    switch (type) {
        case ffgl::kParamBoolean: return "boolean";
        case ffgl::kParamEvent: return "event";
        case ffgl::kParamRed: return "red";
        case ffgl::kParamGreen: return "green";
        case ffgl::kParamBlue: return "blue";
        case ffgl::kParamX: return "x";
        case ffgl::kParamY: return "y";
        case ffgl::kParamStandard: return "standard";
        case ffgl::kParamOption: return "option";
        case ffgl::kParamBuffer: return "buffer";
        case ffgl::kParamInteger: return "integer";
        case ffgl::kParamFile: return "file";
        case ffgl::kParamText: return "text";
        case ffgl::kParamHue: return "hue";
        case ffgl::kParamSaturation: return "saturation";
        case ffgl::kParamBrightness: return "brightness";
        case ffgl::kParamAlpha: return "alpha";
        default: return "type " + std::to_string(type);
    }
}

std::string PluginIdString(const ffgl::PluginInfoStruct& info) {
    return std::string(info.PluginUniqueID, sizeof info.PluginUniqueID);
}

std::string PluginNameString(const ffgl::PluginInfoStruct& info) {
    return std::string(info.PluginName, strnlen(info.PluginName, sizeof info.PluginName));
}

}  // namespace headless
