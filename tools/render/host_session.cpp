/*
 * Drives one FFGL plug-in through its life. Open creates and makes current the GL context, loads
 * and initialises the plug-in and settles the input count. Instantiate creates the instance and,
 * the first time only, reads its parameters. RenderFrame sends time and beat and processes one
 * frame. Deinstantiate and Close undo these steps in reverse order. Every plug-in call goes
 * through Checked or a headless *Checked helper, which snapshots GL state before the call and
 * compares it after, turning any change into a kExitPlugin failure.
 */
#include "render/host_session.h"

#include <algorithm>

#include "headless/checked_calls.h"
#include "headless/host_gl.h"
#include "headless/param_query.h"
#include "headless/state_check.h"

namespace render {
namespace {

constexpr const char* kHostName = "nacrel-render";
constexpr const char* kHostVersion = "1.0";

// Only '/' counts as a separator, so a path without one is kept whole.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Appends the FFGL function code to messages: Code(34) gives " (code 34)".
std::string Code(uint32_t code) { return " (code " + std::to_string(code) + ")"; }

}  // namespace

Status HostSession::Open(const std::string& plugin_path, Warn warn, std::unique_ptr<HostSession>* out) {
    std::unique_ptr<HostSession> s(new HostSession);
    s->warn_ = std::move(warn);
    s->file_name_ = BaseName(plugin_path);

    // The context comes first so that every plug-in call, even initialise,
    // runs with it current and can be checked.
    std::string error;
    s->context_ = headless::GlContext::Create(&error);
    if (!s->context_ || !s->context_->MakeCurrent(&error))
        return Fail(kExitEnvironment, "no OpenGL 4.1 context (EGL surfaceless): " + error);

    s->plugin_ = headless::Plugin::LoadPrivateCopy(plugin_path, &error);
    if (!s->plugin_) return Fail(kExitPlugin, error);
    const auto info = s->plugin_->Info();
    if (!info) return Fail(kExitPlugin, s->file_name_ + ": get info" + Code(0) + " failed: " + s->plugin_->LastError());
    s->plugin_name_ = headless::PluginNameString(*info);
    while (!s->plugin_name_.empty() && s->plugin_name_.back() == '\0') s->plugin_name_.pop_back();

    if (Status st = s->Checked("initialise" + Code(34), [&] { return s->plugin_->Initialise(); }); !st.ok()) return st;
    // Set only after a successful initialise, so the destructor and Close de-initialise only a
    // plug-in that was actually initialised.
    s->initialised_ = true;
    // Taken after initialise, so the single check that follows covers all three capability queries
    // together.
    const headless::FoundState found = headless::SnapshotFoundState();
    s->wants_time_ = s->plugin_->Capability(ffgl::kCapSetTime) == 1;
    // One input where the plug-in allows it: sources take none, mixers two.
    uint32_t min_in = s->plugin_->Capability(ffgl::kCapMinInputFrames);
    uint32_t max_in = s->plugin_->Capability(ffgl::kCapMaxInputFrames);
    if (const auto broken = headless::CheckContextState(found); !broken.empty())
        return s->Violation("the capability queries" + Code(10), broken);
    // When either query fails, the count follows the plug-in type instead: 0 for a source, 2 for a
    // mixer, 1 for anything else.
    if (min_in == ffgl::kFail || max_in == ffgl::kFail) {
        min_in = info->PluginType == ffgl::kTypeSource ? 0 : info->PluginType == ffgl::kTypeMixer ? 2 : 1;
        max_in = min_in;
    }
    // Picks one input when the range allows it: min 0, max 2 gives 1; min 2, max 2 gives max(2, 1)
    // = 2; min 0, max 0 gives 0.
    s->input_count_ = std::max(min_in, std::min<uint32_t>(max_in, 1));
    *out = std::move(s);
    return Status::Ok();
}

HostSession::~HostSession() {
    // Plug-in calls are made only with the context current; otherwise the instance and the plug-in
    // are not called, and only the host's texture and framebuffer are destroyed.
    if (context_ && context_->IsCurrent()) {
        if (instance_ != nullptr) plugin_->Deinstantiate(instance_);
        if (initialised_) plugin_->Deinitialise();
    }
    instance_ = nullptr;
    input_.Destroy();
    target_.Destroy();
}

std::string HostSession::PluginName() const { return plugin_name_; }

Status HostSession::Violation(const std::string& what, const std::vector<std::string>& broken) const {
    std::string s = file_name_ + " broke the GL context-state contract in " + what + ":";
    // Joins the broken rules, the first after a space and each later one after "; ".
    for (size_t i = 0; i < broken.size(); ++i) s += (i ? "; " : " ") + broken[i];
    return Fail(kExitPlugin, s);
}

// Order matters: state is snapshotted, the call is made, and the contract is checked before the
// result. A state violation is therefore reported even when the call also failed, and GL errors
// are only warned about after a fully successful call.
Status HostSession::Checked(const std::string& what, const std::function<uint32_t()>& call) {
    const headless::FoundState found = headless::SnapshotFoundState();
    const uint32_t result = call();
    const std::vector<std::string> broken = headless::CheckContextState(found);
    if (!broken.empty()) return Violation(what, broken);
    if (result != ffgl::kSuccess)
        return Fail(kExitPlugin, file_name_ + ": " + what + " failed: " +
                                     (plugin_->LastError().empty() ? "FF_FAIL" : plugin_->LastError()));
    WarnGlErrors(what);
    return Status::Ok();
}

void HostSession::WarnGlErrors(const std::string& after) {
    const std::vector<std::string> errors = headless::DrainGlErrors();
    // Not part of the contract, so a warning, and only once: a plug-in that
    // leaves an error every frame would otherwise flood the terminal.
    if (!errors.empty() && !warned_gl_errors_ && warn_) {
        warn_("GL errors left pending after " + after + ": " + headless::JoinLines(errors));
        warned_gl_errors_ = true;
    }
}

Status HostSession::Instantiate(int width, int height) {
    if (instance_ != nullptr) return Fail(kExitPlugin, "internal: one instance at a time");
    std::string error;
    // The texture and framebuffer are recreated only when the size changes, so a new instance at
    // the same size reuses them. width_ and height_ change only after both have been created.
    if (width != width_ || height != height_) {
        if (!input_.Create(width, height, 0, 0, &error) || !target_.Create(width, height, &error))
            return Fail(kExitEnvironment, "GL frame of " + std::to_string(width) + "x" + std::to_string(height) + ": " + error);
        width_ = width;
        height_ = height;
    }
    // Counted before instantiating so that Deinstantiate can report objects this instance created
    // and did not release.
    objects_before_ = headless::CountGlObjects();
    const ffgl::FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    const headless::InstanceReport report = headless::InstantiateChecked(*plugin_, viewport);
    // Stored before the checks, so even a failed check leaves the instance recorded for
    // Deinstantiate or the destructor to release.
    instance_ = report.instance;
    if (!report.violations.empty()) return Violation("instantiate" + Code(18), report.violations);
    if (instance_ == nullptr) return Fail(kExitPlugin, file_name_ + ": instantiate" + Code(18) + " failed");
    WarnGlErrors("instantiate" + Code(18));
    if (Status s = Checked("host info" + Code(39),
                           [&] { return plugin_->SetHostInfo(instance_, kHostName, kHostVersion); });
        !s.ok())
        return s;
    // Parameters are described once, on the first instance; later instances reuse params_.
    return params_.empty() ? DescribeParams() : Status::Ok();
}

Status HostSession::DescribeParams() {
    const headless::FoundState found = headless::SnapshotFoundState();
    std::vector<headless::ParamInfo> params;
    std::string error;
    // A missing display name only costs the user the nicer label: the name
    // stands in, as it would in a live host.
    const bool described = headless::DescribeParameters(*plugin_, instance_, headless::DisplayNames::kOptional,
                                                        &params, &error);
    const std::vector<std::string> broken = headless::CheckContextState(found);
    if (!broken.empty()) return Violation("the parameter queries (codes 4-51)", broken);
    if (!described) return Fail(kExitPlugin, file_name_ + ": " + error);
    // params_ stays empty on failure, so the next Instantiate asks again.
    params_ = std::move(params);
    return Status::Ok();
}

Status HostSession::Set(const headless::ParamSetting& setting) {
    return Checked("set parameter" + Code(8) + " " + setting.name + "=" + setting.shown,
                   [&] { return plugin_->SetParameter(instance_, setting.index, setting.value); });
}

Status HostSession::RenderFrame(long frame, const std::vector<uint8_t>& input, double seconds, float bpm,
                                float bar_phase, std::vector<uint8_t>* output) {
    const std::string at = " at frame " + std::to_string(frame);
    std::string error;
    // A plug-in with no inputs gets no upload, and `input` is ignored.
    if (input_count_ > 0 && !input_.Upload(input, &error)) return Fail(kExitEnvironment, "input upload: " + error);
    if (wants_time_) {
        // Host time goes only to plug-ins whose kCapSetTime query returned 1; beat info goes to
        // every plug-in.
        if (Status s = Checked("set time" + Code(20) + at, [&] { return plugin_->SetTime(instance_, seconds); }); !s.ok())
            return s;
    }
    if (Status s = Checked("beat info" + Code(38) + at,
                           [&] { return plugin_->SetBeatInfo(instance_, bpm, bar_phase); });
        !s.ok())
        return s;
    // Cleared to transparent black, so anything the plug-in does not draw reads back with zero
    // alpha.
    target_.Clear(0, 0, 0, 0);
    // The same texture is repeated input_count_ times, so a two-input plug-in receives the one
    // input twice.
    const std::vector<const headless::InputTexture*> inputs(input_count_, &input_);
    const ffgl::FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(width_), static_cast<uint32_t>(height_)};
    const headless::CallReport report = headless::ProcessChecked(*plugin_, instance_, inputs, target_, viewport);
    if (!report.violations.empty()) return Violation("process" + Code(17) + at, report.violations);
    if (report.result != ffgl::kSuccess) return Fail(kExitPlugin, file_name_ + ": process" + Code(17) + at + " failed");
    WarnGlErrors("process" + Code(17));
    *output = target_.ReadRgba();
    return Status::Ok();
}

Status HostSession::Deinstantiate() {
    // Returns Ok when there is no instance, so Close after an earlier Deinstantiate skips straight
    // to de-initialising.
    if (instance_ == nullptr) return Status::Ok();
    const headless::CallReport report = headless::DeinstantiateChecked(*plugin_, instance_);
    // Cleared before the result is examined, so the destructor never repeats a de-instantiate that
    // failed.
    instance_ = nullptr;
    if (!report.violations.empty()) return Violation("de-instantiate" + Code(19), report.violations);
    if (report.result != ffgl::kSuccess) return Fail(kExitPlugin, file_name_ + ": de-instantiate" + Code(19) + " failed");
    // Compared with the count taken before instantiate; a leak is reported as a warning, not as a
    // failure.
    const std::string leaked = headless::DescribeObjectChange(objects_before_, headless::CountGlObjects());
    if (!leaked.empty() && warn_) warn_("GL objects not released by the instance: " + leaked);
    return Status::Ok();
}

Status HostSession::Close() {
    if (Status s = Deinstantiate(); !s.ok()) return s;
    if (!initialised_) return Status::Ok();
    // Cleared before the call, so even a failed de-initialise is not repeated by the destructor.
    initialised_ = false;
    return Checked("de-initialise" + Code(2), [&] { return plugin_->Deinitialise(); });
}

}  // namespace render
