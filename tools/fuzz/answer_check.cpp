/*
 * Judges each answer a plug-in gives to a fuzzed FFGL call against what the interface allows for
 * that call code, its input and whether an instance is live. CheckAnswer routes calls in order:
 * instantiation and the instance-less form of visibility first, then global codes to CheckGlobal,
 * instance codes without a live instance to a failure expectation, and all other codes to
 * CheckInstance; CheckProcessAnswer handles frames. Each check returns an empty string when the
 * answer fits and otherwise a one-line description of the mismatch. PluginFacts carries the
 * parameter count, types and element counts recorded earlier, so later answers are compared
 * against them.
 */
#include "fuzz/answer_check.h"

#include <cmath>
#include <cstring>

namespace fuzz {
namespace {

using ffgl::FFMixed;
using ffgl::kFail;
using ffgl::kSuccess;

// Longest string a plug-in hands back by pointer that this host accepts.
constexpr size_t kMaxAnswerString = 1024;

// FF_FAIL is named in messages; any other answer is printed as its unsigned decimal value.
std::string ResultText(FFMixed r) {
    if (r.UIntValue == kFail) return "FF_FAIL";
    return std::to_string(r.UIntValue);
}

// Builds messages of the form "expected 0 or 1, got 7".
std::string Expected(const char* what, FFMixed r) { return std::string("expected ") + what + ", got " + ResultText(r); }

bool IsFail(FFMixed r) { return r.UIntValue == kFail; }
// Accepts exactly the two status values and nothing else.
bool IsSuccessOrFail(FFMixed r) { return r.UIntValue == kSuccess || r.UIntValue == kFail; }

// A pointer answer that must be a string: nul-terminated within reach.
// Reading it is the check: a string without a terminator runs into the
// sanitizer's redzone here.
std::string CheckString(FFMixed r, bool mayBeEmpty) {
    // The failure pointer is tested before the pointer is read, so a failure answer is never
    // dereferenced.
    if (ffgl::IsFailPointer(r.PointerValue)) return "expected a string, got the failure pointer";
    const char* s = static_cast<const char*>(r.PointerValue);
    // strnlen stops at 1024 bytes, so a string of exactly 1024 characters is rejected along with
    // an unterminated one; the longest string accepted has 1023 characters.
    const size_t n = strnlen(s, kMaxAnswerString);
    if (n == kMaxAnswerString) return "string answer has no terminator within " + std::to_string(n) + " bytes";
    if (n == 0 && !mayBeEmpty) return "string answer is empty";
    return {};
}

std::string CheckFailPointer(FFMixed r) {
    // An empty result means the answer is acceptable; any real pointer is an error here.
    return ffgl::IsFailPointer(r.PointerValue) ? std::string() : "expected null or the failure pointer";
}

// A float answer must be a number: FF_FAIL's bits are a NaN, so a NaN value
// would be indistinguishable from a failure.
std::string CheckFinite(FFMixed r) {
    // The answer's bits are reinterpreted as a float; NaN and both infinities are rejected.
    const float f = ffgl::FloatFromBits(r.UIntValue);
    return std::isfinite(f) ? std::string() : "expected a finite float, got bits " + std::to_string(r.UIntValue);
}

// Any type value not listed here makes the type answer fail, even when it matches what was
// recorded earlier.
bool KnownParamType(uint32_t t) {
    switch (t) {
        case ffgl::kParamBoolean: case ffgl::kParamEvent: case ffgl::kParamRed: case ffgl::kParamGreen:
        case ffgl::kParamBlue: case ffgl::kParamX: case ffgl::kParamY: case ffgl::kParamStandard:
        case ffgl::kParamOption: case ffgl::kParamBuffer: case ffgl::kParamInteger: case ffgl::kParamFile:
        case ffgl::kParamText: case ffgl::kParamHue: case ffgl::kParamSaturation: case ffgl::kParamBrightness:
        case ffgl::kParamAlpha:
            return true;
        default:
            return false;
    }
}

// The set-time and texture-orientation capabilities must answer 0 or 1, input counts may be up to
// 16, and every other capability must answer 0.
std::string CheckCapability(uint32_t capability, FFMixed r) {
    switch (capability) {
        case ffgl::kCapSetTime:
        case ffgl::kCapTopLeftTextureOrientation:
            return r.UIntValue <= 1 ? std::string() : Expected("0 or 1", r);
        case ffgl::kCapMinInputFrames:
        case ffgl::kCapMaxInputFrames:
            return r.UIntValue <= 16 ? std::string() : Expected("an input count", r);
        default:
            return r.UIntValue == 0 ? std::string() : Expected("0 for an unknown capability", r);
    }
}

std::string CheckGlobal(uint32_t code, const CallInput& in, FFMixed r, const PluginFacts& facts) {
    // Any index at or above the recorded count is invalid: with 5 parameters, index 5 must get a
    // failure answer.
    const bool validParam = in.index < facts.paramCount;
    switch (code) {
        case ffgl::kGetInfo: {
            if (ffgl::IsFailPointer(r.PointerValue)) return "no info struct";
            const auto* info = static_cast<const ffgl::PluginInfoStruct*>(r.PointerValue);
            // Only API major version 2 is accepted, and any type number above the mixer value is
            // rejected.
            if (info->APIMajorVersion != 2) return "info: API major version " + std::to_string(info->APIMajorVersion);
            if (info->PluginType > ffgl::kTypeMixer) return "info: plug-in type " + std::to_string(info->PluginType);
            return {};
        }
        case ffgl::kGetExtendedInfo:
            return ffgl::IsFailPointer(r.PointerValue) ? "no extended info struct" : std::string();
        case ffgl::kInitialise:
        case ffgl::kDeinitialise:
            return r.UIntValue == kSuccess ? std::string() : Expected("FF_SUCCESS", r);
        case ffgl::kGetNumParameters:
            return r.UIntValue == facts.paramCount ? std::string() : Expected("the parameter count", r);
        case ffgl::kGetParameterName:
            return validParam ? CheckString(r, false) : CheckFailPointer(r);
        case ffgl::kGetParameterDefault:
            return validParam ? CheckFinite(r) : (IsFail(r) ? std::string() : Expected("FF_FAIL", r));
        case ffgl::kGetPluginCaps:
            return CheckCapability(in.index, r);
        case ffgl::kGetParameterType:
            if (!validParam) return IsFail(r) ? std::string() : Expected("FF_FAIL", r);
            if (!KnownParamType(r.UIntValue)) return Expected("a parameter type", r);
            // The type must be both a known type and the same one the plug-in gave for this index
            // before; facts.types is indexed only after validParam has been checked.
            return r.UIntValue == facts.types[in.index] ? std::string() : Expected("the type given before", r);
        case ffgl::kGetNumParameterElements:
            if (!validParam) return IsFail(r) ? std::string() : Expected("FF_FAIL", r);
            return r.UIntValue == facts.elementCounts[in.index] ? std::string() : Expected("the count given before", r);
        case ffgl::kGetParameterUsage:
            if (!validParam) return IsFail(r) ? std::string() : Expected("FF_FAIL", r);
            return r.UIntValue == 0 ? std::string() : Expected("usage 0", r);
        case ffgl::kGetPluginShortName:
            // The short name may be missing (the failure pointer) or a string, which may be empty.
            return ffgl::IsFailPointer(r.PointerValue) ? std::string() : CheckString(r, true);
        case ffgl::kGetParameterElementName:
        case ffgl::kGetParameterElementValue: {
            // The conditions are checked left to right, so facts.elementCounts is read only for a
            // valid parameter index and only when the pointer is non-null.
            const bool validElement = !in.pointerNull && validParam && in.element < facts.elementCounts[in.index];
            if (code == ffgl::kGetParameterElementName) return validElement ? CheckString(r, false) : CheckFailPointer(r);
            if (!validElement) return IsFail(r) ? std::string() : Expected("FF_FAIL", r);
            return CheckFinite(r);
        }
        case ffgl::kGetRange:
            // A null output pointer or a bad index must fail; otherwise the call must succeed and
            // must have filled the range with finite values where min <= max.
            if (in.pointerNull || !validParam) return IsFail(r) ? std::string() : Expected("FF_FAIL", r);
            if (r.UIntValue != kSuccess) return Expected("FF_SUCCESS", r);
            if (!std::isfinite(in.range->range.min) || !std::isfinite(in.range->range.max) ||
                in.range->range.min > in.range->range.max) {
                return "range not filled with finite min <= max";
            }
            return {};
        case ffgl::kGetThumbnail:
            return IsSuccessOrFail(r) ? std::string() : Expected("FF_SUCCESS or FF_FAIL", r);
        case ffgl::kGetNumFileParameterExtensions:
        case ffgl::kGetNumElementSeparators:
            if (!validParam) return IsFail(r) ? std::string() : Expected("FF_FAIL", r);
            // Accepts counts from 0 to 63.
            return r.UIntValue < 64 ? std::string() : Expected("a small count", r);
        case ffgl::kGetFileParameterExtension:
            return ffgl::IsFailPointer(r.PointerValue) ? std::string() : CheckString(r, false);
        case ffgl::kGetSeparatorElementIndex:
            return {};  // an element index or FF_FAIL: any value
        case ffgl::kGetParameterGroup:
            // The guard is checked before the answer itself, so a write past maxToWrite is
            // reported even on input that should fail.
            if (!GuardIntact(in)) return "wrote past maxToWrite";
            if (in.pointerNull || !validParam) return IsFail(r) ? std::string() : Expected("FF_FAIL", r);
            return IsSuccessOrFail(r) ? std::string() : Expected("FF_SUCCESS or FF_FAIL", r);
        default:
            return "not a global code";
    }
}

// Reached only with a live instance; CheckAnswer has already dealt with instance codes without
// one.
std::string CheckInstance(uint32_t code, const CallInput& in, FFMixed r, const PluginFacts& facts) {
    const bool validParam = in.index < facts.paramCount;
    switch (code) {
        case ffgl::kGetParameterDisplay:
            return validParam ? CheckString(r, true) : CheckFailPointer(r);
        case ffgl::kSetParameter:
            // A null pointer, bad index or non-finite value such as NaN must be refused with
            // FF_FAIL; a valid call may either succeed or fail.
            if (in.pointerNull || !validParam || !std::isfinite(in.floatValue))
                return IsFail(r) ? std::string() : Expected("FF_FAIL for a bad parameter or value", r);
            return IsSuccessOrFail(r) ? std::string() : Expected("FF_SUCCESS or FF_FAIL", r);
        case ffgl::kGetParameter:
            return validParam ? CheckFinite(r) : (IsFail(r) ? std::string() : Expected("FF_FAIL", r));
        case ffgl::kGetInputStatus:
            return r.UIntValue <= 1 ? std::string() : Expected("0 or 1", r);
        case ffgl::kDeinstantiateGL:
        case ffgl::kConnect:
        case ffgl::kDisconnect:
        case ffgl::kSetSampleRate:
            return r.UIntValue == kSuccess ? std::string() : Expected("FF_SUCCESS", r);
        case ffgl::kSetTime:
        case ffgl::kResize:
        case ffgl::kSetParameterElementValue:
        case ffgl::kEnablePluginCap:
            if (in.pointerNull) return IsFail(r) ? std::string() : Expected("FF_FAIL for null", r);
            return IsSuccessOrFail(r) ? std::string() : Expected("FF_SUCCESS or FF_FAIL", r);
        case ffgl::kSetBeatInfo:
        case ffgl::kSetHostInfo:
            // With a null pointer either status is accepted; with real data the call must succeed.
            if (in.pointerNull) return IsSuccessOrFail(r) ? std::string() : Expected("FF_SUCCESS or FF_FAIL", r);
            return r.UIntValue == kSuccess ? std::string() : Expected("FF_SUCCESS", r);
        case ffgl::kGetParameterVisibility:
            if (!validParam) return IsFail(r) ? std::string() : Expected("FF_FAIL", r);
            return r.UIntValue <= 1 ? std::string() : Expected("0 or 1", r);
        case ffgl::kGetParameterEvents:
            if (in.pointerNull) return IsFail(r) ? std::string() : Expected("FF_FAIL for null", r);
            if (!IsSuccessOrFail(r)) return Expected("FF_SUCCESS or FF_FAIL", r);
            // On success the reported event count must not exceed the room the caller gave; with 4
            // slots, a report of 5 events is an error.
            if (r.UIntValue == kSuccess && in.events->events != nullptr && in.events->numEvents > in.eventCapacity)
                return "reported " + std::to_string(in.events->numEvents) + " events into room for " +
                       std::to_string(in.eventCapacity);
            return {};
        case ffgl::kGetParameterDisplayName:
            // The guard is checked first, so an overrun is caught whatever status the call
            // returns.
            if (!GuardIntact(in)) return "wrote past maxToWrite";
            if (in.pointerNull || !validParam) return IsFail(r) ? std::string() : Expected("FF_FAIL", r);
            return IsSuccessOrFail(r) ? std::string() : Expected("FF_SUCCESS or FF_FAIL", r);
        default:
            // Retired and unknown codes.
            return IsFail(r) ? std::string() : Expected("FF_FAIL for a code outside the interface", r);
    }
}

}  // namespace

// Includes kInstantiateGL for classification, though CheckAnswer handles it before consulting this
// list; visibility is left out, so with a live instance it goes to CheckInstance.
bool IsGlobalCode(uint32_t code) {
    switch (code) {
        case ffgl::kGetInfo: case ffgl::kDeinitialise: case ffgl::kGetNumParameters:
        case ffgl::kGetParameterName: case ffgl::kGetParameterDefault: case ffgl::kGetPluginCaps:
        case ffgl::kGetExtendedInfo: case ffgl::kGetParameterType: case ffgl::kInstantiateGL:
        case ffgl::kGetNumParameterElements: case ffgl::kGetParameterUsage: case ffgl::kGetPluginShortName:
        case ffgl::kInitialise: case ffgl::kGetParameterElementName: case ffgl::kGetParameterElementValue:
        case ffgl::kGetRange: case ffgl::kGetThumbnail: case ffgl::kGetNumFileParameterExtensions:
        case ffgl::kGetFileParameterExtension: case ffgl::kGetNumElementSeparators:
        case ffgl::kGetSeparatorElementIndex: case ffgl::kGetParameterGroup:
            return true;
        default:
            return false;
    }
}

std::string CheckAnswer(uint32_t code, const CallInput& input, FFMixed result, bool instanceLive,
                        const PluginFacts& facts) {
    // Any result is accepted from instantiation except a real instance created from a null
    // viewport.
    if (code == ffgl::kInstantiateGL) {
        // An instance or a failure; null input cannot give an instance.
        if (input.pointerNull && !ffgl::IsFailPointer(result.PointerValue)) return "instantiated from a null viewport";
        return {};
    }
    // Visibility has a global form: a null instance asks the prototype.
    if (code == ffgl::kGetParameterVisibility && !instanceLive) {
        // Without an instance, an out-of-range index must fail, and a valid one may answer 0, 1 or
        // FF_FAIL.
        if (input.index >= facts.paramCount) return IsFail(result) ? std::string() : Expected("FF_FAIL", result);
        return result.UIntValue <= 1 || IsFail(result) ? std::string() : Expected("0, 1 or FF_FAIL", result);
    }
    if (IsGlobalCode(code)) return CheckGlobal(code, input, result, facts);
    // An instance code without a live instance must fail: display calls return a pointer and must
    // give the failure pointer, and the guard is still checked so overruns are reported.
    if (!instanceLive) {
        if (code == ffgl::kGetParameterDisplay) return CheckFailPointer(result);
        if (!GuardIntact(input)) return "wrote past maxToWrite";
        return IsFail(result) ? std::string() : Expected("FF_FAIL for an instance call without a live instance", result);
    }
    return CheckInstance(code, input, result, facts);
}

// A frame without a live instance or without input must fail; otherwise either status is accepted.
std::string CheckProcessAnswer(FFMixed result, bool instanceLive, bool hasInput) {
    if (!instanceLive || !hasInput)
        return IsFail(result) ? std::string() : Expected("FF_FAIL for a frame without instance or input", result);
    return IsSuccessOrFail(result) ? std::string() : Expected("FF_SUCCESS or FF_FAIL", result);
}

}  // namespace fuzz
