/*
 * Loads a plug-in library with dlopen and drives every FFGL code through the single entry Call,
 * which stands in an FF_FAIL answer when there is no plugMain. The private helpers Result,
 * CountResult, FloatResult, PointerString and BufferString decode the raw union into typed
 * results. On failure they set last_error_, which LastError() reports. last_error_ is never
 * cleared on success, so it describes the latest failure, not the latest call. Free functions turn
 * type codes and info fields into display strings.
 */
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
    // A null error is allowed, and messages then go to a local string.
    if (error == nullptr) error = &local_error;
    // dlopen searches the library path for names without a slash; a host
    // loads the file it was given.
    const std::string open_path = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than at its
    // first call. RTLD_LOCAL keeps the library's symbols out of the global scope used by later
    // loads.
    void* handle = dlopen(open_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        *error = "cannot load plug-in '" + path + "': " + (why ? why : "unknown dlopen error");
        return nullptr;
    }
    void* main_sym = dlsym(handle, "plugMain");
    if (main_sym == nullptr) {
        *error = "cannot load plug-in '" + path + "': it exports no plugMain";
        // The handle is closed because no Plugin will own it.
        dlclose(handle);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<Plugin> plugin(new Plugin());
    plugin->path_ = path;
    plugin->handle_ = handle;
    plugin->plug_main_ = reinterpret_cast<ffgl::PlugMainFn>(main_sym);
    // May be null; SetLogCallback then fails and HasSetLogCallback reports false.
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
    // Only failures write last_error_, and other answers pass through unchecked.
    if (r == ffgl::kFail) last_error_ = Code(code) + " returned FF_FAIL";
    return r;
}

std::optional<std::string> Plugin::PointerString(uint32_t code, FFMixed input, void* instance) {
    const void* p = Call(code, input, instance).PointerValue;
    // Both a null pointer and the FF_FAIL pointer count as failure.
    if (ffgl::IsFailPointer(p)) {
        last_error_ = Code(code) + " returned " + (p ? "the FF_FAIL pointer" : "null");
        return std::nullopt;
    }
    const char* s = static_cast<const char*>(p);
    // The read stops at the first nul or at 4096 bytes, whichever comes first.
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
    // Any other answer is taken as the float's bits: 0x3F800000 decodes as 1.0f.
    return ffgl::FloatFromBits(r);
}

std::optional<std::string> Plugin::BufferString(uint32_t code, void* instance, uint32_t index,
                                                uint32_t maxToWrite) {
    // Bytes 0..maxToWrite-1 are for the plug-in, byte maxToWrite is a zero terminator, and the
    // rest are guard bytes. With maxToWrite 255 the buffer is 319 bytes: 0..255 are zero and
    // 256..318 are guards.
    std::vector<char> buffer(size_t(maxToWrite) + kGuardBytes, kGuardByte);
    std::memset(buffer.data(), 0, size_t(maxToWrite) + 1);  // the plug-in writes no terminator
    ffgl::GetStringStruct query{};
    query.parameterNumber = index;
    query.stringBuffer.address = buffer.data();
    query.stringBuffer.maxToWrite = maxToWrite;
    const uint32_t r = Result(code, MixedPtr(&query), instance);
    // The buffer is checked before the result, so an overrun is reported even when the plug-in
    // also answered FF_FAIL.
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
        // FF_FAIL already has its message from Result; any other non-success value gets its number
        // reported here.
        if (r != ffgl::kFail) last_error_ = Code(code) + " returned " + std::to_string(r);
        return std::nullopt;
    }
    return std::string(buffer.data(), strnlen(buffer.data(), maxToWrite));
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
    // All 4 id bytes are kept, nuls included, while the name is cut at its first nul.
    return std::string(info.PluginUniqueID, sizeof info.PluginUniqueID);
}

std::string PluginNameString(const ffgl::PluginInfoStruct& info) {
    return std::string(info.PluginName, strnlen(info.PluginName, sizeof info.PluginName));
}

}  // namespace headless
