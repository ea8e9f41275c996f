/*
 * Hosts one FFGL plug-in on the current GL context for the live view. Open loads and initialises
 * it; Instantiate makes the host's input texture and target framebuffer and then an instance sized
 * to them; RenderFrame sends time and beat info and calls process into the target; Deinstantiate,
 * Unload and Close undo these steps in reverse. Each plug-in call is bracketed by a context-state
 * snapshot handed to After, which records broken state rules when checking is on and turns a
 * failed result into a Status. GL object counts taken before initialise and before instantiate are
 * compared at teardown to warn about objects the plug-in left behind.
 */
#include "live/live_host.h"

#include <chrono>

#include "headless/host_gl.h"
#include "headless/param_query.h"
#include "headless/state_check.h"

namespace live {
namespace {

using render::Fail;
using render::kExitEnvironment;
using render::kExitPlugin;
using render::Status;

// Sent to the plug-in through SetHostInfo after every instantiate.
constexpr const char* kHostName = "nacrel-live";
constexpr const char* kHostVersion = "1.0";
// The screen shows this many of the latest broken rules.
constexpr size_t kShownViolations = 8;

// Used to prefix error messages, e.g. "/a/b/fx.so" gives "fx.so"; a path with no slash is returned
// whole.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// *to += after - before, kind by kind.
void AddChange(const headless::GlObjectCounts& before, const headless::GlObjectCounts& after,
               headless::GlObjectCounts* to) {
    // Example: before.textures 3 and after.textures 5 adds 2 to to->textures. This is how the
    // host's own first frames are folded into the initialise baseline.
    to->textures += after.textures - before.textures;
    to->framebuffers += after.framebuffers - before.framebuffers;
    to->renderbuffers += after.renderbuffers - before.renderbuffers;
    to->buffers += after.buffers - before.buffers;
    to->vertexArrays += after.vertexArrays - before.vertexArrays;
    to->programs += after.programs - before.programs;
    to->shaders += after.shaders - before.shaders;
    to->queries += after.queries - before.queries;
    to->samplers += after.samplers - before.samplers;
}

// Event, text, file and buffer parameters are still sent by Set, but their values are not stored
// in values_ or shown_, and they are skipped when values are re-sent to a new instance.
bool Settable(const headless::ParamInfo& p) {
    return p.type != ffgl::kParamEvent && p.type != ffgl::kParamText && p.type != ffgl::kParamFile &&
           p.type != ffgl::kParamBuffer;
}

}  // namespace

// GlQueries runs before Load so the host's timer queries already exist when objects_before_init_
// is counted. If Load fails, *out is left untouched, and h's destructor still deinitialises the
// plug-in if Initialise got through.
Status LiveHost::Open(const std::string& plugin_path, bool check, Warn warn, std::unique_ptr<LiveHost>* out) {
    std::unique_ptr<LiveHost> h(new LiveHost);
    h->warn_ = std::move(warn);
    h->check_ = check;
    h->GlQueries();  // the host's, made before the plug-in's count begins
    if (Status s = h->Load(plugin_path); !s.ok()) return s;
    *out = std::move(h);
    return Status::Ok();
}

// Fails if a plug-in is already loaded. The name has trailing NULs and spaces trimmed off, so
// "Blur\0\0" shows as "Blur".
Status LiveHost::Load(const std::string& plugin_path) {
    if (plugin_) return render::Fail(kExitPlugin, "internal: one plug-in at a time");
    file_name_ = BaseName(plugin_path);
    std::string error;
    plugin_ = headless::Plugin::LoadPrivateCopy(plugin_path, &error);
    if (!plugin_) return render::Fail(kExitPlugin, error);
    const auto info = plugin_->Info();
    if (!info) return render::Fail(kExitPlugin, file_name_ + ": get info (code 0) failed: " + plugin_->LastError());
    plugin_name_ = headless::PluginNameString(*info);
    while (!plugin_name_.empty() && (plugin_name_.back() == '\0' || plugin_name_.back() == ' ')) plugin_name_.pop_back();

    // Baseline for the leak check in Unload, taken just before Initialise.
    objects_before_init_ = headless::CountGlObjects();
    headless::FoundState found = headless::SnapshotFoundState();
    if (Status s = After("initialise (code 34)", plugin_->Initialise(), found); !s.ok()) return s;
    initialised_ = true;
    // A fresh snapshot before each call, so After compares against the state just before that call
    // and not an earlier one.
    found = headless::SnapshotFoundState();
    // SetTime is sent in RenderFrame only when this capability answers exactly 1.
    wants_time_ = plugin_->Capability(ffgl::kCapSetTime) == 1;
    uint32_t min_in = plugin_->Capability(ffgl::kCapMinInputFrames);
    uint32_t max_in = plugin_->Capability(ffgl::kCapMaxInputFrames);
    if (Status s = After("the capability queries (code 10)", ffgl::kSuccess, found); !s.ok()) return s;
    // If either query fails, a source is taken to need 0 inputs and anything else 1, with max set
    // equal to min.
    if (min_in == ffgl::kFail || max_in == ffgl::kFail) {
        min_in = info->PluginType == ffgl::kTypeSource ? 0 : 1;
        max_in = min_in;
    }
    // One input where the plug-in takes one; a source gets none. Mixers (two
    // inputs) are not what this host is for.
    if (min_in > 1) return render::Fail(kExitPlugin, file_name_ + " needs " + std::to_string(min_in) + " inputs; this host gives one");
    // Example: min 0 and max 2 gives one input; min 0 and max 0 gives none.
    input_count_ = max_in >= 1 ? 1 : 0;
    return Status::Ok();
}

// Deinstantiates first and keeps the first failing status, but still deinitialises, checks for
// leaks and clears all per-plug-in state. This means Load can be called again afterwards.
Status LiveHost::Unload() {
    Status status = Deinstantiate();
    if (initialised_) {
        initialised_ = false;
        const headless::FoundState found = headless::SnapshotFoundState();
        const Status s = After("de-initialise (code 2)", plugin_->Deinitialise(), found);
        if (status.ok()) status = s;
        headless::GlObjectCounts after = headless::CountGlObjects();
        // When lasting_queries_ is set, query objects above the baseline are not reported as
        // leaked.
        if (lasting_queries_ && after.queries > objects_before_init_.queries) after.queries = objects_before_init_.queries;
        const std::string leaked = headless::DescribeObjectChange(objects_before_init_, after);
        if (!leaked.empty() && warn_) warn_("GL objects not released by the plug-in at de-initialise: " + leaked);
    }
    plugin_.reset();
    params_.clear();
    values_.clear();
    shown_.clear();
    value_texts_.clear();
    plugin_name_.clear();
    return status;
}

// Two begin/end timestamp pairs, one for each frame parity, all made in a single call.
void LiveHost::GlQueries() {
    const headless::HostGL& gl = headless::GL();
    gl.GenQueries(4, &timestamps_[0][0]);
    // A query object exists once first used: used here, so that the host's
    // own queries are not counted against the plug-in's instance.
    for (uint32_t q : {timestamps_[0][0], timestamps_[0][1], timestamps_[1][0], timestamps_[1][1]})
        gl.QueryCounter(q, GL_TIMESTAMP);
}

// Tears the plug-in down without state checks or status, then deletes the queries only if they
// were made. Close zeroes them, so they are never deleted twice.
LiveHost::~LiveHost() {
    if (instance_ != nullptr && plugin_) plugin_->Deinstantiate(instance_);
    if (initialised_ && plugin_) plugin_->Deinitialise();
    instance_ = nullptr;
    initialised_ = false;
    if (timestamps_[0][0] != 0) headless::GL().DeleteQueries(4, &timestamps_[0][0]);
    input_.Destroy();
    target_.Destroy();
}

Status LiveHost::FailedCall(const std::string& what) const {
    return render::Fail(kExitPlugin, file_name_ + ": " + what + " failed" +
                                         (plugin_->LastError().empty() ? "" : ": " + plugin_->LastError()));
}

// violation_count_ counts every broken rule, while latest_violations_ keeps only the newest 8.
// Example: with 7 kept and 3 new, the 2 oldest are dropped, leaving 8.
void LiveHost::Record(const std::string& what, const std::vector<std::string>& broken) {
    violation_count_ += static_cast<long>(broken.size());
    const bool first = latest_violations_.empty();
    for (const std::string& rule : broken) {
        if (latest_violations_.size() >= kShownViolations) latest_violations_.erase(latest_violations_.begin());
        latest_violations_.push_back(what + ": " + rule);
    }
    // Printed the first time; after that the screen keeps count, so a rule
    // broken every frame does not flood the terminal.
    if (first && warn_) warn_("GL context-state contract broken in " + what + ": " + headless::JoinLines(broken));
}

// The state check runs even when the call itself failed, so both the broken rules and the failure
// are reported.
Status LiveHost::After(const char* what, uint32_t result, const headless::FoundState& found) {
    if (check_) {
        const std::vector<std::string> broken = headless::CheckContextState(found);
        if (!broken.empty()) Record(what, broken);
    }
    return result == ffgl::kSuccess ? Status::Ok() : FailedCall(what);
}

// Run before the frame's plug-in calls, so state left wrong by the host or by an earlier call is
// blamed on the context and not on process.
void LiveHost::CheckHostState() {
    const std::vector<std::string> broken = headless::CheckContextState(headless::SnapshotFoundState());
    if (!broken.empty()) Record("the context before process (the host's drawing, or left from an earlier call)", broken);
}

// The frames are recreated only on the first call or when the size changes. Only on the first
// creation are their objects added to the initialise baseline.
Status LiveHost::Instantiate(int width, int height) {
    if (instance_ != nullptr) return render::Fail(kExitPlugin, "internal: one instance at a time");
    std::string error;
    if (width != width_ || height != height_ || input_.Handle() == 0) {
        // The frames are the host's: made after the plug-in's count began,
        // they are not counted as its own.
        const headless::GlObjectCounts before = headless::CountGlObjects();
        const bool first = input_.Handle() == 0;
        // The input starts all zero; e.g. 640x480 uploads 640*480*4 = 1,228,800 bytes.
        if (!input_.Create(width, height, 0, 0, &error) ||
            !input_.Upload(std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0), &error) ||
            !target_.Create(width, height, &error))
            return render::Fail(kExitEnvironment,
                                "GL frame of " + std::to_string(width) + "x" + std::to_string(height) + ": " + error);
        width_ = width;
        height_ = height;
        if (first) AddChange(before, headless::CountGlObjects(), &objects_before_init_);
    }
    // Without a plug-in, only the frames are made.
    if (!plugin_) return Status::Ok();  // no plug-in: the frames alone, for the input to show
    input_struct_ = input_.Describe();
    process_.numInputTextures = input_count_;
    process_.inputTextures = input_count_ > 0 ? input_pointers_ : nullptr;
    process_.HostFBO = target_.Fbo();

    // Baseline for the instance's leak check in Deinstantiate, taken after the frames exist so
    // they are not counted against the instance.
    objects_before_ = headless::CountGlObjects();
    const ffgl::FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    headless::FoundState found = headless::SnapshotFoundState();
    instance_ = plugin_->Instantiate(viewport);
    if (Status s = After("instantiate (code 18)", instance_ != nullptr ? ffgl::kSuccess : ffgl::kFail, found); !s.ok())
        return s;
    found = headless::SnapshotFoundState();
    if (Status s = After("host info (code 39)", plugin_->SetHostInfo(instance_, kHostName, kHostVersion), found);
        !s.ok())
        return s;

    // Only the first instance after Load describes the parameters. If the description failed, the
    // state check is still recorded before the error is returned, and params_ stays empty.
    if (params_.empty()) {
        found = headless::SnapshotFoundState();
        std::vector<headless::ParamInfo> params;
        const bool described = headless::DescribeParameters(*plugin_, instance_, headless::DisplayNames::kOptional,
                                                            &params, &error);
        values_.clear();
        for (const headless::ParamInfo& p : params) {
            // Where the plug-in gives no value, the parameter's default is used.
            const std::optional<float> v = plugin_->GetParameter(instance_, p.index);
            values_.push_back(v ? *v : p.defaultValue);
        }
        if (Status s = After("the parameter queries (codes 4-51, 9)", ffgl::kSuccess, found); !s.ok()) return s;
        if (!described) return render::Fail(kExitPlugin, file_name_ + ": " + error);
        params_ = std::move(params);
        shown_ = values_;
        value_texts_.assign(params_.size(), std::string());
    } else {
        // A new instance starts from the defaults: it gets the values the
        // panel shows.
        for (size_t i = 0; i < params_.size(); ++i) {
            if (!Settable(params_[i])) continue;
            found = headless::SnapshotFoundState();
            if (Status s = After("set parameter (code 8)", plugin_->SetParameter(instance_, params_[i].index, values_[i]),
                                 found);
                !s.ok())
                return s;
            // shown_ is reset as well, so modulation starts again from the stored value.
            shown_[i] = values_[i];
        }
    }
    RefreshValueTexts();
    // Cleared so the new instance never reads timestamps written for an earlier one.
    timestamps_pending_[0] = timestamps_pending_[1] = false;
    return Status::Ok();
}

// Asks the plug-in for every parameter's display text; a missing text becomes an empty string.
void LiveHost::RefreshValueTexts() {
    const headless::FoundState found = headless::SnapshotFoundState();
    for (size_t i = 0; i < params_.size(); ++i) {
        const std::optional<std::string> text = plugin_->ParameterDisplay(instance_, params_[i].index);
        value_texts_[i] = text ? *text : std::string();
    }
    // kSuccess is passed, so this can only record state rules and never fails.
    After("parameter display (code 7)", ffgl::kSuccess, found);
}

// A no-op without an instance or for an index out of range. Settable values go into values_, so
// they survive a new instance.
Status LiveHost::Set(size_t index, float value) {
    if (instance_ == nullptr || index >= params_.size()) return Status::Ok();
    const headless::FoundState found = headless::SnapshotFoundState();
    if (Status s = After("set parameter (code 8)", plugin_->SetParameter(instance_, params_[index].index, value), found);
        !s.ok())
        return s;
    if (Settable(params_[index])) values_[index] = shown_[index] = value;
    RefreshValueTexts();
    return Status::Ok();
}

// Skips the call when the value equals the last one sent. Only shown_ is updated, so a new
// instance gets the panel's value in values_, not the modulated one.
Status LiveHost::SendModulated(size_t index, float value) {
    if (instance_ == nullptr || index >= params_.size() || shown_[index] == value) return Status::Ok();
    const headless::FoundState found = headless::SnapshotFoundState();
    if (Status s = After("set parameter (code 8)", plugin_->SetParameter(instance_, params_[index].index, value), found);
        !s.ok())
        return s;
    shown_[index] = value;
    return Status::Ok();
}

// Returns Ok without an instance. Time is sent only when the plug-in asked for it, while beat info
// is sent every frame.
Status LiveHost::RenderFrame(double seconds, float bpm, float bar_phase) {
    if (instance_ == nullptr) return Status::Ok();
    const headless::HostGL& gl = headless::GL();
    if (check_) CheckHostState();

    headless::FoundState found = headless::SnapshotFoundState();
    if (wants_time_) {
        if (Status s = After("set time (code 20)", plugin_->SetTime(instance_, seconds), found); !s.ok()) return s;
    }
    found = headless::SnapshotFoundState();
    if (Status s = After("beat info (code 38)", plugin_->SetBeatInfo(instance_, bpm, bar_phase), found); !s.ok())
        return s;

    // The host's framebuffer and viewport for the call, put back after it.
    const headless::FoundState before = headless::SnapshotFoundState();
    // The target is cleared to transparent black each frame before process draws into it.
    target_.Clear(0, 0, 0, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, target_.Fbo());
    gl.Viewport(0, 0, width_, height_);
    found = headless::SnapshotFoundState();

    // Frames alternate between two query pairs: this frame writes pair p, then pair 1-p from the
    // previous frame is read only if ready. A slow GPU therefore just leaves gpu_ms_ at its old
    // value.
    const int p = parity_;
    gl.QueryCounter(timestamps_[p][0], GL_TIMESTAMP);
    const auto start = std::chrono::steady_clock::now();
    const uint32_t result = plugin_->Process(instance_, process_);
    // CPU time of the Process call alone, in milliseconds.
    cpu_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Status status = After("process (code 17)", result, found);
    gl.QueryCounter(timestamps_[p][1], GL_TIMESTAMP);
    timestamps_pending_[p] = true;

    // The host's draw and read framebuffers and viewport are restored even when process failed;
    // the failure is returned afterwards.
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(before.drawFramebuffer));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(before.readFramebuffer));
    gl.Viewport(before.viewport[0], before.viewport[1], before.viewport[2], before.viewport[3]);

    // Last frame's timestamps, if the GPU has got that far: never a wait.
    parity_ = 1 - p;
    if (timestamps_pending_[parity_]) {
        GLint ready = 0;
        // Only the end query is checked for availability before both pairs' results are read.
        gl.GetQueryObjectiv(timestamps_[parity_][1], GL_QUERY_RESULT_AVAILABLE, &ready);
        if (ready) {
            GLuint64 begin = 0, end = 0;
            gl.GetQueryObjectui64v(timestamps_[parity_][0], GL_QUERY_RESULT, &begin);
            gl.GetQueryObjectui64v(timestamps_[parity_][1], GL_QUERY_RESULT, &end);
            // GL timestamps are in nanoseconds, so 2,500,000 ns gives 2.5 ms.
            gpu_ms_ = double(end - begin) / 1e6;
            timestamps_pending_[parity_] = false;
        }
    }
    return status;
}

std::vector<uint8_t> LiveHost::ReadInput() const {
    return headless::ReadTextureRgba(input_.Handle(), 0, 0, width_, height_);
}

// instance_ is cleared before the result is checked, so a failed de-instantiate is never retried.
// On failure, the leak check is skipped.
Status LiveHost::Deinstantiate() {
    if (instance_ == nullptr) return Status::Ok();
    const headless::FoundState found = headless::SnapshotFoundState();
    const uint32_t result = plugin_->Deinstantiate(instance_);
    instance_ = nullptr;
    if (Status s = After("de-instantiate (code 19)", result, found); !s.ok()) return s;
    headless::GlObjectCounts after = headless::CountGlObjects();
    if (lasting_queries_ && after.queries > objects_before_.queries) after.queries = objects_before_.queries;
    const std::string leaked = headless::DescribeObjectChange(objects_before_, after);
    if (!leaked.empty() && warn_) warn_("GL objects not released by the instance: " + leaked);
    return Status::Ok();
}

// Beyond Unload, this frees the timer queries and both frames and zeroes the size, so a later
// Instantiate recreates the frames and the destructor has nothing left to delete.
Status LiveHost::Close() {
    const Status status = Unload();
    if (timestamps_[0][0] != 0) headless::GL().DeleteQueries(4, &timestamps_[0][0]);
    timestamps_[0][0] = timestamps_[0][1] = timestamps_[1][0] = timestamps_[1][1] = 0;
    input_.Destroy();
    target_.Destroy();
    width_ = height_ = 0;
    return status;
}

}  // namespace live
