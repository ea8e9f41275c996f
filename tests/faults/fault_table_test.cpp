// GL faults on purpose: one table of (where the plug-in creates something,
// which GL call fails, when) and one scenario that plays every row.
//
// Each row runs the plug-in twice in one context with the same host calls:
// first with the fault armed, then clean as the reference. The faulted run
// must give the documented answer (instantiation or frame fails, or the frame
// goes on without the feature), keep the context-state contract after every
// call, leave the GL error flags to the host (the error an injected fault
// raised reaches it intact, no other error appears, and with "host error
// pending" the host's own error raised before each call while the fault lasts
// is the one it reads back), draw only valid premultiplied
// colour (no NaN, alpha <= 1, rgb <= alpha) into a float framebuffer, leak no
// GL object, and, once the fault clears, come back: in the same instance where
// the resource is retried, after a new instantiation where a failed lazy
// compilation switches the feature off until its resources are released.
// "Back" means the same live GL objects as the reference run and nearly the
// same picture.
//
// The layer (tools/faults/gl_faults.h) is process-wide, and so are the pass
// timer and GLEW's entry points: ctest runs every row in its own process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gl_faults.h"
#include "headless/checked_calls.h"
#include "headless/egl_context.h"
#include "headless/frame_io.h"
#include "headless/host_gl.h"
#include "headless/image_ops.h"
#include "headless/object_count.h"
#include "headless/plugin.h"
#include "headless/state_check.h"
#include "headless/synthetic_figure.h"

namespace {

using glfaults::Call;
using glfaults::Fault;
using glfaults::Trigger;

// Where the plug-in creates something, and what the host does to get there.
enum class Point {
    kInstantiate,  // programs of the main pass and the framework
    kFirstFrame,   // field targets, stabilisation pair, pre target
    kResize,       // a new viewport with another field height: the field set again
    kDebrisOn,     // debris programs, state and atlas targets, the fx target
    kRevealOn,     // Motion_Mode on: reveal program and reveal pair
    kScaleOn,      // Render_Scale 50%: blit program, scaled target, smaller stabilisation and pre targets
    kPassTimer,    // FX_PASS_TIMES: the timer's queries on the first frame
    kPerfLog,      // FX_PERF: the instance's timestamp queries on the first frame
};

// The answer while the fault is armed.
enum class During {
    kInstantiateFails,  // code 18 answers FF_FAIL
    kFrameFails,        // code 17 answers FF_FAIL and draws nothing
    kFrameGoesOn,       // code 17 succeeds, without the failed resource
};

// How the plug-in comes back once the fault has cleared.
enum class Recovery {
    kSameInstance,   // retried: the same instance gets everything back
    kUntilRelease,   // the feature stays off in this instance; a new one has it
    kNewInstance,    // instantiation failed: a new instantiation works
};

// Whether the host has an error of its own pending (GL_INVALID_ENUM) when it
// makes each call while the fault lasts. GL records only the first error, so
// the host must read back its own, whatever failed inside the call.
enum class HostError { kNone, kPending };

struct FaultCase {
    const char* name;
    Point point;
    Fault fault;
    During during;
    Recovery recovery;
    HostError hostError = HostError::kNone;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c) { return os << c.name; }

constexpr Fault First(Call c) { return {c, Trigger::kFirstCall, 1}; }
constexpr Fault Nth(Call c, long n) { return {c, Trigger::kNthCall, n}; }
constexpr Fault FromFrame(Call c) { return {c, Trigger::kFromFrame, 0}; }  // n: set to the arming frame

const FaultCase kCases[] = {
    // Instantiation: the main program is compiled first (vertex, fragment), then the framework's passes.
    {"InstantiateMainCompile", Point::kInstantiate, First(Call::kCompileShader), During::kInstantiateFails,
     Recovery::kNewInstance},
    {"InstantiatePassCompile", Point::kInstantiate, Nth(Call::kCompileShader, 6), During::kInstantiateFails,
     Recovery::kNewInstance},
    {"InstantiateMainLink", Point::kInstantiate, First(Call::kLinkProgram), During::kInstantiateFails,
     Recovery::kNewInstance},
    {"InstantiatePassLink", Point::kInstantiate, Nth(Call::kLinkProgram, 5), During::kInstantiateFails,
     Recovery::kNewInstance},
    // First frame: the field set fails the frame; later targets only skip their pass.
    {"FirstFrameFieldTexture", Point::kFirstFrame, First(Call::kTexImage2D), During::kFrameFails,
     Recovery::kSameInstance},
    {"FirstFrameFieldFramebuffer", Point::kFirstFrame, First(Call::kCheckFramebufferStatus), During::kFrameFails,
     Recovery::kSameInstance},
    {"FirstFrameFieldTextureEveryFrame", Point::kFirstFrame, FromFrame(Call::kTexImage2D), During::kFrameFails,
     Recovery::kSameInstance},
    {"FirstFrameLastFieldTexture", Point::kFirstFrame, Nth(Call::kTexImage2D, 10), During::kFrameFails,
     Recovery::kSameInstance},
    {"FirstFrameStabilisationTexture", Point::kFirstFrame, Nth(Call::kTexImage2D, 11), During::kFrameGoesOn,
     Recovery::kSameInstance},
    {"FirstFramePreTexture", Point::kFirstFrame, Nth(Call::kTexImage2D, 13), During::kFrameGoesOn,
     Recovery::kSameInstance},
    {"FirstFramePreFramebuffer", Point::kFirstFrame, Nth(Call::kCheckFramebufferStatus, 13), During::kFrameGoesOn,
     Recovery::kSameInstance},
    // Resize to another field height: the field set is made again.
    {"ResizeFieldTexture", Point::kResize, First(Call::kTexImage2D), During::kFrameFails, Recovery::kSameInstance},
    {"ResizeFieldFramebuffer", Point::kResize, First(Call::kCheckFramebufferStatus), During::kFrameFails,
     Recovery::kSameInstance},
    {"ResizeEveryFrame", Point::kResize, FromFrame(Call::kTexImage2D), During::kFrameFails,
     Recovery::kSameInstance},
    // First debris frame.
    {"DebrisCompile", Point::kDebrisOn, First(Call::kCompileShader), During::kFrameGoesOn, Recovery::kUntilRelease},
    {"DebrisLink", Point::kDebrisOn, Nth(Call::kLinkProgram, 2), During::kFrameGoesOn, Recovery::kUntilRelease},
    {"DebrisTexture", Point::kDebrisOn, First(Call::kTexImage2D), During::kFrameGoesOn, Recovery::kSameInstance},
    {"DebrisFramebuffer", Point::kDebrisOn, Nth(Call::kCheckFramebufferStatus, 5), During::kFrameGoesOn,
     Recovery::kSameInstance},
    {"DebrisTextureEveryFrame", Point::kDebrisOn, FromFrame(Call::kTexImage2D), During::kFrameGoesOn,
     Recovery::kSameInstance},
    // Motion reveal switched on.
    {"RevealCompile", Point::kRevealOn, First(Call::kCompileShader), During::kFrameGoesOn, Recovery::kUntilRelease},
    {"RevealLink", Point::kRevealOn, First(Call::kLinkProgram), During::kFrameGoesOn, Recovery::kUntilRelease},
    {"RevealTexture", Point::kRevealOn, First(Call::kTexImage2D), During::kFrameGoesOn, Recovery::kSameInstance},
    {"RevealFramebuffer", Point::kRevealOn, Nth(Call::kCheckFramebufferStatus, 2), During::kFrameGoesOn,
     Recovery::kSameInstance},
    // Render scaling switched on.
    {"ScaleBlitCompile", Point::kScaleOn, First(Call::kCompileShader), During::kFrameGoesOn,
     Recovery::kUntilRelease},
    {"ScaleStabilisationTexture", Point::kScaleOn, First(Call::kTexImage2D), During::kFrameGoesOn,
     Recovery::kSameInstance},
    {"ScaleScaledTargetTexture", Point::kScaleOn, Nth(Call::kTexImage2D, 4), During::kFrameGoesOn,
     Recovery::kSameInstance},
    {"ScaleEveryFrame", Point::kScaleOn, FromFrame(Call::kCheckFramebufferStatus), During::kFrameGoesOn,
     Recovery::kSameInstance},
    // The pass timer's queries.
    {"PassTimerQueries", Point::kPassTimer, First(Call::kGenQueries), During::kFrameGoesOn,
     Recovery::kSameInstance},
    {"PassTimerQueriesEveryFrame", Point::kPassTimer, FromFrame(Call::kGenQueries), During::kFrameGoesOn,
     Recovery::kSameInstance},
    // The perf log's timestamp queries.
    {"PerfLogQueries", Point::kPerfLog, First(Call::kGenQueries), During::kFrameGoesOn, Recovery::kSameInstance},
    {"PerfLogQueriesEveryFrame", Point::kPerfLog, FromFrame(Call::kGenQueries), During::kFrameGoesOn,
     Recovery::kSameInstance},
    // The same failures with an error of the host's pending before each call.
    {"HostErrorInstantiateMainCompile", Point::kInstantiate, First(Call::kCompileShader),
     During::kInstantiateFails, Recovery::kNewInstance, HostError::kPending},
    {"HostErrorFirstFrameFieldTexture", Point::kFirstFrame, First(Call::kTexImage2D), During::kFrameFails,
     Recovery::kSameInstance, HostError::kPending},
    {"HostErrorFirstFrameFieldFramebuffer", Point::kFirstFrame, First(Call::kCheckFramebufferStatus),
     During::kFrameFails, Recovery::kSameInstance, HostError::kPending},
    {"HostErrorResizeEveryFrame", Point::kResize, FromFrame(Call::kTexImage2D), During::kFrameFails,
     Recovery::kSameInstance, HostError::kPending},
    {"HostErrorPassTimerQueries", Point::kPassTimer, First(Call::kGenQueries), During::kFrameGoesOn,
     Recovery::kSameInstance, HostError::kPending},
};

constexpr int kWidth = 64, kHeight = 36;            // field height 270
constexpr int kResizedWidth = 48, kResizedHeight = 48;  // field height 480
constexpr long kFrames = 8;
constexpr long kChangeFrame = 2;  // the host's change (resize, parameters) comes before this frame
constexpr float kMarker[4] = {0.25f, 0.5f, 0.0f, 0.5f};  // valid premultiplied; what "nothing drawn" leaves
constexpr float kTolerance = 1.0f / 512.0f;              // float rounding on top of exact premultiplication

long ArmFrame(Point p) {
    return p == Point::kFirstFrame || p == Point::kPassTimer || p == Point::kPerfLog ? 0 : kChangeFrame;
}

long ClearFrame(const FaultCase& c) {
    return ArmFrame(c.point) + (c.fault.trigger == Trigger::kFromFrame ? 3 : 1);
}

// What one run leaves to compare.
struct RunResult {
    headless::GlObjectCounts liveAtEnd;  // the instance's own objects before de-instantiation (baseline subtracted)
    std::vector<float> lastFrame;
    std::vector<bool> failedFrames;  // frames whose process call answered FF_FAIL
    int programsBeforeRelease = -1;  // kUntilRelease: programs of the instance that lived through the fault
};

headless::GlObjectCounts Minus(const headless::GlObjectCounts& a, const headless::GlObjectCounts& b) {
    headless::GlObjectCounts d;
    d.textures = a.textures - b.textures;
    d.framebuffers = a.framebuffers - b.framebuffers;
    d.renderbuffers = a.renderbuffers - b.renderbuffers;
    d.buffers = a.buffers - b.buffers;
    d.vertexArrays = a.vertexArrays - b.vertexArrays;
    d.programs = a.programs - b.programs;
    d.shaders = a.shaders - b.shaders;
    d.queries = a.queries - b.queries;
    d.samplers = a.samplers - b.samplers;
    return d;
}

class FaultTableTest : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        // The shaders' clock follows the host's time, so two runs draw the same
        // picture; like the pass timer, it is decided when the library is loaded.
        setenv("FX_DEMO_CLOCK", "1", 1);
        if (GetParam().point == Point::kPassTimer) setenv("FX_PASS_TIMES", "", 1);
        if (GetParam().point == Point::kPerfLog) {
            // On, with its log folder under a home of the test's own.
            setenv("FX_PERF", "1", 1);
            setenv("HOME", ::testing::TempDir().c_str(), 1);
        }
        std::string error;
        context_ = headless::GlContext::Create(&error);
        ASSERT_NE(context_, nullptr) << error;
        ASSERT_TRUE(context_->MakeCurrent(&error)) << error;
        plugin_ = headless::Plugin::Load(NACREL_PLUGIN_PATH, &error);
        ASSERT_NE(plugin_, nullptr) << error;
        ASSERT_EQ(plugin_->Initialise(), ffgl::kSuccess);
        glfaults::Clear();
    }

    void TearDown() override {
        glfaults::Clear();
        if (plugin_) plugin_->Deinitialise();
        plugin_.reset();
        context_.reset();
    }

    uint32_t IndexOf(const char* name) {
        const uint32_t n = plugin_->NumParameters().value_or(0);
        for (uint32_t i = 0; i < n; ++i)
            if (plugin_->ParameterName(i).value_or("") == name) return i;
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }

    // Before a call while the fault lasts, in a "host error pending" row: the
    // host leaves an error of its own in the context.
    void RaiseHostErrorIfPending(bool faultArmed) {
        hostErrorRaised_ = faultArmed && GetParam().hostError == HostError::kPending;
        if (!hostErrorRaised_) return;
        headless::GL().Enable(kNotACapability);
        ASSERT_EQ(headless::GL().GetError(), static_cast<GLenum>(GL_INVALID_ENUM)) << "the host's bad call";
        headless::GL().Enable(kNotACapability);  // pending now
    }

    // After every host call: the contract holds, and the GL error flags hold
    // what the host must read now: its own error when it left one pending;
    // else the error an injected fault raised during the call (the plug-in
    // leaves the flags to the host); else none. The injected error sits in the
    // layer (the host's glGetError does not pass it), so the host asks both.
    void CheckCall(const headless::FoundState& found, const std::string& what, long raisedBefore) {
        const std::vector<std::string> broken = headless::CheckContextState(found);
        EXPECT_TRUE(broken.empty()) << what << ": " << headless::JoinLines(broken);
        ExpectErrorsAsRaised(what, raisedBefore);
    }

    void ExpectErrorsAsRaised(const std::string& what, long raisedBefore) {
        const GLenum expected = hostErrorRaised_                             ? GL_INVALID_ENUM
                                : glfaults::ErrorsRaised() > raisedBefore ? GL_OUT_OF_MEMORY
                                                                          : GL_NO_ERROR;
        hostErrorRaised_ = false;
        const unsigned inLayer = glfaults::TakePendingError();
        std::vector<std::string> errors = headless::DrainGlErrors();
        if (inLayer != GL_NO_ERROR) errors.insert(errors.begin(), ErrorName(inLayer));
        const std::vector<std::string> want =
            expected == GL_NO_ERROR ? std::vector<std::string>{} : std::vector<std::string>{ErrorName(expected)};
        EXPECT_EQ(errors, want) << what << ": the GL errors the host reads afterwards";
    }

    static std::string ErrorName(unsigned e) {
        switch (e) {
            case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
            case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
            default: {
                char buf[32];
                std::snprintf(buf, sizeof buf, "GL error 0x%04X", e);
                return buf;
            }
        }
    }

    void* Instantiate(int w, int h, bool faultArmed = false) {
        RaiseHostErrorIfPending(faultArmed);
        const long raised = glfaults::ErrorsRaised();
        const headless::FoundState found = headless::SnapshotFoundState();
        void* instance = plugin_->Instantiate({0, 0, uint32_t(w), uint32_t(h)});
        CheckCall(found, "instantiate", raised);
        return instance;
    }

    void Deinstantiate(void* instance) {
        const long raised = glfaults::ErrorsRaised();
        const headless::FoundState found = headless::SnapshotFoundState();
        EXPECT_EQ(plugin_->Deinstantiate(instance), ffgl::kSuccess);
        CheckCall(found, "de-instantiate", raised);
    }

    // A host call that must succeed, checked like every other.
    void Send(const std::function<uint32_t()>& call, const std::string& what) {
        const long raised = glfaults::ErrorsRaised();
        const headless::FoundState found = headless::SnapshotFoundState();
        EXPECT_EQ(call(), ffgl::kSuccess) << what;
        CheckCall(found, what, raised);
    }

    // The host's change at kChangeFrame for the row's point.
    void ApplyChange(void* instance, Point point, int* w, int* h) {
        switch (point) {
            case Point::kResize:
                *w = kResizedWidth;
                *h = kResizedHeight;
                Send([&] { return plugin_->Resize(instance, {0, 0, uint32_t(*w), uint32_t(*h)}); },
                     "resize");
                break;
            case Point::kDebrisOn:
                Send([&] { return plugin_->SetParameter(instance, IndexOf("Material"), 9.0f); },
                     "Material = Sparks");
                Send([&] { return plugin_->SetParameter(instance, IndexOf("Debris"), 1.0f); },
                     "Debris = 1");
                break;
            case Point::kRevealOn:
                Send([&] { return plugin_->SetParameter(instance, IndexOf("Motion_Mode"), 1.0f); },
                     "Motion_Mode = Motion");
                break;
            case Point::kScaleOn:
                Send([&] { return plugin_->SetParameter(instance, IndexOf("Render_Scale"), 3.0f); },
                     "Render_Scale = 50%");
                break;
            default:
                break;
        }
    }

    // Every pixel is valid premultiplied colour.
    static void ExpectValidPremultiplied(const std::vector<float>& px, const std::string& what) {
        const std::string bad = headless::FirstInvalidPremultiplied(px, kTolerance);
        EXPECT_EQ(bad, "") << what << ": not valid premultiplied colour";
    }

    static bool AllMarker(const std::vector<float>& px) {
        for (std::size_t i = 0; i < px.size(); ++i)
            if (std::fabs(px[i] - kMarker[i % 4]) > 1e-6f) return false;
        return true;
    }

    // Plays the row's host calls on one instance (null: instantiate here).
    // `inject` arms the row's fault and clears it again; frames check the
    // documented answer while it is armed and success afterwards.
    // `skip` (the frames a faulted run failed) are not processed at all: a
    // failed frame must change nothing, so the run that skips them is the
    // picture to come back to.
    void Play(const FaultCase& c, bool inject, void* instance, RunResult* out,
              const std::vector<bool>& skip = {}) {
        int w = kWidth, h = kHeight;
        headless::InputTexture input;
        headless::HostFramebuffer target;
        std::string error;
        auto makeHostTextures = [&] {
            ASSERT_TRUE(input.Create(w, h, 0, 0, &error)) << error;
            ASSERT_TRUE(target.Create(w, h, &error, headless::HostFramebuffer::Format::kRgba32F)) << error;
        };
        makeHostTextures();
        const long arm = ArmFrame(c.point), clear = ClearFrame(c);
        for (long f = 0; f < kFrames && !HasFatalFailure(); ++f) {
            glfaults::SetFrame(f);
            if (f == kChangeFrame) {
                ApplyChange(instance, c.point, &w, &h);
                if (c.point == Point::kResize) makeHostTextures();
            }
            if (inject && f == arm) {
                Fault fault = c.fault;
                if (fault.trigger == Trigger::kFromFrame) fault.n = arm;
                glfaults::Arm(fault);
            }
            if (inject && f == clear) {
                EXPECT_GT(glfaults::Injected(), 0) << "the fault never reached the plug-in ("
                                                   << glfaults::Calls(c.fault.call) << " calls of "
                                                   << glfaults::CallName(c.fault.call) << " after arming)";
                glfaults::Clear();
            }
            const double seconds = f / 60.0;
            ASSERT_TRUE(input.Upload(headless::SyntheticFigure(w, h, seconds), &error)) << error;
            Send([&] { return plugin_->SetTime(instance, seconds); }, "time");
            out->failedFrames.resize(kFrames, false);
            if (f < static_cast<long>(skip.size()) && skip[f]) continue;
            target.Clear(kMarker[0], kMarker[1], kMarker[2], kMarker[3]);
            const bool armed = inject && f >= arm && f < clear;
            RaiseHostErrorIfPending(armed);
            if (HasFatalFailure()) return;
            const long raised = glfaults::ErrorsRaised();
            const headless::CallReport r =
                headless::ProcessChecked(*plugin_, instance, {&input}, target, {0, 0, uint32_t(w), uint32_t(h)});
            const std::string what = std::string(inject ? "faulted" : "reference") + " frame " + std::to_string(f);
            EXPECT_TRUE(r.violations.empty()) << what << ": " << headless::JoinLines(r.violations);
            ExpectErrorsAsRaised(what, raised);
            const std::vector<float> px = target.ReadRgbaFloat();
            ExpectValidPremultiplied(px, what);

            out->failedFrames[f] = r.result != ffgl::kSuccess;
            const bool faultFrame = armed && (c.fault.trigger == Trigger::kFromFrame || f == arm);
            if (faultFrame && c.during == During::kFrameFails) {
                EXPECT_EQ(r.result, ffgl::kFail) << what << " should fail while the fault lasts";
                EXPECT_TRUE(AllMarker(px)) << what << " failed but drew into the host's framebuffer";
            } else {
                EXPECT_EQ(r.result, ffgl::kSuccess) << what;
                EXPECT_FALSE(AllMarker(px)) << what << " succeeded but drew nothing";
            }
            out->lastFrame = px;
        }
    }

    // One whole run: instantiate (faulted or not), play, note what is live,
    // de-instantiate and check that everything was released.
    void Run(const FaultCase& c, bool inject, RunResult* out, const std::vector<bool>& skip = {}) {
        const headless::GlObjectCounts baseline = headless::CountGlObjects();
        if (inject && c.point == Point::kInstantiate) {
            glfaults::Arm(c.fault);
            void* failed = Instantiate(kWidth, kHeight, true);
            EXPECT_GT(glfaults::Injected(), 0) << "the fault never reached the plug-in";
            glfaults::Clear();
            EXPECT_EQ(failed, nullptr) << "instantiation should fail";
            if (failed != nullptr) Deinstantiate(failed);
            const headless::GlObjectCounts after = headless::CountGlObjects();
            EXPECT_EQ(after, baseline) << "failed instantiation leaked: "
                                       << headless::DescribeObjectChange(baseline, after);
        }
        void* instance = Instantiate(kWidth, kHeight);
        ASSERT_NE(instance, nullptr);
        // An instantiation fault is over once the new instance exists.
        Play(c, inject && c.point != Point::kInstantiate, instance, out, skip);
        if (inject && c.recovery == Recovery::kUntilRelease) {
            // The feature stayed off in this instance; a new one gets it back.
            out->programsBeforeRelease = Minus(headless::CountGlObjects(), baseline).programs;
            Deinstantiate(instance);
            instance = Instantiate(kWidth, kHeight);
            ASSERT_NE(instance, nullptr);
            Play(c, false, instance, out);
        }
        out->liveAtEnd = Minus(headless::CountGlObjects(), baseline);
        Deinstantiate(instance);
        headless::GlObjectCounts after = headless::CountGlObjects();
        // The pass timer's queries are process-wide and stay for the process.
        if (c.point == Point::kPassTimer) after.queries = baseline.queries;
        EXPECT_EQ(after, baseline) << (inject ? "faulted" : "reference")
                                   << " run leaked: " << headless::DescribeObjectChange(baseline, after);
    }

    // No capability has this value: glEnable answers GL_INVALID_ENUM.
    static constexpr GLenum kNotACapability = 0xFFFF;

    std::unique_ptr<headless::GlContext> context_;
    std::unique_ptr<headless::Plugin> plugin_;
    bool hostErrorRaised_ = false;  // the host left GL_INVALID_ENUM pending before the call being checked
};

TEST_P(FaultTableTest, AnswersAsDocumentedAndRecovers) {
    const FaultCase& c = GetParam();
    RunResult faulted, reference;
    // Faulted first: a process-wide resource (the pass timer) is made only once.
    Run(c, true, &faulted);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(glfaults::Interposed()) << "GLEW did not take the fault layer's entry points";
    Run(c, false, &reference, faulted.failedFrames);
    ASSERT_FALSE(HasFatalFailure());

    headless::GlObjectCounts live = faulted.liveAtEnd, want = reference.liveAtEnd;
    if (c.point == Point::kPassTimer) {
        // The reference found the timer's queries already made by the faulted run.
        EXPECT_EQ(live.queries, 8) << "the pass timer did not make its queries once the fault cleared";
        live.queries = want.queries = 0;
    }
    EXPECT_EQ(live, want) << "after recovery the instance holds other GL objects than a clean run: "
                          << headless::DescribeObjectChange(want, live);
    if (c.recovery == Recovery::kUntilRelease) {
        EXPECT_LT(faulted.programsBeforeRelease, reference.liveAtEnd.programs)
            << "a failed lazy compilation was retried before the resources were released";
    }

    // The picture to come back to is the clean run's that skipped the failed
    // frames: a failed frame changes nothing, so there it must match to the
    // bit. A frame that went on without a resource leaves the temporal filters
    // a little behind, never a broken picture.
    ASSERT_EQ(faulted.lastFrame.size(), reference.lastFrame.size());
    double sum = 0;
    for (std::size_t i = 0; i < faulted.lastFrame.size(); ++i)
        sum += std::fabs(faulted.lastFrame[i] - reference.lastFrame[i]);
    const double mean = sum / static_cast<double>(faulted.lastFrame.size());
    const double allowed = c.during == During::kFrameGoesOn ? 0.02 : 1e-6;
    EXPECT_LE(mean, allowed) << "mean difference from the clean run after recovery";
    RecordProperty("mean_difference", std::to_string(mean));
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

}  // namespace
