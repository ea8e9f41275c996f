/*
 * Plays a parsed script against the running app. Read parses the file and checks its frames
 * against --frames, and Resolve binds each set step to the loaded plug-in's parameters. RunDue is
 * then called each frame and applies every step whose frame has come. steps_ is kept in frame
 * order and next_ marks the first step not yet run, so each step runs once and lines at one frame
 * keep their order.
 */
#include "live/script_runner.h"

namespace live {

using render::Status;

Status ScriptRunner::Read(const std::string& path, long frames) {
    path_ = path;
    // No script: steps_ stays empty, so RunDue does nothing and PlayedOut stays false.
    if (path.empty()) return Status::Ok();
    if (Status s = ReadScript(path, &steps_); !s.ok()) return s;
    return CheckScriptFrames(steps_, frames, path);
}

Status ScriptRunner::Resolve(const std::vector<headless::ParamInfo>& params) {
    return ResolveScript(params, path_, &steps_);
}

bool ScriptRunner::HasRecordSteps() const {
    for (const ScriptStep& step : steps_)
        if (step.kind == ScriptStep::kRecord) return true;
    return false;
}

Status ScriptRunner::RunDue(long frame, ViewState& view, ScriptTarget& target) {
    // Catches up on overdue steps: after a jump from frame 5 to frame 12, one call runs every
    // remaining step up to and including frame 12.
    while (next_ < steps_.size() && steps_[next_].frame <= frame) {
        // next_ moves on before Apply, so a step that fails is not tried again on the next call.
        const ScriptStep& step = steps_[next_++];
        // Said of the line that asked for it, whatever failed.
        if (Status s = Apply(step, view, target); !s.ok())
            return render::Fail(s.code, path_ + ":" + std::to_string(step.line) + ": " + s.message);
    }
    return Status::Ok();
}

Status ScriptRunner::Apply(const ScriptStep& step, ViewState& view, ScriptTarget& target) {
    switch (step.kind) {
        case ScriptStep::kSet: return target.SetParam(step.setting);
        case ScriptStep::kResize: return target.ResizeWindow(step.width, step.height);
        // Queued, not taken here, so two screenshot steps at one frame give two files.
        case ScriptStep::kScreenshot: view.screenshotRequests.push_back(step.text); return Status::Ok();
        case ScriptStep::kStill: view.still = step.on; return Status::Ok();
        case ScriptStep::kAB: view.mode = step.on ? ViewMode::kInput : ViewMode::kEffect; return Status::Ok();
        case ScriptStep::kBackground: view.background = step.background; return Status::Ok();
        case ScriptStep::kParams: return target.LoadSnapshot(step.text);
        case ScriptStep::kSave: return target.SaveSnapshot(step.text);
        case ScriptStep::kQuit: view.quit = true; return Status::Ok();
        case ScriptStep::kReload: return target.Reload(step.text);
        case ScriptStep::kMod: return target.Modulate(step.mod);
        case ScriptStep::kSplit:
            view.mode = ViewMode::kSplit;
            view.divider = step.split;
            return Status::Ok();
        case ScriptStep::kRecord: return target.Record(step.on);
    }
    return Status::Ok();
}

}  // namespace live
