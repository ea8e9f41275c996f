// FFGL 2.x binary interface: function codes, constants and the plain structs that
// cross the plug-in boundary. Plain C layout only; both the plug-in and the
// headless host include this file, so nothing here may depend on our classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
// The calling convention must match the host's function pointer type on Windows, or the stack is
// unbalanced after each call.
#define FFGL_CALL __stdcall
#define FFGL_EXPORT extern "C" __declspec(dllexport)
#else
#define FFGL_CALL
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace ffgl {

// GL names travel as 32-bit unsigned integers (GLuint) without pulling in GL headers.
using GLname = uint32_t;

// The same 8 bytes carry either a 32-bit value or a pointer; the function code decides which
// member is meaningful.
union FFMixed {
    uint32_t UIntValue;
    void* PointerValue;
};
static_assert(sizeof(FFMixed) == 8, "FFMixed is pointer-sized on 64-bit");

using PlugMainFn = FFMixed(FFGL_CALL*)(uint32_t functionCode, FFMixed inputValue, void* instanceID);
using LogFn = void(FFGL_CALL*)(char*);
using SetLogCallbackFn = void(FFGL_CALL*)(LogFn);

constexpr uint32_t kSuccess = 0;
// kFail is all 32 bits set, and it is also returned widened to a pointer (see IsFailPointer).
constexpr uint32_t kFail = 0xFFFFFFFFu;
constexpr uint32_t kTrue = 1;
constexpr uint32_t kFalse = 0;

// Function codes.
enum Code : uint32_t {
    kGetInfo = 0,
    kDeinitialise = 2,
    kGetNumParameters = 4,
    kGetParameterName = 5,
    kGetParameterDefault = 6,
    kGetParameterDisplay = 7,
    kSetParameter = 8,
    kGetParameter = 9,
    kGetPluginCaps = 10,
    kGetExtendedInfo = 13,
    kGetParameterType = 15,
    kGetInputStatus = 16,
    kProcessOpenGL = 17,
    kInstantiateGL = 18,
    kDeinstantiateGL = 19,
    kSetTime = 20,
    kConnect = 21,
    kDisconnect = 22,
    kResize = 23,
    kGetNumParameterElements = 31,
    kGetParameterUsage = 32,
    kGetPluginShortName = 33,
    kInitialise = 34,
    kGetParameterElementName = 35,
    kGetParameterElementValue = 36,
    kSetParameterElementValue = 37,
    kSetBeatInfo = 38,
    kSetHostInfo = 39,
    kSetSampleRate = 40,
    kGetRange = 41,
    kGetThumbnail = 42,
    kGetNumFileParameterExtensions = 43,
    kGetFileParameterExtension = 44,
    kGetParameterVisibility = 45,
    kGetParameterEvents = 46,
    kGetNumElementSeparators = 47,
    kGetSeparatorElementIndex = 48,
    kEnablePluginCap = 49,
    kGetParameterGroup = 50,
    kGetParameterDisplayName = 51,
};

enum PluginType : uint32_t { kTypeEffect = 0, kTypeSource = 1, kTypeMixer = 2 };

// These are capability numbers the host asks about through kGetPluginCaps; kCapMinInputFrames and
// kCapMaxInputFrames are answered with a count rather than true or false.
enum Capability : uint32_t {
    kCapSetTime = 5,
    kCapMinInputFrames = 10,
    kCapMaxInputFrames = 11,
    kCapTopLeftTextureOrientation = 16,
};

enum ParamType : uint32_t {
    kParamBoolean = 0,
    kParamEvent = 1,
    kParamRed = 2,
    kParamGreen = 3,
    kParamBlue = 4,
    kParamX = 5,
    kParamY = 6,
    kParamStandard = 10,
    kParamOption = 11,
    kParamBuffer = 12,
    kParamInteger = 13,
    kParamFile = 14,
    kParamText = 100,
    kParamHue = 200,
    kParamSaturation = 201,
    kParamBrightness = 202,
    kParamAlpha = 203,
};

// These are bit flags that combine, so 0x06 reports both a display name change and a value change
// for one parameter.
enum ParamEventFlag : uint64_t { kEventVisibility = 0x01, kEventDisplayName = 0x02, kEventValue = 0x04 };

// 4+4+4+16+4 bytes with no padding gives the pinned 32; the ID and name are fixed-size character
// arrays, not pointers.
struct PluginInfoStruct {
    uint32_t APIMajorVersion;
    uint32_t APIMinorVersion;
    char PluginUniqueID[4];
    char PluginName[16];
    uint32_t PluginType;
};

// Two uint32 fields put the first pointer at offset 8; the uint32 at 24 is padded to 32 for the
// last pointer, giving 40.
struct PluginExtendedInfoStruct {
    uint32_t PluginMajorVersion;
    uint32_t PluginMinorVersion;
    const char* Description;
    const char* About;
    uint32_t FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

// The uint32 is padded to 8 so the pointer-sized FFMixed sits at offset 8.
struct SetParameterStruct {
    uint32_t ParameterNumber;
    FFMixed NewParameterValue;
};

struct SetBeatinfoStruct {
    float bpm;
    float barPhase;
};

struct SetHostinfoStruct {
    const char* name;
    const char* version;
};

struct RangeStruct {
    float min;
    float max;
};

// RangeStruct holds only floats, so it follows the uint32 with no padding, giving 12 bytes.
struct GetRangeStruct {
    uint32_t parameterNumber;
    RangeStruct range;
};

struct StringBufferStruct {
    char* address;
    uint32_t maxToWrite;
};

// StringBufferStruct is 16 bytes (a pointer plus a padded uint32) and sits at offset 8 after the
// padded parameter number.
struct GetStringStruct {
    uint32_t parameterNumber;
    StringBufferStruct stringBuffer;
};

struct GetThumbnailStruct {
    uint32_t width;
    uint32_t height;
    void* rgbaPixelBuffer;
};

struct FFGLViewportStruct {
    GLname x, y, width, height;
};

// All fields are 32-bit, so the struct is exactly 20 bytes with no trailing padding.
struct FFGLTextureStruct {
    uint32_t Width;
    uint32_t Height;
    uint32_t HardwareWidth;
    uint32_t HardwareHeight;
    GLname Handle;
};

// inputTextures points to an array of numInputTextures pointers; padding puts it at offset 8, and
// HostFBO at 16 is padded to 24.
struct ProcessOpenGLStruct {
    uint32_t numInputTextures;
    FFGLTextureStruct** inputTextures;
    GLname HostFBO;
};

struct GetParameterElementNameStruct {
    uint32_t ParameterNumber;
    uint32_t ElementNumber;
};
using GetParameterElementValueStruct = GetParameterElementNameStruct;

struct SetParameterElementValueStruct {
    uint32_t ParameterNumber;
    uint32_t ElementNumber;
    FFMixed NewParameterValue;
};

struct GetSeparatorElementIndexStruct {
    uint32_t ParameterNumber;
    uint32_t SeparatorIndex;
};

struct GetFileParameterExtensionStruct {
    uint32_t ParameterNumber;
    uint32_t ExtensionNumber;
};

// eventFlags is 64-bit, so ParameterNumber is padded to 8 bytes.
struct ParamEventStruct {
    uint32_t ParameterNumber;
    uint64_t eventFlags;
};

struct GetParamEventsStruct {
    uint32_t numEvents;
    ParamEventStruct* events;
};

// A mismatch here is a crash in a real host, so the layout is pinned.
static_assert(sizeof(PluginInfoStruct) == 32, "PluginInfoStruct");
static_assert(sizeof(PluginExtendedInfoStruct) == 40, "PluginExtendedInfoStruct");
static_assert(offsetof(PluginExtendedInfoStruct, Description) == 8, "Description offset");
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32, "ExtendedData offset");
static_assert(sizeof(SetParameterStruct) == 16, "SetParameterStruct");
static_assert(sizeof(SetBeatinfoStruct) == 8, "SetBeatinfoStruct");
static_assert(sizeof(SetHostinfoStruct) == 16, "SetHostinfoStruct");
static_assert(sizeof(RangeStruct) == 8, "RangeStruct");
static_assert(sizeof(GetRangeStruct) == 12, "GetRangeStruct");
static_assert(sizeof(StringBufferStruct) == 16, "StringBufferStruct");
static_assert(sizeof(GetStringStruct) == 24, "GetStringStruct");
static_assert(offsetof(GetStringStruct, stringBuffer) == 8, "stringBuffer offset");
static_assert(sizeof(GetThumbnailStruct) == 16, "GetThumbnailStruct");
static_assert(offsetof(GetThumbnailStruct, rgbaPixelBuffer) == 8, "rgbaPixelBuffer offset");
static_assert(sizeof(FFGLViewportStruct) == 16, "FFGLViewportStruct");
static_assert(sizeof(FFGLTextureStruct) == 20, "FFGLTextureStruct");
static_assert(sizeof(ProcessOpenGLStruct) == 24, "ProcessOpenGLStruct");
static_assert(offsetof(ProcessOpenGLStruct, inputTextures) == 8, "inputTextures offset");
static_assert(offsetof(ProcessOpenGLStruct, HostFBO) == 16, "HostFBO offset");
static_assert(sizeof(GetParameterElementNameStruct) == 8, "GetParameterElementNameStruct");
static_assert(sizeof(SetParameterElementValueStruct) == 16, "SetParameterElementValueStruct");
static_assert(sizeof(GetSeparatorElementIndexStruct) == 8, "GetSeparatorElementIndexStruct");
static_assert(sizeof(GetFileParameterExtensionStruct) == 8, "GetFileParameterExtensionStruct");
static_assert(sizeof(ParamEventStruct) == 16, "ParamEventStruct");
static_assert(sizeof(GetParamEventsStruct) == 16, "GetParamEventsStruct");
static_assert(offsetof(GetParamEventsStruct, events) == 8, "events offset");

// Clearing the pointer first zeroes the upper 4 bytes on 64-bit, so a host reading all 8 bytes
// sees exactly v.
inline FFMixed MixedUInt(uint32_t v) {
    FFMixed m;
    m.PointerValue = nullptr;
    m.UIntValue = v;
    return m;
}

// The const is cast away only because the union holds a non-const pointer; the host receives the
// address unchanged.
inline FFMixed MixedPtr(const void* p) {
    FFMixed m;
    m.PointerValue = const_cast<void*>(p);
    return m;
}

// A float travels as its 32 IEEE bits.
inline FFMixed MixedFloat(float f) {
    // The memcpy copies the bits without aliasing the float through an integer type; 1.0f travels
    // as 0x3F800000.
    uint32_t bits;
    static_assert(sizeof(bits) == sizeof(f), "float is 32-bit");
    std::memcpy(&bits, &f, sizeof bits);
    return MixedUInt(bits);
}

// This reverses MixedFloat, so FloatFromBits(0x3F800000) gives 1.0f.
inline float FloatFromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Pointer results signal failure with null or FF_FAIL widened to a pointer.
inline bool IsFailPointer(const void* p) {
    // kFail widens with zero extension, so only the pointer value 0xFFFFFFFF counts as failure,
    // not an all-ones 64-bit pointer.
    return p == nullptr || reinterpret_cast<uintptr_t>(p) == static_cast<uintptr_t>(kFail);
}

}  // namespace ffgl
