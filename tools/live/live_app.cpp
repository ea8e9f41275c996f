#include "live/live_app.h"

#include <imgui.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "headless/default_plugin.h"
#include "headless/host_gl.h"
#include "headless/object_count.h"
#include "headless/png_io.h"
#include "headless/state_check.h"
#include "live/host_panel.h"
#include "live/live_host.h"
#include "live/live_window.h"
#include "live/param_panel.h"
#include "live/pass_times.h"
#include "live/picture_view.h"
#include "live/script_runner.h"
#include "live/source_feed.h"
#include "live/view_state.h"
#include "render/host_clock.h"
#include "render/interrupt.h"
#include "render/param_snapshot.h"

namespace live {
namespace {

using render::Fail;
using render::Status;

// A lock-step run gives up on an input that sends nothing for this long.
constexpr int kInputWaitMs = 10000;
// The live object count probes names up to here, every kObjectCountSeconds
// (a few thousand glIs* calls: cheap, but not for every frame).
constexpr unsigned kProbedNames = 4096;
constexpr double kObjectCountSeconds = 2;

void Note(const std::string& text) { std::fprintf(stderr, "nacrel-live: %s\n", text.c_str()); }
void Warn(const std::string& text) { std::fprintf(stderr, "nacrel-live: warning: %s\n", text.c_str()); }

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The run: the input, the plug-in and the window, frame by frame.
class App : public ScriptTarget {
public:
    explicit App(const LiveOptions& o) : o_(o) {
        view_.background = o.background;
        std::snprintf(view_.snapshotPath, sizeof view_.snapshotPath, "%s", o.paramsFile.c_str());
        view_.showPanel = !o.hidePanel;
        lock_step_ = o.frames > 0 || !o.script.empty();
    }
    ~App() override { Teardown(); }

    Status Run();

    // ScriptTarget
    Status SetParam(const headless::ParamSetting& setting) override { return host_->Set(setting); }
    Status ResizeWindow(int width, int height) override;
    Status LoadSnapshot(const std::string& path) override;
    Status SaveSnapshot(const std::string& path) override;

private:
    Status Setup();
    Status Loop();
    Status Frame();
    Status TakeInput();
    Status Resize(int width, int height);
    Status ApplySettings(const std::vector<std::string>& settings, const std::string& from);
    Status Screenshot(const std::string& path);
    Status CarryOutRequests();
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
    if (Status s = script_.Read(o_.script); !s.ok()) return s;
    std::vector<std::string> snapshot;
    if (o_.paramsGiven && Exists(o_.paramsFile)) {
        std::string error;
        if (!render::ReadSnapshotFile(o_.paramsFile, &snapshot, &error)) return Fail(render::kExitUsage, error);
    }
    const std::string plugin = o_.plugin.empty() ? headless::DefaultPluginPath() : o_.plugin;
    if (!headless::IsRegularFile(plugin))
        return Fail(render::kExitPlugin, "no plug-in at '" + plugin + "'" +
                                             (o_.plugin.empty() ? ": build it (cmake --build build) or pass --plugin PATH" : ""));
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
    if (Status s = LiveHost::Open(plugin, o_.check, Warn, &host_); !s.ok()) return s;
    host_->ExpectLastingQueries(pass_capture_ != nullptr);
    int w = 0, h = 0;
    window_->FramebufferSize(&w, &h);
    if (w <= 0 || h <= 0) w = o_.width, h = o_.height;
    if (Status s = host_->Instantiate(w, h); !s.ok()) return s;
    feed_->SetSize(w, h);
    if (Status s = ApplySettings(snapshot, o_.paramsFile); !s.ok()) return s;
    if (Status s = ApplySettings(o_.sets, "--set"); !s.ok()) return s;
    if (Status s = script_.Resolve(host_->Params()); !s.ok()) return s;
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
    return ApplySettings(settings, path);
}

Status App::SaveSnapshot(const std::string& path) {
    std::vector<float> values;
    for (size_t i = 0; i < host_->Params().size(); ++i) values.push_back(host_->Value(i));
    std::string error;
    if (!render::WriteSnapshotFile(path, render::SnapshotJson(host_->PluginName(), host_->Params(), values), &error))
        return Fail(render::kExitOutput, error);
    return Status::Ok();
}

Status App::Screenshot(const std::string& path) {
    const int w = host_->Width(), h = host_->Height();
    std::vector<uint8_t> rgba = view_.showInput ? host_->ReadInput() : host_->ReadOutput();
    render::CompositeOver(view_.background, rgba, w, h);
    std::string error;
    if (!headless::WritePng(path, w, h, rgba, headless::RowOrder::kBottomUp, &error))
        return Fail(render::kExitOutput, "screenshot '" + path + "' not written: " + error);
    Note("screenshot " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ", frame " +
         std::to_string(frame_) + ")");
    return Status::Ok();
}

Status App::Resize(int width, int height) {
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
        const live::Frame* f = ring.Acquire(last_sequence_, lock_step_, kInputWaitMs);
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
        ring.Release(f);
        // A frame made for the size before a resize is passed over.
        if (fits || !lock_step_) return Status::Ok();
    }
}

// The panel's save and load, and a screenshot asked for by a key, the panel
// or the script. A file that cannot be written is a note on the panel in a
// live run, and the end of an unattended one.
Status App::CarryOutRequests() {
    if (!view_.screenshotRequest.empty()) {
        const std::string path = view_.screenshotRequest;
        view_.screenshotRequest.clear();
        if (Status s = Screenshot(path); !s.ok()) {
            if (lock_step_) return s;
            view_.message = s.message;
        }
    }
    if (view_.saveRequest) {
        view_.saveRequest = false;
        const Status s = SaveSnapshot(view_.snapshotPath);
        view_.message = s.ok() ? std::string("saved ") + view_.snapshotPath : s.message;
    }
    if (view_.loadRequest) {
        view_.loadRequest = false;
        const Status s = LoadSnapshot(view_.snapshotPath);
        view_.message = s.ok() ? std::string("loaded ") + view_.snapshotPath : s.message;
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

    if (!view_.still)
        if (Status s = TakeInput(); !s.ok()) return s;
    const Clock::time_point now = Clock::now();
    const render::HostClock clock{0, 30, o_.bpm};
    const double seconds = lock_step_ ? clock.Seconds(frame_) : std::chrono::duration<double>(now - start_).count();
    const double bars = seconds * o_.bpm / 240.0;
    if (Status s = host_->RenderFrame(seconds, float(o_.bpm), float(bars - std::floor(bars))); !s.ok()) return s;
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
    if (Status s = CarryOutRequests(); !s.ok()) return s;

    window_->BeginFrame();
    DrawPicture(view_.showInput ? host_->InputTexture() : host_->OutputTexture(), host_->Width(), host_->Height(),
                view_.background);
    if (host_->Violations() > 0 && !view_.showPanel)
        ImGui::GetForegroundDrawList()->AddText(ImVec2(8, 8), IM_COL32(255, 90, 80, 255),
                                                "GL state contract broken (Tab: panel)");
    Status status;
    if (view_.showPanel) {
        PanelFacts facts;
        facts.source = &feed_->Description();
        facts.frameMs = frame_ms_;
        facts.fps = fps_;
        facts.objects = objects_now_;
        facts.passCapture = pass_capture_.get();
        facts.passTimes = &pass_times_;
        status = DrawHostPanel(*host_, facts, view_, panel_);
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

Status App::Loop() {
    start_ = std::chrono::steady_clock::now();
    while (!view_.quit && !window_->ShouldClose()) {
        window_->PollEvents();
        if (render::Interrupted()) return Fail(render::kExitInterrupted, "interrupted");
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
    render::InstallInterruptHandlers();
    App app(options);
    const Status status = app.Run();
    if (!status.ok()) {
        std::fprintf(stderr, "nacrel-live: error: %s\n", status.message.c_str());
        return status.code;
    }
    return render::kExitOk;
}

}  // namespace live
