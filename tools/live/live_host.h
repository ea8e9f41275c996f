// One FFGL plug-in driven in nacrel-live's window context, through plugMain
// alone, as the headless host drives it: loaded and initialised once,
// instantiated at the window's size (again after every resize), and per frame
// the time (code 20, when the plug-in asks for it), the beat (38) and one
// premultiplied input texture handed to process (17).
//
// With checking on (the debug mode), every call is followed by a check of the
// context-state contract, and before each frame the host's own drawing (the
// panel) is checked to have left the context as the contract wants it. Broken
// rules are kept for the screen and counted, not ignored.
//
// The frame path allocates nothing: the process struct is built once, the
// parameter display texts are re-read only after a change, and the host's GPU
// timestamps around process are read a frame later, when they are ready.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "headless/frame_io.h"
#include "headless/object_count.h"
#include "headless/param_table.h"
#include "headless/plugin.h"
#include "headless/state_check.h"
#include "render/status.h"

namespace live {

class LiveHost {
public:
    using Warn = std::function<void(const std::string&)>;

    // The window's context must be current and the host GL table loaded.
    // Loads the plug-in, reads its info and initialises it (code 34).
    static render::Status Open(const std::string& plugin_path, bool check, Warn warn, std::unique_ptr<LiveHost>* out);
    ~LiveHost();  // whatever is still live is de-instantiated and de-initialised

    const std::string& PluginName() const { return plugin_name_; }  // empty with none loaded

    // Reloading: Unload de-instantiates, de-initialises and unloads the
    // plug-in (a warning names GL objects it did not release) and keeps the
    // host's frames, so the input can still be shown; Load takes a plug-in
    // again (then Instantiate). A failed Load leaves a part-loaded plug-in
    // for Unload to clear.
    render::Status Unload();
    render::Status Load(const std::string& plugin_path);
    bool Loaded() const { return plugin_ != nullptr; }

    // Code 18 at w×h and host info (39); the input texture and the target
    // framebuffer are made at that size (only they, with no plug-in loaded).
    // Parameters are read from the first instance; later instances (after a
    // resize) get the current values sent.
    render::Status Instantiate(int width, int height);
    // Code 19; a warning names GL objects the instance did not release.
    render::Status Deinstantiate();
    // De-instantiates, de-initialises (code 2) and deletes the host's own GL
    // objects. Nothing is live afterwards.
    render::Status Close();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Instantiated() const { return instance_ != nullptr; }

    // Replaces the input picture (premultiplied RGBA8, bottom-up, the
    // instance's size).
    void UploadInput(const uint8_t* rgba) { input_.Update(rgba); }
    // One frame into the target framebuffer.
    render::Status RenderFrame(double seconds, float bpm, float bar_phase);

    // The picture the plug-in drew, and the untouched input (A/B).
    uint32_t OutputTexture() const { return target_.ColorTexture(); }
    uint32_t InputTexture() const { return input_.Handle(); }
    std::vector<uint8_t> ReadOutput() const { return target_.ReadRgba(); }
    void ReadOutputInto(uint8_t* rgba) const { target_.ReadRgbaInto(rgba); }  // Width × Height × 4 bytes
    std::vector<uint8_t> ReadInput() const;

    // ------------------------------------------------------------ parameters
    const std::vector<headless::ParamInfo>& Params() const { return params_; }
    float Value(size_t index) const { return values_[index]; }
    // The plug-in's own text for the value (code 7).
    const std::string& ValueText(size_t index) const { return value_texts_[index]; }
    // Code 8 (code 8 with 1 for an event); the texts are re-read afterwards.
    render::Status Set(size_t index, float value);
    render::Status Set(const headless::ParamSetting& setting) { return Set(setting.index, setting.value); }
    // A modulator's value: code 8 when it differs from the last sent, with
    // Value() left at the set value and the texts not re-read (the frame
    // path: nothing allocated).
    render::Status SendModulated(size_t index, float value);
    // The value the plug-in has now: the set value, or the modulated one.
    float Shown(size_t index) const { return shown_[index]; }

    // ------------------------------------------------------------ checking
    // The plug-in's pass timer (FX_PASS_TIMES) makes its queries once and
    // keeps them for the life of the process: with it on, queries that
    // outlive an instance are not reported as the instance's.
    void ExpectLastingQueries(bool on) { lasting_queries_ = on; }
    bool Checking() const { return check_; }
    void SetChecking(bool on) { check_ = on; }
    // Every broken rule seen so far, counted; the latest ones as text.
    long Violations() const { return violation_count_; }
    const std::vector<std::string>& LatestViolations() const { return latest_violations_; }

    // ------------------------------------------------------------ numbers
    // GPU time of the last measured process call, ms (-1 until known).
    double ProcessGpuMs() const { return gpu_ms_; }
    // CPU wall time of the last process call (returns once the driver has
    // queued the work), ms.
    double ProcessCpuMs() const { return cpu_ms_; }

private:
    LiveHost() = default;
    // Code `what` went through: on a broken rule, records it; the plug-in's
    // FF_FAIL becomes an error Status.
    render::Status After(const char* what, uint32_t result, const headless::FoundState& found);
    void Record(const std::string& what, const std::vector<std::string>& broken);
    void CheckHostState();
    void RefreshValueTexts();
    void GlQueries();
    render::Status FailedCall(const std::string& what) const;

    Warn warn_;
    bool check_ = false;
    bool lasting_queries_ = false;
    std::unique_ptr<headless::Plugin> plugin_;
    std::string file_name_;
    std::string plugin_name_;
    bool initialised_ = false;
    bool wants_time_ = false;
    uint32_t input_count_ = 1;
    void* instance_ = nullptr;
    int width_ = 0, height_ = 0;
    headless::InputTexture input_;
    headless::HostFramebuffer target_;
    headless::GlObjectCounts objects_before_;
    headless::GlObjectCounts objects_before_init_;  // plus the host's frames

    ffgl::FFGLTextureStruct input_struct_{};
    ffgl::FFGLTextureStruct* input_pointers_[1] = {&input_struct_};
    ffgl::ProcessOpenGLStruct process_{};

    std::vector<headless::ParamInfo> params_;
    std::vector<float> values_;
    std::vector<float> shown_;
    std::vector<std::string> value_texts_;

    long violation_count_ = 0;
    std::vector<std::string> latest_violations_;

    uint32_t timestamps_[2][2] = {};  // [frame parity][begin, end]
    bool timestamps_pending_[2] = {false, false};
    int parity_ = 0;
    double gpu_ms_ = -1, cpu_ms_ = -1;
};

}  // namespace live
