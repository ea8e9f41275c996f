#include "live/live_app.h"

#include <imgui.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "headless/default_plugin.h"
#include "headless/file_checks.h"
#include "headless/host_gl.h"
#include "headless/interrupt.h"
#include "headless/object_count.h"
#include "headless/png_io.h"
#include "headless/printable.h"
#include "headless/state_check.h"
#include "live/carried_values.h"
#include "live/host_panel.h"
#include "live/live_host.h"
#include "live/live_window.h"
#include "live/motion.h"
#include "live/param_panel.h"
#include "live/pass_times.h"
#include "live/picture_view.h"
#include "live/plugin_watch.h"
#include "live/recorder.h"
#include "live/script_runner.h"
#include "live/source_feed.h"
#include "live/split_view.h"
#include "live/view_state.h"
#include "render/host_clock.h"
#include "render/frame_sink.h"
#include "render/param_snapshot.h"
#include "render/run.h"
#include "render/snapshot_motion.h"

namespace live {
namespace {

using render::Fail;
using render::Status;

// A lock-step run gives up on an input that sends nothing for this long.
constexpr int kInputWaitMs = 10000, kInputWaitSliceMs = 100;
// The live object count, every kObjectCountSeconds, probes each kind's names up
// to a freshly generated one and at least up to here (a few thousand glIs*
// calls: cheap, but not for every frame).
constexpr unsigned kProbedNames = 4096;
constexpr double kObjectCountSeconds = 2;
// A live recording starts once the frame rate has been measured this long.
constexpr long kFramesBeforeLiveRecording = 30;
// A live recording's rate: the window's before it started, up to a
// display's (more only loads the encoder, which shares the machine).
constexpr long kMostLiveRecordingFps = 60;

void Note(const std::string& text) { std::fprintf(stderr, "nacrel-live: %s\n", headless::Printable(text).c_str()); }
void Warn(const std::string& text) {
    std::fprintf(stderr, "nacrel-live: warning: %s\n", headless::Printable(text).c_str());
}

// The run: the input, the plug-in and the window, frame by frame.
class App : public ScriptTarget {
public:
    explicit App(const LiveOptions& o) : o_(o), motion_(o.bpm) {
        view_.background = o.background;
        view_.snapshotPath = o.paramsFile;
        view_.showPanel = !o.hidePanel;
        lock_step_ = o.frames > 0 || !o.script.empty();
    }
    ~App() override { Teardown(); }

    Status Run();

    // ScriptTarget
    Status SetParam(const headless::ParamSetting& setting) override;
    Status ResizeWindow(int width, int height) override;
    Status LoadSnapshot(const std::string& path) override;
    Status SaveSnapshot(const std::string& path) override;
    Status Reload(const std::string& path) override;
    Status Modulate(const render::Modulator& mod) override;
    Status Record(bool on) override;

private:
    Status Setup();
    Status Loop();
    Status Frame();
    Status TakeInput();
    Status Resize(int width, int height);
    Status ApplySettings(const std::vector<std::string>& settings, const std::string& from);
    Status Screenshot(const std::string& path);
    Status CarryOutRequests();
    Status StartRecording();
    Status StopRecording(const std::string& why);
    // A failure that ends an unattended run; in a live one it is a note on
    // the panel (and standard error) and the window goes on.
    Status Unattended(Status failure);
    ViewMode ShownMode() const { return host_->Loaded() ? view_.mode : ViewMode::kInput; }
    Status Finish(Status status);
    void Teardown();

    const LiveOptions& o_;
    std::unique_ptr<LiveWindow> window_;
    std::unique_ptr<PassTimesCapture> pass_capture_;
    std::unique_ptr<SourceFeed> feed_;
    std::unique_ptr<LiveHost> host_;
    ScriptRunner script_;
    ViewState view_;
    ParamPanelState panel_;
    PassTimes pass_times_;
    Motion motion_;
    double seconds_ = 0;  // the host time of the frame

    std::string plugin_path_;  // what L reloads and --watch watches
    bool watch_ = false;
    ChangeDebounce debounce_;
    std::string load_error_;              // why no plug-in is loaded
    CarriedValues carried_;               // the values by name, for the next plug-in
    double reload_ms_ = -1;
    Status failed_reload_;                // an unattended run's first failed reload

    Recorder recorder_;
    bool record_pending_ = false;         // --record: start once the rate is known

    bool lock_step_ = false;
    long frame_ = 0;
    long last_sequence_ = -1;
    std::chrono::steady_clock::time_point start_;
    double frame_ms_ = 0, fps_ = 0;
    std::chrono::steady_clock::time_point last_frame_, last_count_;
    headless::GlObjectCounts objects_at_start_, objects_now_;
    bool warned_gl_errors_ = false;
};

Status App::Setup() {
    if (Status s = script_.Read(o_.script, o_.frames); !s.ok()) return s;
    std::vector<std::string> snapshot;
    if (o_.paramsGiven) {
        std::string error;
        if (!render::ReadSnapshotFile(o_.paramsFile, &snapshot, &error)) return Fail(render::kExitUsage, error);
    }
    render::SnapshotMotion snapshot_motion;
    if (o_.paramsGiven && headless::Exists(o_.paramsFile)) {
        std::string error;
        if (!render::ReadMotionFile(o_.paramsFile, &snapshot_motion, &error)) return Fail(render::kExitUsage, error);
    }
    const std::string plugin = o_.plugin.empty() ? headless::DefaultPluginPath() : o_.plugin;
    plugin_path_ = plugin;
    if (!headless::Exists(plugin))  // anything else: the loader says what it is
        return Fail(render::kExitPlugin, "no plug-in at '" + plugin + "'" +
                                             (o_.plugin.empty() ? ": build it (cmake --build build) or pass --plugin PATH" : ""));
    // No file written may be the input, by any name (a recording's every
    // number included); the script's files are looked at as they are written.
    for (const std::string& out : {o_.record, o_.screenshot}) {
        render::OutputKind kind;
        std::string unused;
        const bool sequence = render::ClassifyOutput(out, &kind, &unused) && kind == render::OutputKind::kPngSequence;
        if (!out.empty() && !o_.source.path.empty())
            if (Status s = render::CheckNotTheInput(o_.source.path, false, out, sequence); !s.ok()) return s;
    }
    // The input first: a missing file or camera is said before a window opens.
    if (Status s = SourceFeed::Start(o_.source, o_.width, o_.height, lock_step_, &feed_); !s.ok()) return s;
    if (o_.passTimes) {
        std::string error;
        pass_capture_ = PassTimesCapture::Start(&error);
        if (!pass_capture_) Warn(error);
    }
    window_ = std::make_unique<LiveWindow>();
    // Unattended runs go as fast as they can; live ones follow the display.
    if (Status s = window_->Open(o_.width, o_.height, !lock_step_); !s.ok()) return s;
    // Everything the host made so far stays until the end; what the plug-in
    // and the frames add must be gone again at exit.
    objects_at_start_ = headless::CountGlObjects(kProbedNames);
    // The plug-in runs from a private copy (Plugin::LoadPrivateCopy): a build
    // that rewrites the file in place cannot change the running image.
    watch_ = o_.watch == 1 || (o_.watch == -1 && !lock_step_ && InBuildTree(plugin));
    debounce_.Settle(StampOf(plugin.c_str()));
    if (Status s = LiveHost::Open(plugin, o_.check, Warn, &host_); !s.ok()) return s;
    host_->ExpectLastingQueries(pass_capture_ != nullptr);
    int w = 0, h = 0;
    window_->FramebufferSize(&w, &h);
    if (w <= 0 || h <= 0) w = o_.width, h = o_.height;
    if (Status s = host_->Instantiate(w, h); !s.ok()) return s;
    feed_->SetSize(w, h);
    if (Status s = ApplySettings(snapshot, o_.paramsFile); !s.ok()) return s;
    if (Status s = ApplySettings(o_.sets, "--set"); !s.ok()) return s;
    if (Status s = motion_.Load(snapshot_motion, o_.bpmGiven, 0, host_->Params()); !s.ok())
        return Fail(s.code, o_.paramsFile + ": " + s.message);
    if (Status s = script_.Resolve(host_->Params()); !s.ok()) return s;
    record_pending_ = !o_.record.empty() && !script_.HasRecordSteps();
    if (watch_) Note("watching " + plugin + ": a rebuild reloads it");
    Note(host_->PluginName() + " on " + feed_->Description() + ", " + std::to_string(w) + "x" + std::to_string(h) +
         (o_.check ? ", checking the GL context-state contract" : ""));
    return Status::Ok();
}

Status App::ApplySettings(const std::vector<std::string>& settings, const std::string& from) {
    for (const std::string& text : settings) {
        headless::ParamSetting setting;
        std::string error;
        if (!headless::ResolveSetting(host_->Params(), text, headless::OutOfRange::kRefuse, &setting, &error))
            return Fail(render::kExitUsage, from + ": " + error);
        if (Status s = host_->Set(setting); !s.ok()) return s;
    }
    return Status::Ok();
}

Status App::LoadSnapshot(const std::string& path) {
    std::vector<std::string> settings;
    std::string error;
    if (!render::ReadSnapshotFile(path, &settings, &error)) return Fail(render::kExitUsage, error);
    render::SnapshotMotion motion;
    if (!render::ReadMotionFile(path, &motion, &error)) return Fail(render::kExitUsage, error);
    if (Status s = ApplySettings(settings, path); !s.ok()) return s;
    if (Status s = motion_.Load(motion, false, seconds_, host_->Params()); !s.ok())
        return Fail(s.code, path + ": " + s.message);
    return Status::Ok();
}

Status App::SaveSnapshot(const std::string& path) {
    if (Status s = render::CheckNotTheInput(o_.source.path, false, path, false); !s.ok()) return s;
    std::vector<float> values;
    for (size_t i = 0; i < host_->Params().size(); ++i) values.push_back(host_->Value(i));
    std::string error;
    if (!host_->Loaded()) return Fail(render::kExitOutput, "no plug-in loaded: nothing to save");
    const std::string json = render::SnapshotJson(host_->PluginName(), host_->Params(), values);
    if (!render::WriteSnapshotFile(path, render::WithMotion(json, motion_.Snapshot()), &error))
        return Fail(render::kExitOutput, error);
    return Status::Ok();
}

Status App::Screenshot(const std::string& path) {
    if (Status s = render::CheckNotTheInput(o_.source.path, false, path, false); !s.ok()) return s;
    const int w = host_->Width(), h = host_->Height();
    const std::vector<uint8_t> effect = host_->ReadOutput(), input = host_->ReadInput();
    std::vector<uint8_t> rgba(effect.size());
    ComposeView(ShownMode(), view_.divider, effect.data(), input.data(), w, h, rgba.data());
    render::CompositeOver(view_.background, rgba, w, h);
    std::string error;
    if (!headless::WritePngReplacing(path, w, h, rgba, headless::RowOrder::kBottomUp, &error))
        return Fail(render::kExitOutput, "screenshot not written: " + error);
    Note("screenshot " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ", frame " +
         std::to_string(frame_) + ")");
    return Status::Ok();
}

Status App::Unattended(Status failure) {
    if (failure.ok() || lock_step_) return failure;
    view_.message = failure.message;
    Warn(failure.message);
    return Status::Ok();
}

Status App::Resize(int width, int height) {
    if (recorder_.Active())
        if (Status s = StopRecording("the window changed size"); !s.ok()) return s;
    if (Status s = host_->Deinstantiate(); !s.ok()) return s;
    if (Status s = host_->Instantiate(width, height); !s.ok()) return s;
    feed_->SetSize(width, height);
    Note("re-instantiated at " + std::to_string(width) + "x" + std::to_string(height));
    return Status::Ok();
}

Status App::ResizeWindow(int width, int height) {
    int w = 0, h = 0;
    if (!window_->ResizeTo(width, height, &w, &h))
        Warn("the window system made the window " + std::to_string(w) + "x" + std::to_string(h) + ", not " +
             std::to_string(width) + "x" + std::to_string(height));
    return Status::Ok();
}

Status App::TakeInput() {
    FrameRing& ring = feed_->Ring();
    for (;;) {
        // Waited for in slices, so Ctrl-C is seen while an input is slow.
        const live::Frame* f = nullptr;
        for (int waited = 0; f == nullptr && waited < kInputWaitMs; waited += kInputWaitSliceMs) {
            f = ring.Acquire(last_sequence_, lock_step_, kInputWaitSliceMs);
            Status failure;
            if (f == nullptr && (!lock_step_ || feed_->Failed(&failure))) break;
            if (f == nullptr && headless::Interrupted()) return Fail(render::kExitInterrupted, "interrupted");
        }
        if (f == nullptr) {
            Status failure;
            if (feed_->Failed(&failure)) return failure;
            if (lock_step_)
                return Fail(render::kExitInput, "the input sent no frame for " + std::to_string(kInputWaitMs / 1000) + " s");
            return Status::Ok();  // live: nothing new, the last frame stays
        }
        last_sequence_ = f->sequence;
        const bool fits = f->width == host_->Width() && f->height == host_->Height();
        if (fits) host_->UploadInput(f->rgba.data());
        if (fits) recorder_.TakeInput(f->rgba);
        ring.Release(f);
        // A frame made for the size before a resize is passed over.
        if (fits || !lock_step_) return Status::Ok();
    }
}

// The panel's save and load, and a screenshot asked for by a key, the panel
// or the script. A file that cannot be written is a note on the panel in a
// live run, and the end of an unattended one.
Status App::CarryOutRequests() {
    std::vector<std::string> screenshots;
    screenshots.swap(view_.screenshotRequests);
    for (const std::string& path : screenshots)
        if (Status s = Unattended(Screenshot(path)); !s.ok()) return s;
    if (view_.reloadRequest) {
        view_.reloadRequest = false;
        if (Status s = Reload(""); !s.ok()) return s;
    }
    if (view_.tapRequest) {
        view_.tapRequest = false;
        motion_.Tap(seconds_);
    }
    if (view_.recordToggle) {
        view_.recordToggle = false;
        if (Status s = Record(!recorder_.Active()); !s.ok()) return s;
    }
    if (view_.saveRequest) {
        view_.saveRequest = false;
        const Status s = SaveSnapshot(view_.snapshotPath);
        view_.message = s.ok() ? "saved " + view_.snapshotPath : s.message;
    }
    if (view_.loadRequest) {
        view_.loadRequest = false;
        const Status s = LoadSnapshot(view_.snapshotPath);
        view_.message = s.ok() ? "loaded " + view_.snapshotPath : s.message;
        if (s.code == render::kExitPlugin) return s;
    }
    return Status::Ok();
}

Status App::Frame() {
    using Clock = std::chrono::steady_clock;
    if (Status s = script_.RunDue(frame_, view_, *this); !s.ok()) return s;
    if (view_.quit) return Status::Ok();

    int w = 0, h = 0;
    window_->FramebufferSize(&w, &h);
    if (w <= 0 || h <= 0) {  // minimised: nothing to draw
        window_->WaitEvents(0.1);
        return Status::Ok();
    }
    if (w != host_->Width() || h != host_->Height())
        if (Status s = Resize(w, h); !s.ok()) return s;

    const Clock::time_point now = Clock::now();
    // Unattended runs follow the host clock, 1/30 s a frame, so they repeat.
    const render::HostClock clock{0, 30, motion_.Tempo().Bpm()};
    seconds_ = lock_step_ ? clock.Seconds(frame_) : std::chrono::duration<double>(now - start_).count();
    if (watch_ && debounce_.Observe(StampOf(plugin_path_.c_str()), std::chrono::duration<double>(now - start_).count()))
        if (Status s = Reload(""); !s.ok()) return s;
    if (record_pending_ && (lock_step_ || frame_ >= kFramesBeforeLiveRecording)) {
        record_pending_ = false;
        if (Status s = StartRecording(); !s.ok()) return s;
    }

    if (!view_.still)
        if (Status s = TakeInput(); !s.ok()) return s;
    if (host_->Loaded())
        if (Status s = motion_.Apply(*host_, seconds_); !s.ok()) return s;
    if (Status s = host_->RenderFrame(seconds_, float(motion_.Tempo().Bpm()), motion_.Tempo().BarPhase(seconds_));
        !s.ok())
        return s;
    if (host_->Checking() && !warned_gl_errors_) {
        const std::vector<std::string> errors = headless::DrainGlErrors();
        if (!errors.empty()) {
            Warn("GL errors left pending after process (code 17): " + headless::JoinLines(errors));
            warned_gl_errors_ = true;
        }
    }
    if (frame_ <= 1 || std::chrono::duration<double>(now - last_count_).count() >= kObjectCountSeconds) {
        objects_now_ = headless::CountGlObjects(kProbedNames);
        last_count_ = now;
    }
    if (Status s = recorder_.Capture(*host_, ShownMode(), view_.divider); !s.ok())
        if (Status e = Unattended(Fail(s.code, "recording stopped, nothing kept: " + s.message)); !e.ok()) return e;
    if (Status s = CarryOutRequests(); !s.ok()) return s;

    window_->BeginFrame();
    DrawView(ShownMode(), view_.divider, host_->OutputTexture(), host_->InputTexture(), host_->Width(),
             host_->Height(), view_.background);
    DragDivider(view_.mode, &view_.divider, &view_.draggingDivider);
    ImDrawList* front = ImGui::GetForegroundDrawList();
    if (!load_error_.empty())  // over the input, panel or not
        front->AddText(nullptr, 0, ImVec2(8, float(h) - 40), IM_COL32(255, 90, 80, 255), load_error_.c_str(), nullptr,
                       float(w) - 16);
    if (host_->Violations() > 0 && !view_.showPanel)
        front->AddText(ImVec2(8, 8), IM_COL32(255, 90, 80, 255), "GL state contract broken (Tab: panel)");
    if (recorder_.Active() && !view_.showPanel) front->AddText(ImVec2(float(w) - 40, 8), IM_COL32(255, 60, 60, 255), "REC");
    Status status;
    if (view_.showPanel) {
        PanelFacts facts;
        facts.source = &feed_->Description();
        facts.frameMs = frame_ms_;
        facts.fps = fps_;
        facts.objects = objects_now_;
        facts.passCapture = pass_capture_.get();
        facts.passTimes = &pass_times_;
        facts.seconds = seconds_;
        facts.pluginFile = &plugin_path_;
        facts.watching = watch_;
        facts.loadError = &load_error_;
        facts.recordPath = &o_.record;
        facts.recording = recorder_.Active();
        facts.recordedFrames = recorder_.Frames();
        status = DrawHostPanel(*host_, facts, view_, panel_, motion_);
    }
    HandleKeys(*host_, view_);
    window_->EndFrame(w, h);

    const Clock::time_point end = Clock::now();
    if (frame_ > 0) {
        frame_ms_ = std::chrono::duration<double, std::milli>(end - last_frame_).count();
        // Smoothed over about 30 frames, so the number can be read.
        const double instant = frame_ms_ > 0 ? 1000.0 / frame_ms_ : 0;
        fps_ = fps_ == 0 ? instant : fps_ + (instant - fps_) / 30.0;
    }
    last_frame_ = end;
    ++frame_;
    return status;
}

Status App::SetParam(const headless::ParamSetting& setting) {
    // Resolved against the plug-in loaded when the script was read: after a
    // reload the name is looked up again.
    const auto& params = host_->Params();
    if (setting.index < params.size() && params[setting.index].name == setting.name) return host_->Set(setting);
    headless::ParamSetting again;
    std::string error;
    if (!headless::ResolveSetting(params, setting.name + "=" + setting.shown, headless::OutOfRange::kRefuse, &again,
                                  &error))
        return Fail(render::kExitUsage, error);
    return host_->Set(again);
}

// Unloads the plug-in, loads the file again from a private copy (so a linker
// still writing it, or the loader's cache of the path, cannot matter), instantiates
// at the window's size and sends the values again by name. A plug-in that
// fails leaves the input on screen with the reason, and the values for the
// next try; the run goes on.
Status App::Reload(const std::string& path_in) {
    const auto start = std::chrono::steady_clock::now();
    const std::string path = path_in.empty() ? plugin_path_ : path_in;
    if (host_->Loaded()) {
        std::vector<float> values;
        for (size_t i = 0; i < host_->Params().size(); ++i) values.push_back(host_->Value(i));
        carried_.Keep(host_->PluginName(), host_->Params(), values);
    }
    if (Status s = host_->Unload(); !s.ok()) Warn("unloading: " + s.message);
    plugin_path_ = path;
    debounce_.Settle(StampOf(path.c_str()));
    Status s = host_->Load(path);
    if (s.ok()) s = host_->Instantiate(host_->Width(), host_->Height());
    CarriedValues::ForPlugin carried;
    if (s.ok()) carried = carried_.For(host_->Params());
    for (size_t i = 0; s.ok() && i < carried.sends.size(); ++i) s = host_->Set(carried.sends[i]);
    if (!s.ok()) {
        host_->Unload();
        // Unattended, the run goes on as a live one would (the script may
        // load another file) and then fails with the first such reason.
        if (lock_step_ && failed_reload_.ok())
            failed_reload_ = Fail(s.code, "the reload at frame " + std::to_string(frame_) + " failed: " + s.message);
        load_error_ = "reload failed: " + s.message + " (the input is shown; the values are kept for the next try)";
        Warn(load_error_);
        view_.message = load_error_;
        return Status::Ok();
    }
    load_error_.clear();
    std::vector<std::string>& missing = carried.missing;
    for (const std::string& name : motion_.Rebind(host_->Params())) missing.push_back(name + " (modulator)");
    reload_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char took[64];
    std::snprintf(took, sizeof took, " in %.0f ms", reload_ms_);
    std::string note = "reloaded " + host_->PluginName() + " from " + path + took;
    if (!missing.empty()) {
        note += "; not in it (renamed or removed):";
        for (const std::string& m : missing) note += " " + m;
    }
    if (carried.fresh > 0) note += "; " + std::to_string(carried.fresh) + " new at their defaults";
    Note(note);
    view_.message = note;
    return Status::Ok();
}

Status App::Modulate(const render::Modulator& mod) { return motion_.Set(mod, host_->Params()); }

Status App::Record(bool on) {
    if (on == recorder_.Active()) return Status::Ok();
    if (!on) return StopRecording("");
    if (o_.record.empty()) {
        view_.message = "no --record FILE given";
        return lock_step_ ? Fail(render::kExitUsage, "record on needs --record FILE") : Status::Ok();
    }
    return StartRecording();
}

Status App::StartRecording() {
    // Unattended: the fixed rate; live: the rate the window achieves
    // (the frames so far over the time they took: the panel's smoothed fps
    // still leans on the first, fast frames).
    const double elapsed = std::chrono::duration<double>(last_frame_ - start_).count();
    const double achieved = frame_ > 1 && elapsed > 0 ? double(frame_ - 1) / elapsed : 30.0;
    const render::Rate rate = lock_step_ ? o_.fps : render::Rate{std::clamp(std::lround(achieved), 1L, kMostLiveRecordingFps), 1};
    if (Status s = recorder_.Start(o_.record, *host_, host_->ReadInput(), rate, !lock_step_, view_.background);
        !s.ok())
        return Unattended(Fail(s.code, "not recording: " + s.message));
    Note("recording " + o_.record + " at " + rate.Text() + " fps");
    return Status::Ok();
}

Status App::StopRecording(const std::string& why) {
    const long frames = recorder_.Frames();
    if (Status s = recorder_.Stop(); !s.ok()) return Unattended(Fail(s.code, "recording lost: " + s.message));
    view_.message = "recorded " + std::to_string(frames) + " frames to " + o_.record + (why.empty() ? "" : " (" + why + ")");
    Note(view_.message);
    return Status::Ok();
}

Status App::Loop() {
    start_ = std::chrono::steady_clock::now();
    while (!view_.quit && !window_->ShouldClose()) {
        window_->PollEvents();
        if (headless::Interrupted()) return Fail(render::kExitInterrupted, "interrupted");
        // A script without quit (and without --frames) ends after its last
        // step's frame, and one with no steps before the first.
        if (o_.frames == 0 && script_.PlayedOut()) break;
        if (Status s = Frame(); !s.ok()) return s;
        if (o_.frames > 0 && frame_ >= o_.frames) break;
        if (o_.seconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() >= o_.seconds)
            break;
    }
    if (o_.frames > 0 && !o_.screenshot.empty())
        if (Status s = Screenshot(o_.screenshot); !s.ok()) return s;
    return Status::Ok();
}

Status App::Run() {
    Status status = Setup();
    if (status.ok()) status = Loop();
    return Finish(status);
}

// Ends the run in order, with the context still current: the input first
// (its thread and ffmpeg), then the plug-in, then a count of what is left.
Status App::Finish(Status status) {
    // A run that ends well keeps its recording; a failed one leaves none.
    if (status.ok() && recorder_.Active()) status = StopRecording("");
    if (status.ok()) status = failed_reload_;
    feed_.reset();
    if (host_) {
        const double process_cpu_ms = host_->ProcessCpuMs(), process_gpu_ms = host_->ProcessGpuMs();
        const long broken = host_->Violations();
        const Status closed = host_->Close();
        if (status.ok()) status = closed;
        if (status.ok() && broken > 0 && lock_step_)
            status = Fail(render::kExitPlugin, "the GL context-state contract was broken " + std::to_string(broken) +
                                                   " times (the first is printed above)");
        host_.reset();
        headless::GlObjectCounts now = headless::CountGlObjects(kProbedNames);
        // The pass timer's queries live as long as the process (LiveHost::ExpectLastingQueries).
        if (pass_capture_ && now.queries > objects_at_start_.queries) now.queries = objects_at_start_.queries;
        const std::string left = headless::DescribeObjectChange(objects_at_start_, now);
        if (!left.empty()) Warn("GL objects still live at exit: " + left);
        else Note("every GL object released (" + std::to_string(frame_) + " frames)");
        if (reload_ms_ >= 0) {
            char line[96];
            std::snprintf(line, sizeof line, "last reload took %.0f ms", reload_ms_);
            Note(line);
        }
        if (frame_ > 1) {
            const double seconds = std::chrono::duration<double>(last_frame_ - start_).count();
            char line[160];
            std::snprintf(line, sizeof line, "%ld frames in %.1f s: %.2f fps; last process %.1f ms CPU, %.1f ms GPU",
                          frame_, seconds, double(frame_) / seconds, process_cpu_ms, process_gpu_ms);
            Note(line);
        }
    }
    Teardown();
    return status;
}

void App::Teardown() {
    feed_.reset();
    host_.reset();
    window_.reset();
    pass_capture_.reset();
}

}  // namespace

int RunLive(const LiveOptions& options) {
    headless::InstallInterruptHandlers();
    App app(options);
    const Status status = app.Run();
    if (!status.ok()) {
        std::fprintf(stderr, "nacrel-live: error: %s\n", headless::Printable(status.message).c_str());
        return status.code;
    }
    return render::kExitOk;
}

}  // namespace live
