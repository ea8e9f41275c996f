/*
 * Runs the plug-in under the fuzzer. TheHost sets up the process once: a foreign GL context with a
 * texture in it, the host context that stays current, the loaded plug-in and the parameter facts
 * read from it, a float render target, the frame builder, and a baseline count of GL objects.
 * RunSession plays one input as a Session. Each Step reads a code and an instance, snapshots the
 * context state, makes the call, then checks the state and the answer. The session tracks live
 * instances in slots and remembers the last one de-instantiated. End removes every instance,
 * de-initialises, and requires the GL object counts to be back at the baseline; any finding prints
 * the input's call log and aborts.
 */
#include "fuzz/fuzz_host.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/answer_check.h"
#include "fuzz/byte_reader.h"
#include "fuzz/call_builder.h"
#include "fuzz/host_frame.h"
#include "headless/egl_context.h"
#include "headless/frame_io.h"
#include "headless/host_gl.h"
#include "headless/image_ops.h"
#include "headless/object_count.h"
#include "headless/plugin.h"
#include "headless/state_check.h"

#ifndef NACREL_PLUGIN_PATH
// Used when the build gives no path; NACREL_FUZZ_PLUGIN overrides it at run time.
#define NACREL_PLUGIN_PATH "Nacrel.so"
#endif

namespace fuzz {
namespace {

using ffgl::FFMixed;

// What lives for the whole process.
struct Host {
    std::unique_ptr<headless::GlContext> foreign;  // holds the foreign texture
    std::unique_ptr<headless::GlContext> context;  // every call is made in this one
    std::unique_ptr<headless::Plugin> plugin;
    // Every frame draws into this target, and CheckPicture reads it back.
    headless::HostFramebuffer target;
    std::unique_ptr<HostFrames> frames;
    PluginFacts facts;
    // The object counts right after setup, so the target, frames and foreign texture are not
    // counted as left over at End.
    headless::GlObjectCounts baseline;
    bool trace = false;
};

// A pointer the plug-in never handed out.
int g_foreign_instance_object = 0;

// Float rounding on top of exact premultiplication.
constexpr float kPremultipliedTolerance = 1.0f / 512.0f;

// Count every call across all sessions, frames included, for CallsMade and FramesMade.
uint64_t g_calls = 0;
uint64_t g_frames = 0;

// Set-up failures abort without a call log, since no session has run.
[[noreturn]] void Fatal(const std::string& what) {
    std::fprintf(stderr, "nacrel-fuzz: %s\n", what.c_str());
    std::abort();
}

// Used only for the call log.
const char* CodeName(uint32_t code) {
    switch (code) {
        case 0: return "info";
        case 2: return "de-initialise";
        case 4: return "parameter count";
        case 5: return "parameter name";
        case 6: return "parameter default";
        case 7: return "parameter display";
        case 8: return "set parameter";
        case 9: return "get parameter";
        case 10: return "capability";
        case 13: return "extended info";
        case 15: return "parameter type";
        case 16: return "input status";
        case 17: return "process";
        case 18: return "instantiate";
        case 19: return "de-instantiate";
        case 20: return "set time";
        case 21: return "connect";
        case 22: return "disconnect";
        case 23: return "resize";
        case 31: return "element count";
        case 32: return "parameter usage";
        case 33: return "short name";
        case 34: return "initialise";
        case 35: return "element name";
        case 36: return "element value";
        case 37: return "set element value";
        case 38: return "beat info";
        case 39: return "host info";
        case 40: return "sample rate";
        case 41: return "range";
        case 42: return "thumbnail";
        case 43: return "file extension count";
        case 44: return "file extension";
        case 45: return "visibility";
        case 46: return "parameter events";
        case 47: return "separator count";
        case 48: return "separator index";
        case 49: return "enable capability";
        case 50: return "parameter group";
        case 51: return "display name";
        default: return "not in the interface";
    }
}

std::string ResultText(uint32_t code, FFMixed r) {
    char s[48];
    // The codes whose answer is a pointer; every other answer is printed as an unsigned number.
    const bool pointer = code == 0 || code == 5 || code == 7 || code == 13 || code == 18 || code == 33 ||
                         code == 35 || code == 44;
    if (pointer) {
        if (r.PointerValue == nullptr) return "null";
        // The failure pointer is told apart from null, which prints as "null".
        if (ffgl::IsFailPointer(r.PointerValue)) return "FF_FAIL";
        std::snprintf(s, sizeof s, "%p", r.PointerValue);
    } else if (r.UIntValue == ffgl::kFail) {
        return "FF_FAIL";
    } else {
        std::snprintf(s, sizeof s, "%u", r.UIntValue);
    }
    return s;
}

Host& TheHost() {
    // The static lambda runs once, on the first session, and the Host is never freed, so it lasts
    // for every later input.
    static Host* host = [] {
        // An overwrite flag of 0 keeps any EGL_PLATFORM the environment already set.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        auto* h = new Host;
        h->trace = std::getenv("NACREL_FUZZ_TRACE") != nullptr;
        std::string error;
        // The foreign context first: a texture name from it means something
        // else, or nothing, in the host's context.
        h->foreign = headless::GlContext::Create(&error);
        // The foreign context must be current while its texture is created, so the texture belongs
        // to it.
        if (!h->foreign || !h->foreign->MakeCurrent(&error)) Fatal("no second GL context: " + error);
        // Never deleted: a destructor at exit would run in whichever context is current.
        static headless::InputTexture* foreignTexture = new headless::InputTexture;
        if (!foreignTexture->Create(8, 8, 8, 8, &error)) Fatal("foreign texture: " + error);

        h->context = headless::GlContext::Create(&error);
        // The host context is made current last and stays current for every call that follows.
        if (!h->context || !h->context->MakeCurrent(&error)) Fatal("no GL context: " + error);
        const char* path = std::getenv("NACREL_FUZZ_PLUGIN");
        h->plugin = headless::Plugin::Load(path ? path : NACREL_PLUGIN_PATH, &error);
        if (!h->plugin) Fatal(error);
        // Info and Initialise come before the parameter queries below.
        if (!h->plugin->Info() || h->plugin->Initialise() != ffgl::kSuccess) Fatal("the plug-in does not initialise");
        const auto count = h->plugin->NumParameters();
        if (!count) Fatal("no parameter count");
        h->facts.paramCount = *count;
        for (uint32_t i = 0; i < *count; ++i) {
            // A query that fails is recorded as kFail, so the facts still have one entry per
            // parameter.
            h->facts.types.push_back(h->plugin->ParameterType(i).value_or(ffgl::kFail));
            h->facts.elementCounts.push_back(h->plugin->NumParameterElements(i).value_or(ffgl::kFail));
        }
        // The plug-in is left de-initialised before any session starts.
        h->plugin->Deinitialise();
        // Float, so that a NaN, an infinity or colour above alpha stays visible.
        if (!h->target.Create(kTargetSize, kTargetSize, &error, headless::HostFramebuffer::Format::kRgba32F))
            Fatal("host render target: " + error);
        h->frames.reset(new HostFrames(h->target.Fbo(), h->target.ColorTexture(), foreignTexture->Handle()));
        // Errors from setup are drained so none are pending when the first call's state is
        // checked.
        headless::DrainGlErrors();
        h->baseline = headless::CountGlObjects();
        return h;
    }();
    return *host;
}

// One input's session.
class Session {
public:
    // Each input gets a fresh Session: empty slots, no stale instance, time 0 and the full frame
    // allowance.
    Session(Host& host, const uint8_t* data, size_t size) : host_(host), bytes_(data, size) {}

    // End runs even for an empty input, so de-initialising and the object count check happen for
    // every input.
    void Run() {
        while (!bytes_.Empty()) Step();
        End();
    }

private:
    uint32_t ReadCode() {
        // The code table is reduced modulo its size: low values are codes themselves, a band up to
        // 59 gives process, and two values read a raw 32-bit code or a code of 52..307.
        const uint8_t b = bytes_.U8() % kCodeTableSize;
        if (b < kCodeFrame) return b;
        if (b < 60) return ffgl::kProcessOpenGL;
        if (b == kCodeRaw) return bytes_.U32();
        if (b == kCodePastTable) return 52u + bytes_.U8();
        return b;  // 60, 61: codes past the interface's last
    }

    void* ReadInstance(std::string& text) {
        // Three values pick a slot, which can still be null; any value not named picks slot 0.
        const uint8_t b = bytes_.U8() % 8;
        switch (b) {
            case kSlot0: case kSlot1: case kSlot2:
                text = "slot " + std::to_string(b);
                return slots_[b];
            case kNullInstance: text = "null"; return nullptr;
            case kStaleInstance: text = "stale"; return stale_;
            case kForeignInstance: text = "foreign"; return &g_foreign_instance_object;
            case kFailInstance:
                text = "FF_FAIL";
                return reinterpret_cast<void*>(static_cast<uintptr_t>(ffgl::kFail));
            default: text = "slot 0"; return slots_[0];
        }
    }

    bool Live(void* instance) const {
        // Only pointers in the slots are live; null, the foreign object and the failure value are
        // never in a slot, and the stale pointer is live only if the plug-in handed that address
        // out again.
        if (instance == nullptr) return false;
        for (void* s : slots_)
            if (s == instance) return true;
        return false;
    }

    [[noreturn]] void Finding(const std::string& what) {
        // Aborts so the input is kept as a crash, after printing every call made so far.
        std::fprintf(stderr, "nacrel-fuzz: FINDING after %zu calls of this input: %s\n", log_.size(), what.c_str());
        std::fprintf(stderr, "the calls of this input:\n");
        for (const std::string& line : log_) std::fprintf(stderr, "  %s\n", line.c_str());
        std::abort();
    }

    void Log(std::string line) {
        // The line is always kept for Finding and is printed at once only when NACREL_FUZZ_TRACE
        // is set.
        if (host_.trace) std::fprintf(stderr, "%s\n", line.c_str());
        log_.push_back(std::move(line));
    }

    // The contract after a call; the host's own errors were drained before.
    void CheckState(const headless::FoundState& found, const std::string& call) {
        const std::vector<std::string> broken = headless::CheckContextState(found);
        if (!broken.empty()) Finding(call + " broke the context state: " + headless::JoinLines(broken));
        // Errors are drained after the check, so the next call starts with none pending.
        headless::DrainGlErrors();  // a bad texture makes errors; the contract says nothing of them
    }

    void Step() {
        // Bytes are read in a fixed order: code, instance, then the call's input, so reordering
        // these reads changes what every stored input means.
        const uint32_t code = ReadCode();
        std::string who;
        void* instance = ReadInstance(who);
        const bool live = Live(instance);
        std::string call = "#" + std::to_string(log_.size()) + " code " + std::to_string(code) + " (" +
                           CodeName(code) + ") instance " + who + (live ? "" : " (not live)");
        // The previous call's structs are freed only now, just before the next input is built.
        arena_.Clear();
        if (code == ffgl::kProcessOpenGL) {
            Frame(instance, live, call);
            return;
        }
        const CallInput input = BuildInput(code, bytes_, arena_, lastTime_);
        call += ": " + input.text;
        int freeSlot = -1;
        // Counting down leaves freeSlot at the lowest empty slot; for example slots {A, null,
        // null} give 1, and three full slots give -1.
        for (int i = kMaxInstances - 1; i >= 0; --i)
            if (slots_[i] == nullptr) freeSlot = i;
        // With three instances alive, instantiate is skipped without a call or log line, though
        // its input bytes are already used.
        if (code == ffgl::kInstantiateGL && freeSlot < 0) return;  // three are alive already

        // The state is snapshotted just before the call, so CheckState compares only what the
        // plug-in changed.
        const headless::FoundState found = headless::SnapshotFoundState();
        const FFMixed result = host_.plugin->Call(code, input.value, instance);
        ++g_calls;
        call += " -> " + ResultText(code, result);
        Log(call);
        CheckState(found, call);
        const std::string wrong = CheckAnswer(code, input, result, live, host_.facts);
        if (!wrong.empty()) Finding(call + ": " + wrong);

        // A non-failing instantiate takes the free slot found above, which exists because of the
        // early return.
        if (code == ffgl::kInstantiateGL && !ffgl::IsFailPointer(result.PointerValue)) {
            if (Live(result.PointerValue)) Finding(call + ": handed out a live instance again");
            slots_[freeSlot] = result.PointerValue;
        }
        // Only a live instance leaves its slot; stale_ keeps it so later steps can name it again.
        if (code == ffgl::kDeinstantiateGL && live) {
            for (void*& s : slots_)
                if (s == instance) s = nullptr;
            stale_ = instance;
        }
    }

    void Frame(void* instance, bool live, std::string& call) {
        // After kMaxFramesPerInput frames, process steps do nothing and read no frame bytes.
        if (framesLeft_ == 0) return;
        --framesLeft_;
        const BuiltFrame built = host_.frames->Build(bytes_, arena_);
        call += ": " + built.text;
        // The picture is judged only for a sound frame on a live instance; other frames are
        // checked only for state and answer.
        const bool judged = live && built.sound;
        if (judged) host_.target.Clear(0, 0, 0, 0);  // what is read afterwards is this frame's
        const headless::HostGL& gl = headless::GL();
        gl.BindFramebuffer(GL_FRAMEBUFFER, built.framebuffer);
        gl.Viewport(built.viewport[0], built.viewport[1], built.viewport[2], built.viewport[3]);
        // Errors from the host's own bind and viewport calls are drained before the snapshot so
        // they are not blamed on the plug-in.
        headless::DrainGlErrors();
        const headless::FoundState found = headless::SnapshotFoundState();
        const FFMixed result = host_.plugin->Call(ffgl::kProcessOpenGL, ffgl::MixedPtr(built.frame), instance);
        ++g_calls;
        ++g_frames;
        call += " -> " + ResultText(ffgl::kProcessOpenGL, result);
        Log(call);
        CheckState(found, call);
        // The frame counts as having input only when the frame pointer itself is not null.
        const std::string wrong = CheckProcessAnswer(result, live, built.frame != nullptr && built.hasInput);
        if (!wrong.empty()) Finding(call + ": " + wrong);
        if (judged) CheckPicture(result, built, call);
        // The default framebuffer is bound again after each frame.
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // A sound frame on a live instance: it succeeds and draws valid
    // premultiplied colour into its viewport.
    void CheckPicture(FFMixed result, const BuiltFrame& built, const std::string& call) {
        if (result.UIntValue != ffgl::kSuccess) Finding(call + ": a sound frame on a live instance must succeed");
        const std::vector<float> all = host_.target.ReadRgbaFloat();
        // Only the viewport's pixels are judged; the target around it is not checked.
        const int x0 = built.viewport[0], y0 = built.viewport[1], w = built.viewport[2], h = built.viewport[3];
        std::vector<float> inside;
        inside.reserve(static_cast<std::size_t>(w) * h * 4);
        for (int y = y0; y < y0 + h; ++y) {
            // Rows are kTargetSize pixels of four floats; row y starts at (y * kTargetSize + x0) *
            // 4, so y = 2 and x0 = 3 start at (2 * kTargetSize + 3) * 4.
            const auto row = all.begin() + (static_cast<std::ptrdiff_t>(y) * kTargetSize + x0) * 4;
            inside.insert(inside.end(), row, row + static_cast<std::ptrdiff_t>(w) * 4);
        }
        const std::string bad = headless::FirstInvalidPremultiplied(inside, kPremultipliedTolerance);
        if (!bad.empty()) Finding(call + ": in the viewport " + bad + ", not valid premultiplied colour");
    }

    // Every instance goes, the plug-in is de-initialised as before unloading,
    // and the context holds what it held before the input.
    void End() {
        // Each instance still alive is de-instantiated directly, with the same state check as a
        // fuzzed call.
        for (void*& s : slots_) {
            if (s == nullptr) continue;
            const headless::FoundState found = headless::SnapshotFoundState();
            const uint32_t r = host_.plugin->Deinstantiate(s);
            const std::string call = "end: de-instantiate " + ResultText(ffgl::kDeinstantiateGL, ffgl::MixedUInt(r));
            Log(call);
            CheckState(found, call);
            if (r != ffgl::kSuccess) Finding(call + ": a live instance must de-instantiate");
            s = nullptr;
        }
        // De-initialising must succeed at the end whether or not the input initialised the
        // plug-in.
        if (host_.plugin->Deinitialise() != ffgl::kSuccess) Finding("end: de-initialise failed");
        host_.frames->EndInput();
        // Blocks are freed before counting, so only GL objects are compared with the baseline.
        arena_.Clear();
        const headless::GlObjectCounts now = headless::CountGlObjects();
        if (now != host_.baseline)
            Finding("GL objects left after every instance went: " + headless::DescribeObjectChange(host_.baseline, now));
    }

    Host& host_;
    ByteReader bytes_;
    Arena arena_;
    // One entry per instance the plug-in may have alive at once; null marks a free slot.
    void* slots_[kMaxInstances] = {nullptr, nullptr, nullptr};
    void* stale_ = nullptr;
    double lastTime_ = 0.0;
    int framesLeft_ = kMaxFramesPerInput;
    std::vector<std::string> log_;
};

}  // namespace

// Every input shares the one Host, so GL objects left by one input show up in its own End check.
void RunSession(const uint8_t* data, size_t size) {
    Host& host = TheHost();
    Session(host, data, size).Run();
}

uint64_t CallsMade() { return g_calls; }
uint64_t FramesMade() { return g_frames; }

}  // namespace fuzz
