/*
 * Builds the input of every host call but process from the fuzzer's bytes. BuildInput reads what a
 * code needs, puts any struct into the Arena as its own exact-size block, and fills a CallInput
 * with what the answer check reads afterwards: the index, element, string buffer, range or events
 * struct, and a text for the call log. Pointer codes read their null choice first. Every pointer
 * code except 50 and 51 then reads its fields even when null was chosen. A null choice leaves the
 * switch by break, which gives a null pointer and the text "null". GuardIntact is called after the
 * call to see whether a string buffer was overrun.
 */
#include "fuzz/call_builder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace fuzz {
namespace {

using ffgl::MixedPtr;
using ffgl::MixedUInt;

// Nine significant digits print any two different floats differently in the log; a double time is
// rounded to nine digits.
std::string Num(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.9g", v);
    return s;
}

// Sixteen bytes hold "0x", up to eight hex digits and the terminating nul.
std::string Hex(uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%X", v);
    return s;
}

// One byte in sixteen hands a pointer code null.
bool NullPointer(ByteReader& bytes) { return bytes.U8() < 16; }

// Code 20's seconds: running on, stalling, going back, jumping, or a value no
// clock gives.
double HostTime(ByteReader& bytes, double last) {
    // One byte picks the kind of time: 0..127 runs on, 128..191 goes back, and 192..255 picks one
    // of twelve fixed or raw values.
    const uint8_t b = bytes.U8();
    // Runs on by b/60 seconds; for example b = 30 adds 0.5 s to the last time.
    if (b < 128) return last + b / 60.0;
    // Goes back by (b - 128)/8 seconds; for example b = 136 takes 1.0 s off.
    if (b < 192) return last - (b - 128) / 8.0;
    switch (b % 12) {
        case 0: return 0.0;
        case 1: return -1.0;
        case 2: return 1e9;
        case 3: return 1e300;
        case 4: return -1e300;
        case 5: return std::numeric_limits<double>::quiet_NaN();
        case 6: return std::numeric_limits<double>::infinity();
        case 7: return -std::numeric_limits<double>::infinity();
        case 8: return std::numeric_limits<double>::denorm_min();
        case 9: return 4096.0 - 1.0 / 120.0;
        // Stalls: the same time as last.
        case 10: return last;
        default: {
            // Reads eight more bytes, low word first, as the raw bits of a double, so any value,
            // NaN payloads included, can occur.
            uint64_t bits = bytes.U32();
            bits |= static_cast<uint64_t>(bytes.U32()) << 32;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
    }
}

// A short host string (or null) for code 39.
const char* HostText(ByteReader& bytes, Arena& arena) {
    // Byte values 0..31 give null; any other value gives a length of n % 24, so 0..23 characters.
    const uint8_t n = bytes.U8();
    if (n < 32) return nullptr;
    const size_t len = n % 24;
    // The block holds exactly the characters and their nul, so a read past the nul goes outside
    // the block.
    char* s = reinterpret_cast<char*>(arena.Bytes(len + 1));
    // Setting the low bit makes every character non-zero, so the string ends only at the nul
    // written after it.
    for (size_t i = 0; i < len; ++i) s[i] = static_cast<char>(bytes.U8() | 1);
    s[len] = '\0';
    return s;
}

// Codes 50/51: a buffer of maxToWrite characters (or none) plus guard bytes.
void StringRequest(ByteReader& bytes, Arena& arena, CallInput& in) {
    // The struct comes from Arena::New, which value-initialises it, so the address stays null
    // unless a buffer is added below.
    auto* q = arena.New<ffgl::GetStringStruct>();
    // The same index goes into the struct and into the CallInput, so the check sees what the
    // plug-in was asked.
    q->parameterNumber = in.index = bytes.Index();
    const uint8_t b = bytes.U8();
    // For example b = 45 gives 5 characters, b = 230 gives 255, and b = 250 gives 0.
    const uint32_t maxToWrite = b < 224 ? b % 40 : (b < 240 ? 255 : 0);
    const bool noAddress = bytes.U8() < 16;
    q->stringBuffer.maxToWrite = maxToWrite;
    // With no buffer, in.stringBuffer stays null, so GuardIntact has nothing to check and passes.
    if (!noAddress) {
        // The whole block, writable part included, is filled with the guard byte, so only the
        // bytes after maxToWrite are checked later.
        uint8_t* buffer = arena.Bytes(maxToWrite + kGuardBytes);
        std::memset(buffer, kGuardByte, maxToWrite + kGuardBytes);
        q->stringBuffer.address = reinterpret_cast<char*>(buffer);
        in.stringBuffer = q->stringBuffer.address;
        in.maxToWrite = maxToWrite;
    }
    in.value = MixedPtr(q);
    in.text = "param " + std::to_string(in.index) + ", maxToWrite " + std::to_string(maxToWrite) +
              (noAddress ? ", no buffer" : "");
}

}  // namespace

CallInput BuildInput(uint32_t code, ByteReader& bytes, Arena& arena, double& lastTime) {
    CallInput in;
    switch (code) {
        // Codes whose input is an index or a capability code.
        case ffgl::kGetParameterName: case ffgl::kGetParameterDefault: case ffgl::kGetParameterDisplay:
        case ffgl::kGetParameter: case ffgl::kGetPluginCaps: case ffgl::kGetParameterType:
        case ffgl::kGetInputStatus: case ffgl::kGetNumParameterElements: case ffgl::kGetParameterUsage:
        case ffgl::kGetNumFileParameterExtensions: case ffgl::kGetParameterVisibility:
        case ffgl::kGetNumElementSeparators: case ffgl::kEnablePluginCap: case ffgl::kSetSampleRate:
            // Index() is mostly 0..47 and sometimes an extreme 32-bit value; for code 40 that
            // number is the rate itself.
            in.index = bytes.Index();
            in.value = MixedUInt(in.index);
            in.text = std::to_string(in.index);
            return in;

        case ffgl::kSetParameter: {
            // The null choice comes first and the index and value are read anyway, so the same
            // bytes after it mean the same thing whether or not null is chosen.
            in.pointerNull = NullPointer(bytes);
            in.index = bytes.Index();
            in.floatValue = bytes.Float();
            if (in.pointerNull) break;
            auto* q = arena.New<ffgl::SetParameterStruct>();
            q->ParameterNumber = in.index;
            q->NewParameterValue = ffgl::MixedFloat(in.floatValue);
            in.value = MixedPtr(q);
            in.text = "param " + std::to_string(in.index) + " = " + Num(in.floatValue);
            return in;
        }
        case ffgl::kSetParameterElementValue: {
            in.pointerNull = NullPointer(bytes);
            in.index = bytes.Index();
            in.element = bytes.Index();
            in.floatValue = bytes.Float();
            if (in.pointerNull) break;
            auto* q = arena.New<ffgl::SetParameterElementValueStruct>();
            q->ParameterNumber = in.index;
            q->ElementNumber = in.element;
            q->NewParameterValue = ffgl::MixedFloat(in.floatValue);
            in.value = MixedPtr(q);
            in.text = "param " + std::to_string(in.index) + " element " + std::to_string(in.element) + " = " +
                      Num(in.floatValue);
            return in;
        }
        case ffgl::kGetParameterElementName: case ffgl::kGetParameterElementValue:
        case ffgl::kGetSeparatorElementIndex: case ffgl::kGetFileParameterExtension: {
            // Four structs of the same layout: two 32-bit numbers.
            in.pointerNull = NullPointer(bytes);
            in.index = bytes.Index();
            in.element = bytes.Index();
            if (in.pointerNull) break;
            auto* q = arena.New<ffgl::GetParameterElementNameStruct>();
            q->ParameterNumber = in.index;
            q->ElementNumber = in.element;
            in.value = MixedPtr(q);
            in.text = "param " + std::to_string(in.index) + " element " + std::to_string(in.element);
            return in;
        }
        case ffgl::kInstantiateGL: case ffgl::kResize: {
            in.pointerNull = NullPointer(bytes);
            // The viewport is filled on the stack first, so its bytes are read even when null is
            // chosen, and is copied into an exact-size block only if a pointer is sent.
            ffgl::FFGLViewportStruct v{};
            v.x = bytes.Origin();
            v.y = bytes.Origin();
            v.width = bytes.Dimension();
            v.height = bytes.Dimension();
            if (in.pointerNull) break;
            auto* q = arena.New<ffgl::FFGLViewportStruct>();
            *q = v;
            in.value = MixedPtr(q);
            in.text = "viewport " + std::to_string(v.x) + "," + std::to_string(v.y) + " " + std::to_string(v.width) +
                      "x" + std::to_string(v.height);
            return in;
        }
        case ffgl::kSetTime: {
            in.pointerNull = NullPointer(bytes);
            const double t = HostTime(bytes, lastTime);
            if (in.pointerNull) break;
            // Only a finite time sent by pointer becomes the base of the next relative step; after
            // a NaN or infinity, time runs on from the last finite value.
            if (std::isfinite(t)) lastTime = t;
            auto* q = arena.New<double>();
            *q = t;
            in.value = MixedPtr(q);
            in.text = Num(t) + " s";
            return in;
        }
        case ffgl::kSetBeatInfo: {
            in.pointerNull = NullPointer(bytes);
            // The condition byte is read first, then the chosen branch reads its own bytes; for
            // example bytes 10 and 60 give 120 bpm.
            const float bpm = bytes.U8() < 128 ? 60.0f + bytes.U8() : bytes.Float();
            const float phase = bytes.Float();
            if (in.pointerNull) break;
            auto* q = arena.New<ffgl::SetBeatinfoStruct>();
            q->bpm = bpm;
            q->barPhase = phase;
            in.value = MixedPtr(q);
            in.text = "bpm " + Num(bpm) + ", bar phase " + Num(phase);
            return in;
        }
        case ffgl::kSetHostInfo: {
            in.pointerNull = NullPointer(bytes);
            const char* name = HostText(bytes, arena);
            const char* version = HostText(bytes, arena);
            if (in.pointerNull) break;
            auto* q = arena.New<ffgl::SetHostinfoStruct>();
            q->name = name;
            q->version = version;
            in.value = MixedPtr(q);
            // A null string is logged as "(null)".
            in.text = std::string("host ") + (name ? name : "(null)") + " " + (version ? version : "(null)");
            return in;
        }
        case ffgl::kGetRange: {
            in.pointerNull = NullPointer(bytes);
            in.index = bytes.Index();
            if (in.pointerNull) break;
            auto* q = arena.New<ffgl::GetRangeStruct>();
            q->parameterNumber = in.index;
            // Min and max start as NaN, so a field the plug-in leaves alone still reads as NaN
            // after the call.
            q->range.min = q->range.max = std::numeric_limits<float>::quiet_NaN();
            in.range = q;
            in.value = MixedPtr(q);
            in.text = "param " + std::to_string(in.index);
            return in;
        }
        case ffgl::kGetThumbnail: {
            in.pointerNull = NullPointer(bytes);
            // Each side is 0..8 pixels.
            const uint32_t w = bytes.U8() % 9, h = bytes.U8() % 9;
            const bool withBuffer = bytes.U8() >= 128;
            if (in.pointerNull) break;
            auto* q = arena.New<ffgl::GetThumbnailStruct>();
            q->width = w;
            q->height = h;
            // Four bytes per pixel; a zero-size buffer still gets a one-byte block from Bytes, so
            // the pointer is not null.
            q->rgbaPixelBuffer = withBuffer ? arena.Bytes(size_t(w) * h * 4) : nullptr;
            in.value = MixedPtr(q);
            in.text = std::to_string(w) + "x" + std::to_string(h) + (withBuffer ? " with buffer" : " size query");
            return in;
        }
        case ffgl::kGetParameterEvents: {
            in.pointerNull = NullPointer(bytes);
            // Room for 0..5 events; 0 leaves the events pointer null, which makes the call a count
            // query.
            const uint32_t capacity = bytes.U8() % 6;
            // Byte values below 200 claim the real capacity; the rest claim an Index() value,
            // which can be far larger.
            const uint32_t claimed = bytes.U8() < 200 ? capacity : bytes.Index();
            if (in.pointerNull) break;
            auto* q = arena.New<ffgl::GetParamEventsStruct>();
            q->numEvents = claimed;
            q->events = capacity > 0 ? reinterpret_cast<ffgl::ParamEventStruct*>(
                                           arena.Bytes(sizeof(ffgl::ParamEventStruct) * capacity))
                                     : nullptr;
            // A host that says it has room for more than it has is broken beyond
            // any plug-in's help; the claim never exceeds the buffer.
            if (q->events != nullptr && q->numEvents > capacity) q->numEvents = capacity;
            in.events = q;
            // For example capacity 3 with a claim of 40 is cut to 3; capacity 0 with a claim of 7
            // keeps 7 in the struct but records 0.
            in.eventCapacity = q->events != nullptr ? q->numEvents : 0;
            in.value = MixedPtr(q);
            in.text = "room for " + std::to_string(in.eventCapacity) + (q->events ? "" : ", count query");
            return in;
        }
        case ffgl::kGetParameterGroup: case ffgl::kGetParameterDisplayName:
            in.pointerNull = NullPointer(bytes);
            // Unlike the other pointer codes, a null choice reads no more bytes here.
            if (in.pointerNull) break;
            StringRequest(bytes, arena, in);
            return in;

        default: {
            // No input (0, 2, 4, 13, 19, 21, 22, 33, 34) or a code outside the
            // interface: any value, since the plug-in must not look at it.
            const uint32_t raw = bytes.U8() < 240 ? 0 : bytes.U32();
            in.value = MixedUInt(raw);
            // A zero value leaves the log text empty.
            if (raw != 0) in.text = Hex(raw);
            return in;
        }
    }
    // Reached only by break, when a pointer code chose null.
    in.value = MixedPtr(nullptr);
    in.text = "null";
    return in;
}

bool GuardIntact(const CallInput& input) {
    // A call with no host string buffer has no guard, so it always passes.
    if (input.stringBuffer == nullptr) return true;
    // The guard starts right after the maxToWrite writable characters; for example with maxToWrite
    // 5, bytes 5 to 20 must still hold the guard byte.
    const auto* guard = reinterpret_cast<const uint8_t*>(input.stringBuffer) + input.maxToWrite;
    for (uint32_t i = 0; i < kGuardBytes; ++i)
        if (guard[i] != kGuardByte) return false;
    return true;
}

}  // namespace fuzz
