#include "soak/soak_run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "headless/checked_calls.h"
#include "headless/default_plugin.h"
#include "headless/egl_context.h"
#include "headless/interrupt.h"
#include "headless/frame_io.h"
#include "headless/host_gl.h"
#include "headless/param_query.h"
#include "headless/plugin.h"
#include "headless/state_check.h"
#include "headless/synthetic_figure.h"
#include "soak/soak_schedule.h"

namespace soak {
namespace {

using Clock = std::chrono::steady_clock;

// Failures are collected, not fatal: the soak goes on so the table shows what
// happened next, but only the first few messages are kept.
class Faults {
public:
    void Add(const std::string& what) {
        ++count_;
        if (messages_.size() < kKept) messages_.push_back(what);
    }
    std::vector<std::string> Take() {
        if (count_ > static_cast<long>(messages_.size()))
            messages_.push_back("... " + std::to_string(count_ - static_cast<long>(messages_.size())) + " more");
        return messages_;
    }
    long Count() const { return count_; }

private:
    static constexpr std::size_t kKept = 20;
    std::vector<std::string> messages_;
    long count_ = 0;
};

// Runs a host call that does no GL work of the host's own with the contract
// checked after it.
void Checked(Faults& faults, const std::string& what, const std::function<uint32_t()>& call) {
    const headless::FoundState found = headless::SnapshotFoundState();
    const uint32_t result = call();
    const std::vector<std::string> broken = headless::CheckContextState(found);
    if (!broken.empty()) faults.Add(what + " broke the GL context-state contract: " + headless::JoinLines(broken));
    if (result != ffgl::kSuccess) faults.Add(what + " failed");
}

// One instance with the host's side of its frames: its input texture, the
// framebuffer it draws into and the parameter values last sent.
class Slot {
public:
    Slot(headless::Plugin& plugin, Faults& faults, std::string name)
        : plugin_(plugin), faults_(faults), name_(std::move(name)) {}
    ~Slot() { Close(); }

    bool Open(int w, int h) {
        const headless::InstanceReport r = headless::InstantiateChecked(plugin_, {0, 0, uint32_t(w), uint32_t(h)});
        if (!r.Ok()) {
            faults_.Add(name_ + ": " + r.Describe());
            if (r.instance == nullptr) return false;
        }
        instance_ = r.instance;
        sent_.clear();
        return MakeTextures(w, h);
    }

    void Resize(int w, int h) {
        if (instance_ == nullptr) return;
        Checked(faults_, name_ + ": resize (code 23)",
                [&] { return plugin_.Resize(instance_, {0, 0, uint32_t(w), uint32_t(h)}); });
        MakeTextures(w, h);
    }

    // Sends the values that changed since the last frame, as a host does.
    void Send(const std::vector<float>& values) {
        if (instance_ == nullptr) return;
        sent_.resize(values.size(), std::nanf(""));
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i] == sent_[i]) continue;
            Checked(faults_, name_ + ": set parameter " + std::to_string(i),
                    [&] { return plugin_.SetParameter(instance_, uint32_t(i), values[i]); });
            sent_[i] = values[i];
        }
    }

    // One frame at host time `seconds`; returns the wall time of the process
    // call, finished on the GPU, in ms.
    double Frame(double seconds) {
        if (instance_ == nullptr) return 0;
        std::string error;
        if (!input_.Upload(headless::SyntheticPerformer(w_, h_, seconds), &error))
            faults_.Add(name_ + ": input upload: " + error);
        Checked(faults_, name_ + ": time (code 20)", [&] { return plugin_.SetTime(instance_, seconds); });
        const double bars = seconds * 120.0 / 240.0;
        const float phase = static_cast<float>(bars - std::floor(bars));
        Checked(faults_, name_ + ": beat (code 38)", [&] { return plugin_.SetBeatInfo(instance_, 120.0f, phase); });
        target_.Clear(0, 0, 0, 0);
        const auto start = Clock::now();
        const headless::CallReport r =
            headless::ProcessChecked(plugin_, instance_, {&input_}, target_, {0, 0, uint32_t(w_), uint32_t(h_)});
        headless::GL().Finish();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!r.Ok()) faults_.Add(name_ + ": " + r.Describe("process (code 17)"));
        for (const std::string& e : headless::DrainGlErrors()) faults_.Add(name_ + ": GL error left pending: " + e);
        return ms;
    }

    // The output is valid premultiplied colour: no channel above alpha.
    void CheckPremultiplied() {
        const std::vector<uint8_t> rgba = target_.ReadRgba();
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const int a = rgba[i + 3];
            if (rgba[i] > a + 1 || rgba[i + 1] > a + 1 || rgba[i + 2] > a + 1) {
                faults_.Add(name_ + ": output pixel " + std::to_string(i / 4) + " is not premultiplied");
                return;
            }
        }
    }

    void Close() {
        if (instance_ == nullptr) return;
        const headless::CallReport r = headless::DeinstantiateChecked(plugin_, instance_);
        if (!r.Ok()) faults_.Add(name_ + ": " + r.Describe("de-instantiate (code 19)"));
        instance_ = nullptr;
        input_.Destroy();
        target_.Destroy();
    }

    bool IsOpen() const { return instance_ != nullptr; }

private:
    bool MakeTextures(int w, int h) {
        std::string error;
        if (!input_.Create(w, h, 0, 0, &error) || !target_.Create(w, h, &error)) {
            faults_.Add(name_ + ": host textures: " + error);
            return false;
        }
        w_ = w;
        h_ = h;
        return true;
    }

    headless::Plugin& plugin_;
    Faults& faults_;
    std::string name_;
    void* instance_ = nullptr;
    int w_ = 0, h_ = 0;
    headless::InputTexture input_;
    headless::HostFramebuffer target_;
    std::vector<float> sent_;
};

// A host that also renders into a second GL context (another output, a
// preview window): an instance lives there for a few frames and goes, and
// every object it made in that context goes with it.
void SecondContextEpisode(headless::Plugin& plugin, headless::GlContext& home, Schedule& schedule, double seconds,
                          Faults& faults) {
    std::string error;
    std::unique_ptr<headless::GlContext> other = headless::GlContext::Create(&error);
    if (!other || !other->MakeCurrent(&error)) {
        faults.Add("second context: " + error);
        home.MakeCurrent();
        return;
    }
    const headless::GlObjectCounts before = headless::CountGlObjects();
    {
        Slot slot(plugin, faults, "second context");
        if (slot.Open(48, 27)) {
            for (int i = 0; i < 4; ++i) {
                slot.Send(schedule.RandomValues());
                slot.Frame(seconds + i / 60.0);
            }
        }
    }
    const headless::GlObjectCounts after = headless::CountGlObjects();
    if (after != before)
        faults.Add("second context: GL objects left behind: " + headless::DescribeObjectChange(before, after));
    if (!home.MakeCurrent(&error)) faults.Add("making the soak's context current again: " + error);
    other.reset();
}

// The warm-up tour, before the first frame of the soak: at every size in turn
// every sweep step and material and a few jumps (with the extra instance),
// each followed by the rest at the reference size with every lazily made
// resource in use, as every epoch ends; the second context once. It ends at
// the reference size at rest. Returns the host time reached. Ctrl-C ends it
// after the frame in hand: on a software renderer the tour is a minute of
// first compilations, too long to wait for.
double WarmUpTour(headless::Plugin& plugin, headless::GlContext& context, const std::vector<headless::ParamInfo>& params,
                  const Options& options, Slot& main, Faults& faults, long long* highestHeap) {
    Schedule tour(params, Schedule(params, 1, options.seed).UnsqueezedEpoch(), options.seed);
    const std::pair<int, int> reference = options.sizes.front();
    double seconds = 0;
    long frame = 0;
    auto play = [&](long step) {
        if (headless::Interrupted()) return false;
        seconds = tour.HostTime(frame++, seconds);
        main.Send(tour.ValuesFor(step));
        main.Frame(seconds);
        return true;
    };
    for (std::size_t i = 1; i <= options.sizes.size(); ++i) {
        const std::pair<int, int>& size = options.sizes[i % options.sizes.size()];
        main.Resize(size.first, size.second);
        for (long step = 0; step < tour.JumpsStart(); ++step)
            if (!play(step)) return seconds;
        Slot extra(plugin, faults, "extra instance");
        if (extra.Open(size.first, size.second))
            for (int j = 0; j < 4; ++j) {
                if (!play(tour.JumpsStart() + j)) return seconds;  // the slot closes the extra instance
                extra.Send(tour.RandomValues());
                extra.Frame(seconds);
            }
        extra.Close();
        if (i == 1 && !headless::Interrupted()) SecondContextEpisode(plugin, context, tour, seconds, faults);
        main.Resize(reference.first, reference.second);
        for (long step = tour.RestStart(); step < tour.RestStart() + Schedule::kEverythingFrames + 1; ++step)
            if (!play(step)) return seconds;
        // The sampling state, reached from this size.
        *highestHeap = std::max(*highestHeap, HeapBytes());
    }
    if (!options.quiet) std::printf("warm-up tour: %ld frames through every state of the schedule\n", frame);
    return seconds;
}

}  // namespace

Outcome RunSoak(const Options& options) {
    Outcome out;
    std::string error;
    std::unique_ptr<headless::GlContext> context = headless::GlContext::Create(&error);
    if (!context || !context->MakeCurrent(&error)) {
        out.setupFailed = true;
        out.faults.push_back("no GL context: " + error);
        return out;
    }
    const std::string path = options.plugin.empty() ? headless::DefaultPluginPath() : options.plugin;
    std::unique_ptr<headless::Plugin> plugin = headless::Plugin::LoadPrivateCopy(path, &error);
    if (!plugin || plugin->Initialise() != ffgl::kSuccess) {
        out.setupFailed = true;
        out.faults.push_back(plugin ? "cannot load " + path + ": initialise failed" : error);
        return out;
    }
    std::vector<headless::ParamInfo> params;
    if (!headless::DescribeParameters(*plugin, nullptr, headless::DisplayNames::kOptional, &params, &error)) {
        out.setupFailed = true;
        out.faults.push_back("parameters: " + error);
        return out;
    }

    Faults faults;
    Schedule schedule(params, options.sampleEvery, options.seed);
    // Every sample is taken in one state: the long-lived instance alone, at
    // the reference size (the first), after the epoch's rest. The sizes
    // cycle every resizeEvery frames outside the rest.
    const std::pair<int, int> reference = options.sizes.front();
    auto sizeAt = [&](long frame) {
        if (schedule.PhaseOf(frame) == Phase::kRest) return reference;
        return options.sizes[static_cast<std::size_t>(frame / options.resizeEvery) % options.sizes.size()];
    };

    long long tourHeap = 0;  // the highest heap of the tour's sampling states
    Slot main(*plugin, faults, "instance");
    Slot extra(*plugin, faults, "extra instance");
    if (main.Open(reference.first, reference.second)) {
        double seconds = WarmUpTour(*plugin, *context, params, options, main, faults, &tourHeap);
        if (!options.quiet && !headless::Interrupted()) PrintTableHeader(stdout);
        std::pair<int, int> size = reference;
        double windowMs = 0;
        long windowFrames = 0;
        for (long frame = 0; frame < options.frames; ++frame) {
            if (headless::Interrupted()) {
                out.interrupted = true;
                break;
            }
            if (sizeAt(frame) != size) {
                size = sizeAt(frame);
                main.Resize(size.first, size.second);
                extra.Resize(size.first, size.second);
            }
            const EpochEvents events = schedule.EventsOf(frame);
            if (events.secondContext) SecondContextEpisode(*plugin, *context, schedule, seconds, faults);
            if (events.createExtra) extra.Open(size.first, size.second);
            if (events.destroyExtra) extra.Close();

            seconds = schedule.HostTime(frame, seconds);
            main.Send(schedule.ValuesFor(frame));
            windowMs += main.Frame(seconds);
            ++windowFrames;
            if (events.extraAlive && extra.IsOpen()) {
                extra.Send(schedule.RandomValues());
                extra.Frame(seconds);
            }

            // Only at an epoch's end: frames after the last whole epoch are
            // soaked but not sampled.
            if ((frame + 1) % options.sampleEvery == 0) {
                extra.Close();  // never alive in the rest; a sample sees one instance, whatever the schedule
                main.CheckPremultiplied();
                out.samples.push_back(TakeSample(frame + 1, windowMs / static_cast<double>(windowFrames)));
                if (!options.quiet) PrintTableRow(stdout, out.samples.back());
                windowMs = 0;
                windowFrames = 0;
            }
        }
    }
    extra.Close();
    main.Close();
    plugin->Deinitialise();

    out.faults = faults.Take();
    if (out.interrupted) return out;  // too short to judge growth
    for (const std::string& g : GrowthFaults(out.samples, options.warmupSamples, tourHeap)) out.faults.push_back(g);
    return out;
}

}  // namespace soak
