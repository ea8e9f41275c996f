// A tiny FFGL effect used only to test the headless host: it answers the
// interface from the plain structs, fills the host viewport with a colour, and
// on request breaks the context-state contract in one known way, so the tests
// can see the host notice.
//
// Parameters: 0 "Level" (standard, default 0.5) sets the red channel;
// 1 "Fault_Mode" (option) picks the fault: None, Leave_Texture (a texture stays
// bound on unit 5), Leave_Viewport (the viewport is changed), Fail_Process
// (process draws nothing and answers FF_FAIL, as a plug-in failing mid-run).
// Each instance owns one texture, released by de-instantiate.

#include <EGL/egl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "headless/gl_types.h"
#include "host/ffgl_abi.h"

namespace {

using namespace ffgl;

// Every GL call the plug-in makes goes through these pointers, which LoadGl fills once and all
// instances share.
struct Gl {
    PFNGLGETINTEGERVPROC GetIntegerv;
    PFNGLENABLEPROC Enable;
    PFNGLDISABLEPROC Disable;
    PFNGLSCISSORPROC Scissor;
    PFNGLCLEARCOLORPROC ClearColor;
    PFNGLCLEARPROC Clear;
    PFNGLVIEWPORTPROC Viewport;
    PFNGLGENTEXTURESPROC GenTextures;
    PFNGLDELETETEXTURESPROC DeleteTextures;
    PFNGLBINDTEXTUREPROC BindTexture;
    PFNGLACTIVETEXTUREPROC ActiveTexture;
};
Gl gl;
// Set only after every entry point was found, so a failed load is tried again at the next
// instantiate.
bool gl_loaded = false;

// Each LOAD asks EGL for "gl" plus the member name (LOAD(Clear) asks for "glClear") and returns
// false at the first null. Earlier pointers stay filled, but gl_loaded stays false.
bool LoadGl() {
    if (gl_loaded) return true;
#define LOAD(Name)                                                                 \
    gl.Name = reinterpret_cast<decltype(gl.Name)>(eglGetProcAddress("gl" #Name)); \
    if (gl.Name == nullptr) return false;
    LOAD(GetIntegerv) LOAD(Enable) LOAD(Disable) LOAD(Scissor) LOAD(ClearColor) LOAD(Clear) LOAD(Viewport)
    LOAD(GenTextures) LOAD(DeleteTextures) LOAD(BindTexture) LOAD(ActiveTexture)
#undef LOAD
    gl_loaded = true;
    return true;
}

// Host-facing parameter indices; kParamCount bounds every index check in plugMain.
constexpr uint32_t kLevel = 0, kFaultMode = 1, kParamCount = 2;
// Labels of Fault_Mode in value order: item 1 is Leave_Texture, item 2 Leave_Viewport, item 3
// Fail_Process (kFailProcess).
const char* const kFaultItems[] = {"None", "Leave_Texture", "Leave_Viewport", "Fail_Process"};
constexpr uint32_t kFaultCount = 4;
constexpr int kFailProcess = 3;

PluginInfoStruct g_info = {2, 1, {'T', 'E', 'S', 'T'}, "Headless Fake", kTypeEffect};
PluginExtendedInfoStruct g_ext = {1, 0, "", "", 0, nullptr};
// Set by initialise and cleared by de-initialise; instantiate refuses while it is false.
bool g_initialised = false;

// values start at the defaults kGetParameterDefault reports (0.5, 0). display holds the text that
// kGetParameterDisplay points the host at, so that pointer stays valid until the next display call
// on the same instance.
struct Instance {
    float values[kParamCount] = {0.5f, 0.0f};
    GLuint texture = 0;
    char display[32] = {};
};

FFMixed Ok() { return MixedUInt(kSuccess); }
FFMixed Bad() { return MixedUInt(kFail); }

// Copies without terminator, as the interface asks of code 50 and 51.
FFMixed WriteString(const GetStringStruct* q, const char* text) {
    // The copy is capped at maxToWrite: "Test" with room for 2 writes "Te". The caller terminates
    // the text.
    if (q == nullptr || q->stringBuffer.address == nullptr) return Bad();
    const size_t n = std::min<size_t>(std::strlen(text), q->stringBuffer.maxToWrite);
    std::memcpy(q->stringBuffer.address, text, n);
    return Ok();
}

FFMixed Process(Instance* in, const ProcessOpenGLStruct* frame) {
    if (frame == nullptr || frame->numInputTextures < 1 || frame->inputTextures == nullptr ||
        frame->inputTextures[0] == nullptr || frame->inputTextures[0]->Handle == 0)
        return Bad();
    // The float is truncated, so any value from 3.0 up to just under 4 selects Fail_Process, which
    // fails before any GL call and leaves the target untouched.
    if (static_cast<int>(in->values[kFaultMode]) == kFailProcess) return Bad();
    GLint bound = -1;
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    // Refuses unless the host's FBO is the one bound for drawing.
    if (static_cast<GLuint>(bound) != frame->HostFBO) return Bad();
    GLint vp[4];
    gl.GetIntegerv(GL_VIEWPORT, vp);
    // The scissor limits Clear to the host viewport rather than the whole framebuffer. Disabling
    // it afterwards leaves that state as the host set it.
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(vp[0], vp[1], vp[2], vp[3]);
    // Red follows Level and green is fixed at 0.25. At Level=1 the test reads 255, 64, 0, 255,
    // since 0.25 × 255 = 63.75 rounds to 64.
    gl.ClearColor(in->values[kLevel], 0.25f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
    // Faults are applied after drawing, so the frame is correct and only the leftover state
    // differs. Case 1 restores unit 0 as active, so the stray binding on unit 5 is the only
    // change.
    switch (static_cast<int>(in->values[kFaultMode])) {
        case 1:
            gl.ActiveTexture(GL_TEXTURE5);
            gl.BindTexture(GL_TEXTURE_2D, in->texture);
            gl.ActiveTexture(GL_TEXTURE0);
            break;
        case 2: gl.Viewport(0, 0, 1, 1); break;
        default: break;
    }
    return Ok();
}

}  // namespace

FFGL_EXPORT void SetLogCallback(LogFn) {}

// The first switch answers calls that need no instance. The second, reached only with a non-null
// instance, answers per-instance calls.
FFGL_EXPORT FFMixed plugMain(uint32_t code, FFMixed input, void* instanceID) {
    Instance* in = static_cast<Instance*>(instanceID);
    // For calls that pass a parameter number or capability, the input is that number.
    const uint32_t index = input.UIntValue;
    switch (code) {
        case kGetInfo: return MixedPtr(&g_info);
        case kGetExtendedInfo: return MixedPtr(&g_ext);
        case kInitialise: g_initialised = true; return Ok();
        case kDeinitialise: g_initialised = false; return Ok();
        case kGetNumParameters: return MixedUInt(kParamCount);
        case kGetParameterName:
            return index == kLevel ? MixedPtr("Level") : index == kFaultMode ? MixedPtr("Fault_Mode") : Bad();
        case kGetParameterDefault: return index < kParamCount ? MixedFloat(index == kLevel ? 0.5f : 0.0f) : Bad();
        case kGetParameterType:
            return index == kLevel ? MixedUInt(kParamStandard) : index == kFaultMode ? MixedUInt(kParamOption) : Bad();
        // The standard parameter has no elements and answers 0 instead of failing.
        case kGetNumParameterElements: return index == kFaultMode ? MixedUInt(kFaultCount) : MixedUInt(0);
        case kGetParameterElementName: {
            auto* q = static_cast<GetParameterElementNameStruct*>(input.PointerValue);
            if (q == nullptr || q->ParameterNumber != kFaultMode || q->ElementNumber >= kFaultCount) return Bad();
            return MixedPtr(kFaultItems[q->ElementNumber]);
        }
        case kGetParameterElementValue: {
            auto* q = static_cast<GetParameterElementValueStruct*>(input.PointerValue);
            if (q == nullptr || q->ParameterNumber != kFaultMode || q->ElementNumber >= kFaultCount) return Bad();
            // Each item's value is its index as a float (item 2 gives 2.0), which matches the 0 to
            // 3 range from kGetRange.
            return MixedFloat(static_cast<float>(q->ElementNumber));
        }
        case kGetRange: {
            auto* q = static_cast<GetRangeStruct*>(input.PointerValue);
            if (q == nullptr || q->parameterNumber >= kParamCount) return Bad();
            q->range = q->parameterNumber == kLevel ? RangeStruct{0, 1} : RangeStruct{0, float(kFaultCount - 1)};
            return Ok();
        }
        case kGetParameterGroup: return WriteString(static_cast<GetStringStruct*>(input.PointerValue), "Test");
        case kGetPluginCaps:
            // Asks for exactly one input frame and accepts host time. Every other capability
            // answers 0.
            return MixedUInt(index == kCapMinInputFrames || index == kCapMaxInputFrames ? 1 : index == kCapSetTime ? 1 : 0);
        case kInstantiateGL: {
            auto* vp = static_cast<FFGLViewportStruct*>(input.PointerValue);
            // Refuses before initialise, without a viewport or with a zero side, or when GL cannot
            // be loaded. That refusal is kFail carried as a pointer.
            if (!g_initialised || vp == nullptr || vp->width == 0 || vp->height == 0 || !LoadGl())
                return MixedPtr(reinterpret_cast<void*>(uintptr_t(kFail)));
            // With nothrow, an allocation failure becomes a fail code instead of an exception.
            Instance* created = new (std::nothrow) Instance();
            if (created == nullptr) return Bad();
            // The texture is used only by the Leave_Texture fault, which leaves it bound.
            gl.GenTextures(1, &created->texture);
            gl.BindTexture(GL_TEXTURE_2D, created->texture);  // gives the name its object
            // Unbinding straight away means instantiating leaves no binding behind.
            gl.BindTexture(GL_TEXTURE_2D, 0);
            return MixedPtr(created);
        }
        default: break;
    }
    if (in == nullptr) return Bad();  // everything below is an instance call
    switch (code) {
        case kDeinstantiateGL:
            // The texture name is read from the instance before the instance is freed.
            gl.DeleteTextures(1, &in->texture);
            delete in;
            return Ok();
        case kProcessOpenGL: return Process(in, static_cast<ProcessOpenGLStruct*>(input.PointerValue));
        case kSetParameter: {
            auto* q = static_cast<SetParameterStruct*>(input.PointerValue);
            if (q == nullptr || q->ParameterNumber >= kParamCount) return Bad();
            // The value arrives as bits in the unsigned field and is reread as a float. It is not
            // range-checked, so Level=2 is stored as sent.
            in->values[q->ParameterNumber] = FloatFromBits(q->NewParameterValue.UIntValue);
            return Ok();
        }
        case kGetParameter: return index < kParamCount ? MixedFloat(in->values[index]) : Bad();
        case kGetParameterDisplay:
            if (index >= kParamCount) return Bad();
            // Two decimals, so 0.5 shows as "0.50".
            std::snprintf(in->display, sizeof in->display, "%.2f", in->values[index]);
            return MixedPtr(in->display);
        case kGetParameterDisplayName: {
            auto* q = static_cast<GetStringStruct*>(input.PointerValue);
            if (q == nullptr || q->parameterNumber >= kParamCount) return Bad();
            // The display name "Fault Mode" differs from the name "Fault_Mode", so a host can be
            // tested on finding a parameter by either.
            return WriteString(q, q->parameterNumber == kLevel ? "Level" : "Fault Mode");
        }
        case kSetTime:
        case kSetBeatInfo:
        // These accept any non-null struct and ignore its contents.
        case kSetHostInfo: return input.PointerValue ? Ok() : Bad();
        default: return Bad();
    }
}
