// The wrappers of the global function codes: sent with a null instance, they ask
// for the plug-in's description and its parameters' descriptions.
#include "headless/plugin.h"

#include <cstring>

namespace headless {

using ffgl::MixedPtr;
using ffgl::MixedUInt;

// Sent with a null instance. The record the plug-in points to is copied into a value, so the
// caller keeps no pointer into the plug-in. A pointer that IsFailPointer rejects sets last_error_
// and gives nullopt.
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

// Same pattern as Info: the record is copied out, or last_error_ is set and nullopt returned.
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

// These two give the plug-in's result code as it is, for the caller to compare.
uint32_t Plugin::Initialise() { return Result(ffgl::kInitialise, MixedUInt(0), nullptr); }
uint32_t Plugin::Deinitialise() { return Result(ffgl::kDeinitialise, MixedUInt(0), nullptr); }
// The capability goes to the plug-in as a plain number, and its answer comes back unchanged.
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

// The plug-in fills `query.range` in place through the pointer. Any result other than kSuccess
// gives nullopt, and the zeroed range is not returned.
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
    // Index and element travel together in one struct passed by pointer, since a call carries one
    // argument.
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

// The result itself is the element index, so every value except kFail, 0 included, is returned as
// an index.
std::optional<uint32_t> Plugin::SeparatorElementIndex(uint32_t index, uint32_t separator) {
    ffgl::GetSeparatorElementIndexStruct query{index, separator};
    const uint32_t r = Result(ffgl::kGetSeparatorElementIndex, MixedPtr(&query), nullptr);
    if (r == ffgl::kFail) return std::nullopt;
    return r;
}

std::optional<std::string> Plugin::ParameterGroup(uint32_t index, uint32_t maxToWrite) {
    // A global call: no instance, with `maxToWrite` handed on with the parameter index.
    return BufferString(ffgl::kGetParameterGroup, nullptr, index, maxToWrite);
}

// `thumb` is the caller's struct, for the plug-in to fill. Only the result code comes back.
uint32_t Plugin::Thumbnail(ffgl::GetThumbnailStruct* thumb) {
    return Result(ffgl::kGetThumbnail, MixedPtr(thumb), nullptr);
}

}  // namespace headless
