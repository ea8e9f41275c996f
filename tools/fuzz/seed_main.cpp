// nacrel-fuzz-seeds DIR: writes the seed corpus, sessions a host really plays
// (and the bad ones it must survive), in the byte format fuzz_host.h reads.
// The committed corpus in tools/fuzz/corpus/ is this program's output; run it
// again after changing the format.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "host/ffgl_abi.h"

namespace {

using namespace fuzz;

class Seed {
public:
    // A call: code byte and instance byte.
    Seed& Call(uint32_t code, uint8_t instance = kNullInstance) {
        bytes_.push_back(code == ffgl::kProcessOpenGL ? kCodeFrame : static_cast<uint8_t>(code));
        bytes_.push_back(instance);
        return *this;
    }
    Seed& Byte(uint8_t b) {
        bytes_.push_back(b);
        return *this;
    }
    Seed& Present() { return Byte(200); }  // a pointer code gets its struct
    Seed& Null() { return Byte(0); }       // ... or null
    Seed& Index(uint32_t i) { return Byte(static_cast<uint8_t>(i)); }  // i < 48
    Seed& Unit(float v) { return Byte(static_cast<uint8_t>(v * 127.0f + 0.5f)); }  // 0..1
    Seed& FloatSpecial(int i) { return Byte(static_cast<uint8_t>(128 + i)); }  // ByteReader::Float's table
    Seed& Dim(uint32_t d) { return Byte(static_cast<uint8_t>(d)); }             // d <= 64
    Seed& DimSpecial(int i) { return Byte(static_cast<uint8_t>(216 + i)); }     // 0, 16384, 16385, ...

    Seed& NoInput() { return Byte(0); }
    Seed& Viewport(uint32_t w, uint32_t h) { return Present().Byte(0).Byte(0).Dim(w).Dim(h); }
    Seed& Instantiate(uint32_t w = 64, uint32_t h = 36) { return Call(ffgl::kInstantiateGL).Viewport(w, h); }
    Seed& Time(uint8_t forward) { return Byte(200).Byte(forward); }  // last + forward/60 s
    Seed& SetParam(uint8_t instance, uint32_t index, float unit) {
        return Call(ffgl::kSetParameter, instance).Present().Index(index).Unit(unit);
    }
    // A frame into the host's target with a truthful performer picture.
    Seed& Frame(uint8_t instance, uint8_t w = 63, uint8_t h = 35) {
        return Call(ffgl::kProcessOpenGL, instance).FrameArgs(w, h);
    }
    Seed& FrameArgs(uint8_t w = 63, uint8_t h = 35) {
        Byte(0).Byte(0);                      // host target, default viewport
        Byte(200).Byte(0).Byte(0).Byte(100);  // a frame, host FBO, one input, a list
        return Byte(100).Byte(0).Byte(w).Byte(h).Byte(0).Byte(0).Byte(200);  // picture, sizes, the truth
    }
    // A plain, valid input for any code (the bytes call_builder.cpp reads).
    Seed& Args(uint32_t code) {
        switch (code) {
            case ffgl::kProcessOpenGL: return FrameArgs();
            case ffgl::kGetParameterName: case ffgl::kGetParameterDefault: case ffgl::kGetParameterDisplay:
            case ffgl::kGetParameter: case ffgl::kGetPluginCaps: case ffgl::kGetParameterType:
            case ffgl::kGetInputStatus: case ffgl::kGetNumParameterElements: case ffgl::kGetParameterUsage:
            case ffgl::kGetNumFileParameterExtensions: case ffgl::kGetParameterVisibility:
            case ffgl::kGetNumElementSeparators: case ffgl::kEnablePluginCap: case ffgl::kSetSampleRate:
                return Index(1);
            case ffgl::kSetParameter: return Present().Index(1).Unit(0.5f);
            case ffgl::kSetParameterElementValue: return Present().Index(0).Index(1).Unit(0.5f);
            case ffgl::kGetParameterElementName: case ffgl::kGetParameterElementValue:
            case ffgl::kGetSeparatorElementIndex: case ffgl::kGetFileParameterExtension:
                return Present().Index(0).Index(1);
            case ffgl::kInstantiateGL: case ffgl::kResize: return Viewport(32, 18);
            case ffgl::kSetTime: return Time(1);
            case ffgl::kSetBeatInfo: return Present().Byte(0).Byte(60).Unit(0.25f);
            case ffgl::kSetHostInfo: return Present().Byte(0).Byte(0);
            case ffgl::kGetRange: return Present().Index(1);
            case ffgl::kGetThumbnail: return Present().Byte(4).Byte(4).Byte(200);
            case ffgl::kGetParameterEvents: return Present().Byte(2).Byte(0);
            case ffgl::kGetParameterGroup: case ffgl::kGetParameterDisplayName:
                return Present().Index(1).Byte(8).Byte(100);
            default: return NoInput();
        }
    }
    // A frame whose one input is of texture `kind` (host_frame.cpp), possibly described with lies.
    Seed& FrameOf(uint8_t instance, uint8_t kind, bool lie = false, std::vector<uint8_t> lies = {}) {
        Call(ffgl::kProcessOpenGL, instance).Byte(0).Byte(0);
        Byte(200).Byte(0).Byte(0).Byte(100);
        Byte(100).Byte(kind).Byte(31).Byte(17).Byte(3).Byte(5);
        if (kind == 9) Byte(0x39).Byte(0x05).Byte(0).Byte(0);  // the texture number
        if (!lie) return Byte(200);
        Byte(0);
        for (uint8_t b : lies) Byte(b);
        return *this;
    }
    Seed& End(uint8_t instance) { return Call(ffgl::kDeinstantiateGL, instance).NoInput(); }

    void Write(const std::string& dir, const std::string& name) const {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
        std::printf("%s/%s: %zu bytes\n", dir.c_str(), name.c_str(), bytes_.size());
    }

private:
    std::vector<uint8_t> bytes_;
};

// The host's usual order: info, initialise, the parameter list, one instance,
// frames with time, beat and parameter changes, de-instantiate.
Seed Show() {
    Seed s;
    s.Call(ffgl::kGetInfo).NoInput().Call(ffgl::kInitialise).NoInput().Call(ffgl::kGetNumParameters).NoInput();
    for (uint32_t i = 0; i < 4; ++i) {
        s.Call(ffgl::kGetParameterName).Index(i).Call(ffgl::kGetParameterDefault).Index(i);
        s.Call(ffgl::kGetParameterType).Index(i).Call(ffgl::kGetNumParameterElements).Index(i);
        s.Call(ffgl::kGetRange).Present().Index(i);
    }
    s.Instantiate();
    for (int f = 0; f < 6; ++f) {
        s.Call(ffgl::kSetTime, kSlot0).Time(2);
        s.Call(ffgl::kSetBeatInfo, kSlot0).Present().Byte(0).Byte(60).Unit(f / 6.0f);
        if (f == 2) s.SetParam(kSlot0, 2, 0.5f);
        s.Frame(kSlot0);
    }
    return s.End(kSlot0);
}

// Three instances, a fourth refused, resizes to nothing and to the largest
// viewport, frames in between, one instance going while the others render.
Seed Instances() {
    Seed s;
    s.Call(ffgl::kInitialise).NoInput();
    s.Instantiate(64, 64).Instantiate(32, 18).Instantiate(16, 16).Instantiate(8, 8);
    s.Frame(kSlot0).Frame(kSlot1).Frame(kSlot2, 15, 15);
    s.Call(ffgl::kResize, kSlot0).Present().Byte(0).Byte(0).DimSpecial(0).DimSpecial(0);
    s.Frame(kSlot0);
    s.Call(ffgl::kResize, kSlot1).Present().Byte(0).Byte(0).DimSpecial(1).DimSpecial(1);
    s.Frame(kSlot1);
    s.End(kSlot1).Frame(kSlot0).Frame(kSlot2);
    s.Call(ffgl::kSetTime, kStaleInstance).Time(5).Frame(kStaleInstance).End(kStaleInstance);
    return s;
}

// Frames a careful plug-in must refuse or survive: no frame, no inputs, a
// null list, and each kind of bad texture.
Seed BadFrames() {
    Seed s;
    s.Instantiate();
    s.Call(ffgl::kProcessOpenGL, kSlot0).Byte(0).Byte(0).Byte(0);                      // null frame
    s.Call(ffgl::kProcessOpenGL, kSlot0).Byte(0).Byte(0).Byte(200).Byte(0).Byte(200);  // no inputs
    s.Byte(100);
    s.Call(ffgl::kProcessOpenGL, kSlot0).Byte(0).Byte(0).Byte(200).Byte(0).Byte(0).Byte(0);  // null list
    for (uint8_t kind = 3; kind <= 9; ++kind) s.FrameOf(kSlot0, kind);
    s.Frame(kSlot0);
    return s.End(kSlot0);
}

// Descriptions that lie: zero sizes, hardware smaller than the picture, sizes
// past any driver's limit or negative as signed numbers.
Seed LyingSizes() {
    Seed s;
    s.Instantiate();
    s.FrameOf(kSlot0, 0, true, {0, 0, 0, 0});
    s.FrameOf(kSlot0, 0, true, {64, 64, 8, 8});
    s.FrameOf(kSlot0, 0, true, {1, 1, 1, 1});
    s.FrameOf(kSlot0, 0, true, {220, 221, 222, 223});
    s.FrameOf(kSlot0, 0, true, {222, 222, 1, 1});
    s.Frame(kSlot0);
    return s.End(kSlot0);
}

// Host time that stalls, runs backwards, jumps, and is not a number.
Seed Clock() {
    Seed s;
    s.Instantiate();
    s.Call(ffgl::kSetTime, kSlot0).Time(10).Frame(kSlot0);
    s.Call(ffgl::kSetTime, kSlot0).Time(0).Frame(kSlot0);
    s.Call(ffgl::kSetTime, kSlot0).Byte(200).Byte(190).Frame(kSlot0);  // 7.75 s back
    for (uint8_t special = 0; special < 12; ++special) s.Call(ffgl::kSetTime, kSlot0).Byte(200).Byte(192 + special);
    s.Frame(kSlot0);
    s.Call(ffgl::kSetTime, kSlot0).Null().Byte(0);
    s.Call(ffgl::kSetBeatInfo, kSlot0).Present().Byte(200).FloatSpecial(14).FloatSpecial(12);
    s.Frame(kSlot0);
    return s.End(kSlot0);
}

// Every parameter set to the values a host must not send, read back, shown.
Seed Parameters() {
    Seed s;
    s.Instantiate();
    for (uint32_t i = 0; i < 40; ++i) {
        s.Call(ffgl::kSetParameter, kSlot0).Present().Index(i).FloatSpecial(static_cast<int>(i % 18));
        s.Call(ffgl::kGetParameter, kSlot0).Index(i).Call(ffgl::kGetParameterDisplay, kSlot0).Index(i);
        s.Call(ffgl::kGetParameterDisplayName, kSlot0).Present().Index(i).Byte(static_cast<uint8_t>(i % 5)).Byte(100);
        s.Call(ffgl::kGetParameterElementName).Present().Index(i).Index(i % 7);
        s.Call(ffgl::kGetParameterVisibility, i % 2 ? kSlot0 : kNullInstance).Index(i);
    }
    s.Frame(kSlot0);
    for (uint32_t i = 0; i < 40; ++i) s.SetParam(kSlot0, i, (i % 5) / 4.0f);
    s.Frame(kSlot0).Frame(kSlot0);
    s.Call(ffgl::kGetParameterGroup).Present().Index(3).Byte(0).Byte(0);
    s.Call(ffgl::kGetParameterEvents, kSlot0).Present().Byte(3).Byte(0);
    s.Call(ffgl::kSetParameterElementValue, kSlot0).Present().Index(0).Index(1).Unit(1.0f);
    return s.End(kSlot0);
}

// Every parameter at once at the extremes a float can carry, a frame after
// each: values far outside every range, which the plug-in accepts as finite.
Seed Extremes() {
    Seed s;
    s.Instantiate();
    const int specials[] = {7, 8, 9, 10, 17};  // 1e30, -1e30, the largest, the lowest, 2^24 + 1
    for (int special : specials) {
        for (uint32_t i = 0; i < 30; ++i) s.Call(ffgl::kSetParameter, kSlot0).Present().Index(i).FloatSpecial(special);
        s.Frame(kSlot0);
    }
    return s.End(kSlot0);
}

// Instance calls with handles that are not instances, every code once, the
// plug-in de-initialised while an instance lives.
Seed Handles() {
    Seed s;
    s.Instantiate();
    const uint8_t handles[] = {kNullInstance, kForeignInstance, kFailInstance, kSlot1};
    for (uint8_t h : handles) {
        for (uint32_t code = 0; code < kCodeFrame; ++code) {
            if (code == ffgl::kInstantiateGL) continue;
            s.Call(code, h).Args(code);
        }
    }
    s.Call(ffgl::kDeinitialise).NoInput().Frame(kSlot0).Call(ffgl::kInitialise).NoInput().Frame(kSlot0);
    s.Call(ffgl::kGetPluginCaps).Index(10).Call(ffgl::kEnablePluginCap, kSlot0).Index(5);
    return s.End(kSlot0).End(kSlot0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nacrel-fuzz-seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    Show().Write(dir, "show");
    Instances().Write(dir, "instances");
    BadFrames().Write(dir, "bad-frames");
    LyingSizes().Write(dir, "lying-sizes");
    Clock().Write(dir, "clock");
    Parameters().Write(dir, "parameters");
    Extremes().Write(dir, "extremes");
    Handles().Write(dir, "handles");
    return 0;
}
