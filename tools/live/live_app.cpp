#include "live/live_app.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "headless/default_plugin.h"
#include "headless/host_gl.h"
#include "headless/object_count.h"
#include "headless/png_io.h"
#include "headless/printable.h"
#include "headless/state_check.h"
#include "live/live_host.h"
#include "live/param_panel.h"
#include "live/pass_times.h"
#include "live/picture_view.h"
#include "live/run_script.h"
#include "live/source_feed.h"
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

std::string g_glfw_error;

void GlfwError(int, const char* text) { g_glfw_error = text ? text : "unknown GLFW error"; }

void* GlfwLookup(const char* name) { return reinterpret_cast<void*>(glfwGetProcAddress(name)); }

void Note(const std::string& text) { std::fprintf(stderr, "nacrel-live: %s\n", headless::Printable(text).c_str()); }
void Warn(const std::string& text) {
    std::fprintf(stderr, "nacrel-live: warning: %s\n", headless::Printable(text).c_str());
}

// ImGui's text box on a std::string that grows as the user types.
bool InputString(const char* label, std::string* text) {
    const auto grow = [](ImGuiInputTextCallbackData* data) {
        if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
            auto* s = static_cast<std::string*>(data->UserData);
            s->resize(size_t(data->BufTextLen));
            data->Buf = s->data();
        }
        return 0;
    };
    return ImGui::InputText(label, text->data(), text->capacity() + 1, ImGuiInputTextFlags_CallbackResize, grow, text);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

const render::Background kBackgrounds[] = {
    {render::Background::kColour, 0, 0, 0},
    {render::Background::kChecker, 0, 0, 0},
    {render::Background::kColour, 128, 128, 128},
};
const char* const kBackgroundNames[] = {"black", "checker", "grey"};

class App {
public:
    explicit App(const LiveOptions& o) : o_(o), background_(o.background) {
        snapshot_path_ = o.paramsFile;
        show_panel_ = !o.hidePanel;
        lock_step_ = o.frames > 0 || !o.script.empty();
    }
    ~App() { Teardown(); }

    Status Run();

private:
    Status OpenWindow();
    Status Setup();
    Status Loop();
    Status Frame();
    Status TakeInput();
    Status Resize(int width, int height);
    Status ApplyStep(const ScriptStep& step);
    Status ApplySettings(const std::vector<std::string>& settings, const std::string& from);
    Status LoadSnapshot(const std::string& path);
    Status SaveSnapshot(const std::string& path);
    Status Screenshot(const std::string& path);
    std::string NextScreenshotName();
    Status DrawHostPanel();
    void HandleKeys();
    void CountObjects();
    Status Finish(Status status);
    void Teardown();

    const LiveOptions& o_;
    GLFWwindow* window_ = nullptr;
    bool glfw_ = false, imgui_ = false, imgui_gl_ = false, imgui_glfw_ = false;
    std::unique_ptr<PassTimesCapture> pass_capture_;
    std::unique_ptr<SourceFeed> feed_;
    std::unique_ptr<LiveHost> host_;
    std::vector<ScriptStep> script_;
    size_t next_step_ = 0;

    bool lock_step_ = false;
    bool show_panel_ = true;
    bool still_ = false;
    bool show_input_ = false;  // A/B
    bool quit_ = false;
    render::Background background_;
    long frame_ = 0;
    long last_sequence_ = -1;
    std::chrono::steady_clock::time_point start_;
    double frame_ms_ = 0, fps_ = 0;
    std::chrono::steady_clock::time_point last_frame_, last_count_;
    headless::GlObjectCounts objects_at_start_, objects_now_;
    PassTimes pass_times_;
    bool warned_gl_errors_ = false;
    double process_cpu_ms_ = 0, process_gpu_ms_ = 0;

    std::string screenshot_request_;  // taken after the next process
    ParamPanelState panel_;
    std::string snapshot_path_;  // the panel's file box, any length
    std::string message_;  // the panel's last note (saved, loaded, failed)
    Status pending_;       // a failure from the panel, ending the loop
};

Status App::OpenWindow() {
    glfwSetErrorCallback(GlfwError);
    if (!glfwInit())
        return Fail(render::kExitEnvironment, "cannot open a window: " + g_glfw_error +
                                                  " (no display? run it under xvfb-run -a)");
    glfw_ = true;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_FALSE);
    window_ = glfwCreateWindow(o_.width, o_.height, "nacrel-live", nullptr, nullptr);
    if (window_ == nullptr)
        return Fail(render::kExitEnvironment, "no OpenGL 4.1 core context for a window: " + g_glfw_error);
    glfwMakeContextCurrent(window_);
    // Unattended runs go as fast as they can; live ones follow the display.
    glfwSwapInterval(lock_step_ ? 0 : 1);
    std::string error;
    if (headless::LoadHostGL(&error, GlfwLookup) == nullptr)
        return Fail(render::kExitEnvironment, "GL entry points: " + error);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imgui_ = true;
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the working folder
    ImGui::StyleColorsDark();
    imgui_glfw_ = ImGui_ImplGlfw_InitForOpenGL(window_, true);
    imgui_gl_ = imgui_glfw_ && ImGui_ImplOpenGL3_Init("#version 410 core") && ImGui_ImplOpenGL3_CreateDeviceObjects();
    if (!imgui_gl_) return Fail(render::kExitEnvironment, "the panel's OpenGL 3 back-end did not start");
    // One empty frame: the back-end's buffers come to life at their first
    // binding, and should be counted as the host's from the start.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Everything the host made so far stays until the end; what the plug-in
    // and the frames add must be gone again at exit.
    objects_at_start_ = headless::CountGlObjects(kProbedNames);
    return Status::Ok();
}

Status App::Setup() {
    if (!o_.script.empty()) {
        if (Status s = ReadScript(o_.script, &script_); !s.ok()) return s;
        if (Status s = CheckScriptFrames(script_, o_.frames, o_.script); !s.ok()) return s;
    }
    std::vector<std::string> snapshot;
    if (o_.paramsGiven) {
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
    if (Status s = OpenWindow(); !s.ok()) return s;
    if (Status s = LiveHost::Open(plugin, o_.check, Warn, &host_); !s.ok()) return s;
    host_->ExpectLastingQueries(pass_capture_ != nullptr);
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    if (w <= 0 || h <= 0) w = o_.width, h = o_.height;
    if (Status s = host_->Instantiate(w, h); !s.ok()) return s;
    feed_->SetSize(w, h);
    if (Status s = ApplySettings(snapshot, o_.paramsFile); !s.ok()) return s;
    if (Status s = ApplySettings(o_.sets, "--set"); !s.ok()) return s;
    if (Status s = ResolveScript(host_->Params(), o_.script, &script_); !s.ok()) return s;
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
    std::vector<uint8_t> rgba = show_input_ ? host_->ReadInput() : host_->ReadOutput();
    render::CompositeOver(background_, rgba, w, h);
    std::string error;
    if (!headless::WritePng(path, w, h, rgba, headless::RowOrder::kBottomUp, &error))
        return Fail(render::kExitOutput, "screenshot '" + path + "' not written: " + error);
    Note("screenshot " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ", frame " +
         std::to_string(frame_) + ")");
    return Status::Ok();
}

std::string App::NextScreenshotName() {
    char name[64];
    for (int n = 1;; ++n) {
        std::snprintf(name, sizeof name, "nacrel-live-%04d.png", n);
        if (!Exists(name) || n >= 9999) return name;
    }
}

Status App::Resize(int width, int height) {
    if (Status s = host_->Deinstantiate(); !s.ok()) return s;
    if (Status s = host_->Instantiate(width, height); !s.ok()) return s;
    feed_->SetSize(width, height);
    Note("re-instantiated at " + std::to_string(width) + "x" + std::to_string(height));
    return Status::Ok();
}

Status App::ApplyStep(const ScriptStep& step) {
    switch (step.kind) {
        case ScriptStep::kSet: return host_->Set(step.setting);
        case ScriptStep::kResize: {
            glfwSetWindowSize(window_, step.width, step.height);
            // The window system answers in its own time: wait (briefly) for
            // the new size, so the script's next steps see it.
            int w = 0, h = 0;
            for (int i = 0; i < 200; ++i) {
                glfwPollEvents();
                glfwGetFramebufferSize(window_, &w, &h);
                if (w == step.width && h == step.height) break;
                glfwWaitEventsTimeout(0.01);
            }
            if (w != step.width || h != step.height)
                Warn("the window system made the window " + std::to_string(w) + "x" + std::to_string(h) + ", not " +
                     std::to_string(step.width) + "x" + std::to_string(step.height));
            return Status::Ok();
        }
        case ScriptStep::kScreenshot: screenshot_request_ = step.text; return Status::Ok();
        case ScriptStep::kStill: still_ = step.on; return Status::Ok();
        case ScriptStep::kAB: show_input_ = step.on; return Status::Ok();
        case ScriptStep::kBackground: background_ = step.background; return Status::Ok();
        case ScriptStep::kParams: return LoadSnapshot(step.text);
        case ScriptStep::kSave: return SaveSnapshot(step.text);
        case ScriptStep::kQuit: quit_ = true; return Status::Ok();
    }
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

void App::CountObjects() { objects_now_ = headless::CountGlObjects(kProbedNames); }

void App::HandleKeys() {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput) return;  // typing in the search or file box
    if (ImGui::IsKeyPressed(GLFW_KEY_TAB, false)) show_panel_ = !show_panel_;
    if (ImGui::IsKeyPressed(GLFW_KEY_SPACE, false)) still_ = !still_;
    if (ImGui::IsKeyPressed(GLFW_KEY_B, false)) show_input_ = !show_input_;
    if (ImGui::IsKeyPressed(GLFW_KEY_S, false)) screenshot_request_ = NextScreenshotName();
    if (ImGui::IsKeyPressed(GLFW_KEY_C, false)) host_->SetChecking(!host_->Checking());
    if (ImGui::IsKeyPressed(GLFW_KEY_G, false)) {
        int next = 0;
        for (int i = 0; i < 3; ++i)
            if (background_.kind == kBackgrounds[i].kind && background_.r == kBackgrounds[i].r &&
                background_.g == kBackgrounds[i].g && background_.b == kBackgrounds[i].b)
                next = (i + 1) % 3;
        background_ = kBackgrounds[next];
    }
    if (ImGui::IsKeyPressed(GLFW_KEY_ESCAPE, false) || ImGui::IsKeyPressed(GLFW_KEY_Q, false)) quit_ = true;
}

Status App::DrawHostPanel() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    // Narrow enough on a small window to leave the picture's middle free.
    const float width = std::min(380.0f, std::max(270.0f, io.DisplaySize.x * 0.42f));
    ImGui::SetNextWindowSize(ImVec2(width, std::min(560.0f, io.DisplaySize.y - 16)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin(host_->PluginName().c_str());
    // Wrapped: the panel may be narrow.
    ImGui::TextWrapped("%dx%d, %s", host_->Width(), host_->Height(), feed_->Description().c_str());
    ImGui::Text("frame %.1f ms, %.1f fps", frame_ms_, fps_);
    if (host_->ProcessGpuMs() >= 0)
        ImGui::Text("process %.1f ms, GPU %.1f ms", host_->ProcessCpuMs(), host_->ProcessGpuMs());
    else
        ImGui::Text("process %.1f ms", host_->ProcessCpuMs());
    if (pass_capture_) {
        pass_capture_->Latest(&pass_times_);
        ImGui::TextDisabled(pass_times_.count == 0 ? "GPU pass times: after 30 frames"
                                                   : "GPU pass times, ms (30-frame averages):");
        for (int i = 0; i < pass_times_.count; ++i) {
            if (i % 3 != 0) ImGui::SameLine(float(i % 3) * 110.0f + 8.0f);
            ImGui::Text("%s %.2f", pass_times_.names[i], pass_times_.ms[i]);
        }
    }
    const headless::GlObjectCounts& c = objects_now_;
    ImGui::TextWrapped("GL objects: %d textures, %d framebuffers, %d buffers, %d vertex arrays, %d programs, "
                       "%d queries, %d samplers",
                       c.textures, c.framebuffers, c.buffers, c.vertexArrays, c.programs, c.queries, c.samplers);

    bool check = host_->Checking();
    if (ImGui::Checkbox("check the GL state contract [C]", &check)) host_->SetChecking(check);
    if (host_->Violations() == 0) {
        if (check) ImGui::TextColored(ImVec4(0.4f, 0.9f, 0.4f, 1), "contract kept");
    } else {
        ImGui::TextColored(ImVec4(1, 0.35f, 0.3f, 1), "%ld broken rules; the latest:", host_->Violations());
        for (const std::string& line : host_->LatestViolations())
            ImGui::TextWrapped("  %s", line.c_str());
    }

    ImGui::Checkbox("still [Space]", &still_);
    ImGui::SameLine();
    ImGui::Checkbox("A/B input [B]", &show_input_);
    if (ImGui::Button("screenshot [S]")) screenshot_request_ = NextScreenshotName();
    ImGui::SameLine();
    int bg = -1;
    for (int i = 0; i < 3; ++i)
        if (background_.kind == kBackgrounds[i].kind && background_.r == kBackgrounds[i].r &&
            background_.g == kBackgrounds[i].g && background_.b == kBackgrounds[i].b)
            bg = i;
    ImGui::SetNextItemWidth(90);
    if (ImGui::BeginCombo("[G]", bg >= 0 ? kBackgroundNames[bg] : "colour")) {
        for (int i = 0; i < 3; ++i)
            if (ImGui::Selectable(kBackgroundNames[i], i == bg)) background_ = kBackgrounds[i];
        ImGui::EndCombo();
    }

    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 100);
    InputString("##snapshot", &snapshot_path_);
    ImGui::SameLine();
    Status status;
    if (ImGui::Button("save")) {
        status = SaveSnapshot(snapshot_path_);
        message_ = status.ok() ? "saved " + snapshot_path_ : status.message;
        status = Status::Ok();  // a file that cannot be written is a note, not the end
    }
    ImGui::SameLine();
    if (ImGui::Button("load")) {
        status = LoadSnapshot(snapshot_path_);
        message_ = status.ok() ? "loaded " + snapshot_path_ : status.message;
        if (status.code != render::kExitPlugin) status = Status::Ok();
    }
    if (!message_.empty()) ImGui::TextWrapped("%s", message_.c_str());
    ImGui::Separator();
    if (status.ok() && ImGui::CollapsingHeader("parameters", ImGuiTreeNodeFlags_DefaultOpen))
        status = DrawParamPanel(*host_, panel_);
    ImGui::End();
    return status;
}

Status App::Frame() {
    using Clock = std::chrono::steady_clock;
    while (next_step_ < script_.size() && script_[next_step_].frame <= frame_)
        if (Status s = ApplyStep(script_[next_step_++]); !s.ok()) return s;
    if (quit_) return Status::Ok();

    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    if (w <= 0 || h <= 0) {  // minimised: nothing to draw
        glfwWaitEventsTimeout(0.1);
        return Status::Ok();
    }
    if (w != host_->Width() || h != host_->Height())
        if (Status s = Resize(w, h); !s.ok()) return s;

    if (!still_)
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
        CountObjects();
        last_count_ = now;
    }
    if (!screenshot_request_.empty()) {
        const std::string path = screenshot_request_;
        screenshot_request_.clear();
        if (Status s = Screenshot(path); !s.ok()) {
            if (lock_step_) return s;
            message_ = s.message;
        }
    }

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    DrawPicture(show_input_ ? host_->InputTexture() : host_->OutputTexture(), host_->Width(), host_->Height(),
                background_);
    if (host_->Violations() > 0 && !show_panel_)
        ImGui::GetForegroundDrawList()->AddText(ImVec2(8, 8), IM_COL32(255, 90, 80, 255),
                                                "GL state contract broken (Tab: panel)");
    Status status;
    if (show_panel_) status = DrawHostPanel();
    HandleKeys();
    ImGui::Render();
    const headless::HostGL& gl = headless::GL();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, w, h);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.ClearColor(0, 0, 0, 0);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window_);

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
    while (!quit_ && !glfwWindowShouldClose(window_)) {
        glfwPollEvents();
        if (render::Interrupted()) return Fail(render::kExitInterrupted, "interrupted");
        if (Status s = Frame(); !s.ok()) return s;
        if (o_.frames > 0 && frame_ >= o_.frames) break;
        // A script without quit (and without --frames) ends after its last step's frame.
        if (o_.frames == 0 && !script_.empty() && next_step_ >= script_.size() && !EndsWithQuit(script_)) break;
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
        process_cpu_ms_ = host_->ProcessCpuMs();
        process_gpu_ms_ = host_->ProcessGpuMs();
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
                          frame_, seconds, double(frame_) / seconds, process_cpu_ms_, process_gpu_ms_);
            Note(line);
        }
    }
    Teardown();
    return status;
}

void App::Teardown() {
    feed_.reset();
    host_.reset();
    if (imgui_gl_) ImGui_ImplOpenGL3_Shutdown();
    if (imgui_glfw_) ImGui_ImplGlfw_Shutdown();
    if (imgui_) ImGui::DestroyContext();
    imgui_ = imgui_gl_ = imgui_glfw_ = false;
    if (window_ != nullptr) glfwDestroyWindow(window_);
    window_ = nullptr;
    if (glfw_) glfwTerminate();
    glfw_ = false;
    pass_capture_.reset();
}

}  // namespace

int RunLive(const LiveOptions& options) {
    render::InstallInterruptHandlers();
    App app(options);
    const Status status = app.Run();
    if (!status.ok()) {
        std::fprintf(stderr, "nacrel-live: error: %s\n", headless::Printable(status.message).c_str());
        return status.code;
    }
    return render::kExitOk;
}

}  // namespace live
