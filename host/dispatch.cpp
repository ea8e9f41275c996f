/*
 * Routes each host function code to an answer. Codes that need no instance are answered from a
 * prototype effect, created lazily by the registration and never given GL. Every other code must
 * carry a handle found in the list of live instances, and is then passed to that instance's
 * effect. Instances enter the list only after InitGL succeeds and leave it at kDeinstantiateGL.
 * Any exception is caught at the entry point and turned into a failure value.
 */
#include "host/dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "diagnostics/perf_log.h"
#include "host/gl_loader.h"
#include "host/registration.h"

namespace host {
namespace {

using ffgl::FFMixed;
using ffgl::kFail;
using ffgl::kSuccess;

// An instance as the host holds it: the effect and the buffer behind code 7's text.
struct Instance {
    std::unique_ptr<Effect> effect;
    // kGetParameterDisplay returns a pointer into this buffer, so the text stays readable until
    // the next display query on the same instance overwrites it.
    char displayText[64] = {};
};

struct ProcessState {
    std::unique_ptr<Effect> prototype;  // answers the global queries; never GL-initialised
    std::vector<Instance*> instances;   // live instances, so a stale pointer is refused
    ffgl::LogFn log = nullptr;
};

// Function-local static, built on first use.
ProcessState& State() {
    static ProcessState state;
    return state;
}

FFMixed UInt(uint32_t v) { return ffgl::MixedUInt(v); }
FFMixed Ptr(const void* p) { return ffgl::MixedPtr(p); }
FFMixed Fail() { return UInt(kFail); }
// Failure for codes whose answer is a pointer: the kFail code carried as a pointer value.
FFMixed FailPtr() { return Ptr(reinterpret_cast<void*>(static_cast<uintptr_t>(kFail))); }
FFMixed Float(float f) { return ffgl::MixedFloat(f); }

// May return null when the registration's create gives nothing; callers then fail. After
// kDeinitialise resets it, the next query builds a new one.
Effect* Prototype() {
    ProcessState& s = State();
    if (!s.prototype) s.prototype = Registration().create();
    return s.prototype.get();
}

// The handle is only compared against the live list before any use, so an unknown or already
// deinstantiated handle yields nullptr instead of being dereferenced.
Instance* FindInstance(void* handle) {
    if (handle == nullptr) return nullptr;
    auto& list = State().instances;
    auto it = std::find(list.begin(), list.end(), static_cast<Instance*>(handle));
    return it == list.end() ? nullptr : *it;
}

const Param* GlobalParam(uint32_t index) {
    Effect* proto = Prototype();
    return proto ? proto->ParamAt(index) : nullptr;
}

// Writes at most maxToWrite characters and no terminator, as hosts expect.
FFMixed WriteString(const ffgl::GetStringStruct* request, const std::string& text) {
    if (request == nullptr) return Fail();
    const ffgl::StringBufferStruct& buffer = request->stringBuffer;
    // A null buffer is accepted only when nothing may be written. Example: text of 4 characters
    // with maxToWrite 2 copies the first 2.
    if (buffer.address == nullptr) return buffer.maxToWrite == 0 ? UInt(kSuccess) : Fail();
    const std::size_t n = std::min<std::size_t>(text.size(), buffer.maxToWrite);
    std::memcpy(buffer.address, text.data(), n);
    return UInt(kSuccess);
}

uint32_t Capability(uint32_t code) {
    switch (code) {
        case ffgl::kCapSetTime: return ffgl::kTrue;
        // Input counts come from the prototype, or 1 when it cannot be created.
        case ffgl::kCapMinInputFrames: return Prototype() ? Prototype()->MinInputs() : 1;
        case ffgl::kCapMaxInputFrames: return Prototype() ? Prototype()->MaxInputs() : 1;
        case ffgl::kCapTopLeftTextureOrientation: return ffgl::kFalse;
        default: return ffgl::kFalse;
    }
}

// On every early return the unique_ptr deletes the instance, so a failed instantiation leaves
// nothing in the list. GL entry points are loaded before InitGL because InitGL makes GL calls.
FFMixed Instantiate(const ffgl::FFGLViewportStruct* viewport) {
    if (viewport == nullptr) return FailPtr();
    std::unique_ptr<Instance> instance(new Instance);
    instance->effect = Registration().create();
    if (!instance->effect) return FailPtr();
    instance->effect->ResetParamsToDefaults();
    if (!LoadGlEntryPoints()) return FailPtr();
    // The performance log's lines carry the plug-in's registered name.
    static const bool named = (fx::diag::PerfLog::SetPluginName(Registration().info.PluginName,
                                                            sizeof Registration().info.PluginName),
                               true);
    (void)named;
    if (!instance->effect->InitGL(*viewport)) return FailPtr();
    // The handle is registered only after InitGL succeeds, so each handle the host receives passes
    // FindInstance.
    State().instances.push_back(instance.get());
    return Ptr(instance.release());
}

// Removing the handle first means any later call with it is refused. DeInitGL runs before delete
// while the effect still exists.
FFMixed Deinstantiate(Instance* instance) {
    auto& list = State().instances;
    list.erase(std::remove(list.begin(), list.end(), instance), list.end());
    instance->effect->DeInitGL();
    delete instance;
    return UInt(kSuccess);
}

// Requires at least one input texture with a non-null first entry, so the effect always gets a
// frame to read.
bool HasInputTexture(const ffgl::ProcessOpenGLStruct* frame) {
    return frame != nullptr && frame->numInputTextures >= 1 && frame->inputTextures != nullptr &&
           frame->inputTextures[0] != nullptr;
}

// Codes answered without an instance.
bool IsGlobal(uint32_t code) {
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

FFMixed DispatchGlobal(uint32_t code, FFMixed input) {
    // Only meaningful for codes whose input is a number. Pointer-input codes read PointerValue
    // instead.
    const uint32_t index = input.UIntValue;
    switch (code) {
        case ffgl::kGetInfo: return Ptr(&Registration().info);
        case ffgl::kGetExtendedInfo: return Ptr(&Registration().extendedInfo);
        case ffgl::kInitialise: return UInt(Prototype() ? kSuccess : kFail);
        case ffgl::kDeinitialise: State().prototype.reset(); return UInt(kSuccess);
        case ffgl::kGetPluginCaps: return UInt(Capability(index));
        case ffgl::kGetNumParameters: {
            Effect* proto = Prototype();
            return proto ? UInt(static_cast<uint32_t>(proto->ParamCount())) : Fail();
        }
        case ffgl::kGetParameterName: {
            const Param* p = GlobalParam(index);
            return p ? Ptr(p->name.c_str()) : FailPtr();
        }
        case ffgl::kGetParameterDefault: {
            const Param* p = GlobalParam(index);
            return p ? Float(p->defaultValue) : Fail();
        }
        case ffgl::kGetParameterType: {
            const Param* p = GlobalParam(index);
            if (!p) return Fail();
            return UInt(p->kind == ParamKind::Option ? ffgl::kParamOption : ffgl::kParamStandard);
        }
        case ffgl::kGetNumParameterElements: {
            const Param* p = GlobalParam(index);
            if (!p) return Fail();
            // Non-option parameters report zero elements.
            return UInt(static_cast<uint32_t>(p->kind == ParamKind::Option ? p->items.size() : 0));
        }
        case ffgl::kGetParameterUsage: return GlobalParam(index) ? UInt(0) : Fail();
        case ffgl::kGetPluginShortName: return Ptr(nullptr);
        case ffgl::kGetParameterElementName:
        case ffgl::kGetParameterElementValue: {
            const auto* q = static_cast<const ffgl::GetParameterElementNameStruct*>(input.PointerValue);
            const Param* p = q ? GlobalParam(q->ParameterNumber) : nullptr;
            // Example: an option with 3 items accepts element numbers 0 to 2. Element 2's value is
            // 2.0f, its index as a float.
            if (!p || p->kind != ParamKind::Option || q->ElementNumber >= p->items.size()) {
                return code == ffgl::kGetParameterElementName ? FailPtr() : Fail();
            }
            if (code == ffgl::kGetParameterElementName) return Ptr(p->items[q->ElementNumber].c_str());
            return Float(static_cast<float>(q->ElementNumber));
        }
        case ffgl::kGetRange: {
            auto* q = static_cast<ffgl::GetRangeStruct*>(input.PointerValue);
            const Param* p = q ? GlobalParam(q->parameterNumber) : nullptr;
            if (!p) return Fail();
            // Range parameters report their own bounds; every other kind reports 0 to 1.
            if (p->kind == ParamKind::Range) {
                q->range.min = p->min;
                q->range.max = p->max;
            } else {
                q->range.min = 0.0f;
                q->range.max = 1.0f;
            }
            return UInt(kSuccess);
        }
        case ffgl::kGetThumbnail: return Fail();
        case ffgl::kGetNumFileParameterExtensions: return GlobalParam(index) ? UInt(0) : Fail();
        case ffgl::kGetFileParameterExtension: return FailPtr();
        case ffgl::kGetNumElementSeparators: return GlobalParam(index) ? UInt(0) : Fail();
        case ffgl::kGetSeparatorElementIndex: return Fail();
        case ffgl::kGetParameterGroup: {
            const auto* q = static_cast<const ffgl::GetStringStruct*>(input.PointerValue);
            if (!q || !GlobalParam(q->parameterNumber)) return Fail();
            // The empty string copies no characters and succeeds.
            return WriteString(q, std::string());  // no groups: the host lists parameters flat
        }
        case ffgl::kInstantiateGL:
            return Instantiate(static_cast<const ffgl::FFGLViewportStruct*>(input.PointerValue));
        default: return Fail();
    }
}

// The instance has already been found in the live list, so its effect exists.
FFMixed DispatchInstance(uint32_t code, FFMixed input, Instance* instance) {
    Effect& effect = *instance->effect;
    const uint32_t index = input.UIntValue;
    switch (code) {
        case ffgl::kGetParameterDisplay: {
            const Param* p = effect.ParamAt(index);
            if (!p) return FailPtr();
            FormatParamValue(*p, instance->displayText, sizeof instance->displayText);
            return Ptr(instance->displayText);
        }
        case ffgl::kSetParameter: {
            const auto* q = static_cast<const ffgl::SetParameterStruct*>(input.PointerValue);
            if (!q) return Fail();
            // The new value arrives as float bits in the UInt field and is reinterpreted, not
            // converted.
            const float value = ffgl::FloatFromBits(q->NewParameterValue.UIntValue);
            return UInt(effect.SetParamValue(q->ParameterNumber, value) ? kSuccess : kFail);
        }
        case ffgl::kGetParameter: {
            const Param* p = effect.ParamAt(index);
            return p ? Float(p->value) : Fail();
        }
        // Example: with MaxInputs 2, inputs 0 and 1 report 1 and input 2 reports 0.
        case ffgl::kGetInputStatus: return UInt(index < effect.MaxInputs() ? 1u : 0u);
        case ffgl::kProcessOpenGL: {
            const auto* frame = static_cast<const ffgl::ProcessOpenGLStruct*>(input.PointerValue);
            if (!HasInputTexture(frame)) return Fail();
            return UInt(effect.ProcessOpenGL(*frame));
        }
        // The instance is deleted here, so the function returns at once without touching it again.
        case ffgl::kDeinstantiateGL: return Deinstantiate(instance);
        case ffgl::kSetTime: {
            const auto* seconds = static_cast<const double*>(input.PointerValue);
            // NaN and infinite times never reach the effect.
            if (!seconds || !std::isfinite(*seconds)) return Fail();
            effect.SetHostTime(*seconds);
            return UInt(kSuccess);
        }
        case ffgl::kConnect:
        case ffgl::kDisconnect:
        case ffgl::kSetSampleRate: return UInt(kSuccess);
        case ffgl::kResize: {
            const auto* viewport = static_cast<const ffgl::FFGLViewportStruct*>(input.PointerValue);
            if (!viewport) return Fail();
            effect.Resize(*viewport);
            return UInt(kSuccess);
        }
        case ffgl::kSetParameterElementValue: return Fail();  // option items are fixed
        case ffgl::kSetBeatInfo: {
            const auto* beat = static_cast<const ffgl::SetBeatinfoStruct*>(input.PointerValue);
            if (!beat) return Fail();
            effect.SetBeatInfo(beat->bpm, beat->barPhase);
            return UInt(kSuccess);
        }
        case ffgl::kSetHostInfo: return input.PointerValue ? UInt(kSuccess) : Fail();
        case ffgl::kGetParameterVisibility: return effect.ParamAt(index) ? UInt(1) : Fail();
        case ffgl::kGetParameterEvents: {
            auto* q = static_cast<ffgl::GetParamEventsStruct*>(input.PointerValue);
            if (!q) return Fail();
            // Reporting zero events tells the host no parameter has changed.
            q->numEvents = 0;  // nothing ever changes after the list is shown
            return UInt(kSuccess);
        }
        // Only kCapSetTime can be enabled; any other capability fails.
        case ffgl::kEnablePluginCap: return UInt(index == ffgl::kCapSetTime ? kSuccess : kFail);
        case ffgl::kGetParameterDisplayName: {
            const auto* q = static_cast<const ffgl::GetStringStruct*>(input.PointerValue);
            const Param* p = q ? effect.ParamAt(q->parameterNumber) : nullptr;
            return p ? WriteString(q, p->displayName) : Fail();
        }
        default: return Fail();
    }
}

// Chooses the failure encoding for a missing instance or a caught exception. Only
// kGetParameterDisplay gets the pointer form.
bool ReturnsPointer(uint32_t code) {
    return code == ffgl::kGetParameterDisplay;
}

}  // namespace

FFMixed Dispatch(uint32_t functionCode, FFMixed input, void* instanceHandle) {
    try {
        // Visibility is an instance code, but a query without a handle is answered from the
        // prototype's parameters. It is checked before IsGlobal so it does not fail the handle
        // lookup.
        if (functionCode == ffgl::kGetParameterVisibility && instanceHandle == nullptr) {
            return GlobalParam(input.UIntValue) ? UInt(1) : Fail();
        }
        if (IsGlobal(functionCode)) return DispatchGlobal(functionCode, input);
        Instance* instance = FindInstance(instanceHandle);
        if (instance == nullptr) return ReturnsPointer(functionCode) ? FailPtr() : Fail();
        return DispatchInstance(functionCode, input, instance);
    } catch (...) {
        // Nothing may unwind into the host.
        return ReturnsPointer(functionCode) ? FailPtr() : Fail();
    }
}

// Stores the host's log function in the process state; a null value clears it.
void SetLogCallback(ffgl::LogFn log) { State().log = log; }

}  // namespace host
